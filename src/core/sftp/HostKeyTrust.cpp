/*
 * Builds the question shown about a server's host key and turns the known_hosts verdict and the
 * user's answer into a go or stop for the connection. Decide answers at once for a known key (go
 * on) or a revoked one (stop). For an unknown or changed key it asks through the messenger with
 * the text from QuestionText. An Always answer is written to the own known_hosts file before
 * Decide returns.
 */
#include "core/sftp/HostKeyTrust.h"

#include <QCoreApplication>

#include "core/settings/Messenger.h"

namespace HostKeyTrust {

namespace {

QString ServerName(const SshHostKey& key) {
    // A host containing a colon, such as an IPv6 address, is put in brackets so the port stays
    // apart: host ::1 on port 22 gives [::1]:22.
    const QString host =
        key.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + key.host + QLatin1Char(']') : key.host;
    return host + QLatin1Char(':') + QString::number(key.port);
}

}  // namespace

QString QuestionText(const SshHostKey& key, const QString& listedFingerprint) {
    const QString server = ServerName(key);
    QString text;
    // A fingerprint already listed for this server means the key now differs from a trusted one,
    // so the changed-key warning is shown with both fingerprints.
    if (!listedFingerprint.isEmpty()) {
        text = QCoreApplication::translate(
                   "HostKeyTrust",
                   "WARNING: the host key of %1 has CHANGED. Someone may be intercepting the "
                   "connection, or the server was given a new key.\r\n\r\n"
                   "Key you trusted:  %2 %3\r\n"
                   "Key the server shows now:  %2 %4\r\n\r\n")
                   .arg(server, key.typeName, listedFingerprint, key.fingerprint);
    } else {
        text = QCoreApplication::translate("HostKeyTrust",
                                           "The host key of %1 is not known.\r\n\r\n"
                                           "Key type:  %2\r\nFingerprint:  %3\r\n\r\n")
                   .arg(server, key.typeName, key.fingerprint);
    }
    text += QCoreApplication::translate(
        "HostKeyTrust",
        "Trust this key? Nothing, the password neither, is sent to the server before you do.");
    return text;
}

bool Decide(Messenger& messenger, const QString& ownFile, const SshHostKey& key,
            const KnownHostResult& result) {
    switch (result.state) {
        case KnownHostState::Known:
            return true;
        case KnownHostState::Revoked:
            return false;
        case KnownHostState::Unknown:
        case KnownHostState::Changed:
            break;
    }
    const TrustAnswer answer = messenger.AskTrust(QuestionText(key, result.listedFingerprint));
    if (answer == TrustAnswer::Always) {
        QString error;
        if (!SshKnownHosts::Remember(ownFile, key, &error)) {
            // The key is still trusted for this run; the user learns that it will be asked
            // about again.
            messenger.Warn(QCoreApplication::translate(
                               "HostKeyTrust", "The host key could not be saved in %1:\r\n\r\n%2")
                               .arg(ownFile, error));
        }
    }
    // Any answer but No goes on, Always included even when saving the key failed.
    return answer != TrustAnswer::No;
}

}  // namespace HostKeyTrust
