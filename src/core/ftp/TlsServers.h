#pragma once

#include <QString>

class SettingsStore;

// Servers that spoke TLS with Ostrel before. A plain server name means "TLS when offered",
// which a man in the middle defeats by refusing AUTH TLS for the server; so once a server
// has completed AUTH TLS with Ostrel, or has a certificate the user trusts always, it must
// speak TLS from then on, as ftpes:// must, until the user chooses to connect without it.
// Kept in the settings store as soon as it is learned, like the passive-mode servers.
// Any thread (the store serialises its calls).
namespace TlsServers {

bool IsRemembered(const SettingsStore& store, const QString& host, int port);
void Remember(SettingsStore& store, const QString& host, int port);
void Forget(SettingsStore& store, const QString& host, int port);

// Servers that refuse data connections resuming a TLS 1.3 session as libcurl resumes
// them (proftpd after an upload): offered TLS 1.2 at most.
bool NeedsTls12(const SettingsStore& store, const QString& host, int port);
void RememberTls12(SettingsStore& store, const QString& host, int port);

// The question put to the user when such a server does not offer TLS now.
QString QuestionText(const QString& host, int port);

}  // namespace TlsServers
