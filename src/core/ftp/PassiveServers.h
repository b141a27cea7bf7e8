#pragma once

#include <QString>

class SettingsStore;

// Servers whose active data connections never arrive (the client sits behind NAT or a
// firewall). What one connection learns is recorded in the settings store at once, under
// the server's address, so the other workers and every later connection to that server
// start passive: a user behind NAT waits for active mode once, not once per worker and
// session. Any thread (the store serialises its calls).
namespace PassiveServers {

// "host:port" for the server text, the host in lower case; empty when the text names
// no server.
QString Key(const QString& serverText);

bool IsKnown(const SettingsStore& store, const QString& serverText);
void Remember(SettingsStore& store, const QString& serverText);

}  // namespace PassiveServers
