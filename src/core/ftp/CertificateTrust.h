#pragma once

#include <QByteArray>
#include <QString>

class Messenger;
class SettingsStore;
struct ServerCertificate;

// The user's decisions about server certificates that the system does not vouch for.
// "Trust always" keeps the certificate's SHA-256 digest in the settings store under the
// server ("host:port"); "trust once" lasts until Ostrel closes (the messenger keeps it);
// no question is ever asked twice at the same time (see Messenger::AskTrust). Any thread.
namespace CertificateTrust {

// The value name for a server: "host:port", the host in lower case, an IPv6 address in
// brackets.
QString Key(const QString& host, int port);

// The digest stored for the server, empty when none is.
QByteArray StoredDigest(const SettingsStore& store, const QString& host, int port);

// Whether to go on with the certificate: yes without a question when it is the one
// stored for its server; otherwise the user is asked (as a change when another one is
// stored) and an answer "always" replaces what is stored.
bool Decide(SettingsStore& store, Messenger& messenger, const ServerCertificate& certificate);

// The question about the certificate; storedDigest non-empty makes it a change.
QString QuestionText(const ServerCertificate& certificate, const QByteArray& storedDigest);

}  // namespace CertificateTrust
