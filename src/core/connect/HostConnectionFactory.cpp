/*
 * Chooses between an SFTP and an FTP connection by the server text, then gives the connection
 * callbacks that reach the settings store and the messenger. The FTP side reads the passive-mode
 * setting once. Its callbacks read and record passive mode by server text, and certificates and
 * TLS by host and port. The SFTP side starts from the options built for the store's file and adds
 * the host-key and passphrase questions. The callbacks hold store and messenger by reference and
 * the texts they need by value.
 */
#include "core/connect/HostConnectionFactory.h"

#include <QCoreApplication>

#include "core/ftp/CertificateTrust.h"
#include "core/ftp/FtpConnection.h"
#include "core/ftp/PassiveServers.h"
#include "core/ftp/TlsServers.h"
#include "core/settings/Messenger.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/sftp/HostKeyTrust.h"
#include "core/sftp/SftpConnection.h"
#include "core/sftp/SftpServerText.h"
#include "core/sftp/SshLogin.h"

namespace {

std::unique_ptr<HostConnection> MakeFtpConnection(const QString& serverText,
                                                  const QString& userName, const QString& password,
                                                  SettingsStore& store, Messenger& messenger) {
    FtpConnection::Options options;
    const QString server = serverText;
    // Passive mode is on when the PassiveMode setting reads ON in any case with blanks trimmed ("
    // on " counts), or when this server text has been recorded as needing it.
    options.passive = store.Read(Settings::PassiveMode)
                              .trimmed()
                              .compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0 ||
                      PassiveServers::IsKnown(store, server);
    // Every worker's connection to this server shares what any of them learns.
    options.passiveKnown = [&store, server] { return PassiveServers::IsKnown(store, server); };
    options.passiveLearned = [&store, server] { PassiveServers::Remember(store, server); };
    options.trustCertificate = [&store, &messenger](const ServerCertificate& certificate) {
        return CertificateTrust::Decide(store, messenger, certificate);
    };
    options.knownCertificate = [&store](const QString& host, int port) {
        return CertificateTrust::StoredDigest(store, host, port);
    };
    // What any connection learns of the server's TLS holds for all, now and later.
    const FtpEndpoint endpoint = ParseServerText(server);
    // Host and port are copied out of the parsed endpoint, so each callback below holds two plain
    // values rather than the endpoint.
    const QString host = endpoint.host;
    const int port = endpoint.port;
    options.tlsRemembered = [&store, host, port] {
        return TlsServers::IsRemembered(store, host, port);
    };
    options.tlsLearned = [&store, host, port] { TlsServers::Remember(store, host, port); };
    options.tls12Known = [&store, host, port] { return TlsServers::NeedsTls12(store, host, port); };
    options.tls12Learned = [&store, host, port] { TlsServers::RememberTls12(store, host, port); };
    // Runs only when the connection calls it; a refusal returns false and leaves the stored TLS
    // record alone, while consent forgets the record for this host and port and returns true.
    options.connectWithoutTls = [&store, &messenger, host, port] {
        if (!messenger.AskConnectWithoutTls(TlsServers::QuestionText(host, port))) {
            return false;
        }
        TlsServers::Forget(store, host, port);
        return true;
    };
    return std::make_unique<FtpConnection>(serverText, userName, password, options);
}

std::unique_ptr<HostConnection> MakeSftpConnection(const QString& serverText,
                                                   const QString& userName, const QString& password,
                                                   SettingsStore& store, Messenger& messenger) {
    // Starts from the options ForUser derives from the store's file path; the own known-hosts path
    // is copied out so the trust callback keeps it by value.
    SftpConnection::Options options = SftpConnection::Options::ForUser(store.FilePath());
    const QString ownFile = options.ownKnownHostsFile;
    options.trustHostKey = [&messenger, ownFile](const SshHostKey& key,
                                                 const KnownHostResult& result) {
        return HostKeyTrust::Decide(messenger, ownFile, key, result);
    };
    // Workers that meet the same locked key at once wait for one question.
    options.askPassphrase = [&messenger](const QString& keyFile, QString* passphrase) {
        // The messenger asks the question, and its answer goes back to the connection unchanged.
        return messenger.AskSecret(PassphraseQuestion(keyFile), passphrase);
    };
    // The options are moved in, callbacks and paths included.
    return std::make_unique<SftpConnection>(serverText, userName, password, std::move(options));
}

}  // namespace

std::unique_ptr<HostConnection> MakeHostConnection(const QString& serverText,
                                                   const QString& userName, const QString& password,
                                                   SettingsStore& store, Messenger& messenger) {
    if (IsSftpServerText(serverText)) {
        return MakeSftpConnection(serverText, userName, password, store, messenger);
    }
    // FTP takes every other text, also one without a scheme, and refuses, at login, a
    // text it cannot read.
    return MakeFtpConnection(serverText, userName, password, store, messenger);
}

QString ProtectionName(const QString& serverText, bool isProtected) {
    // SFTP is called SSH whatever isProtected says; for FTP the flag picks between TLS and the
    // translated plain name.
    if (IsSftpServerText(serverText)) {
        return QStringLiteral("SSH");
    }
    return isProtected ? QStringLiteral("TLS")
                       : QCoreApplication::translate("HostConnectionFactory", "plain FTP");
}
