/*
 * Opens and drops the FTP connection a worker context holds. Connect first drops any existing
 * connection. It reloads the server, user and password from the settings store only when the
 * stored last server differs from the context's. It then logs in with callbacks wired to the store
 * and the messenger, and a failed login becomes a warning to the user with the context left
 * unconnected.
 */
#include "core/ftp/FtpWorkerContext.h"

#include "core/ftp/CertificateTrust.h"
#include "core/ftp/PassiveServers.h"
#include "core/ftp/PasswordScrambler.h"
#include "core/settings/Messenger.h"
#include "core/settings/SettingsStore.h"

namespace {

// The service's message text is cut to 255 characters, as the message always showed it.
constexpr qsizetype kMessageTextLimit = 255;

}  // namespace

// For code 530 this reads "Status Update:", a blank line, "Code:  530", a blank line, then at most
// 255 characters of the text.
QString StatusUpdateText(const FtpError& error) {
    return QStringLiteral("Status Update:\r\n\r\nCode:  %1\r\n\r\n%2")
        .arg(error.code)
        .arg(error.text.left(kMessageTextLimit));
}

bool Connect(FtpWorkerContext& context, SettingsStore& store, Messenger& messenger) {
    CloseAll(context);

    const QString lastServer = store.Read(Settings::LastServer);
    if (lastServer != context.server) {
        context.server = lastServer;
        context.userName = store.Read(Settings::LastUser);
        context.password = PasswordScrambler::DecodeFromStore(store.Read(Settings::LastPass));
    }
    if (context.server.isEmpty()) {
        return false;
    }

    context.inServerCall = true;
    FtpConnection::Options options;
    const QString server = context.server;
    // Passive when the trimmed setting reads ON in any letter case, or when this server was
    // recorded earlier as needing passive mode.
    options.passive = store.Read(Settings::PassiveMode)
                              .trimmed()
                              .compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0 ||
                      PassiveServers::IsKnown(store, server);
    // Every worker's connection to this server shares what any of them learns.
    options.passiveKnown = [&store, server] { return PassiveServers::IsKnown(store, server); };
    options.passiveLearned = [&store, server] { PassiveServers::Remember(store, server); };
    // These callbacks hold references to store and messenger, so both must outlive the connection
    // kept in the context.
    options.trustCertificate = [&store, &messenger](const ServerCertificate& certificate) {
        return CertificateTrust::Decide(store, messenger, certificate);
    };
    options.knownCertificate = [&store](const QString& host, int port) {
        return CertificateTrust::StoredDigest(store, host, port);
    };
    auto connection = std::make_unique<FtpConnection>(context.server, context.userName,
                                                      context.password, options);
    FtpError error;
    const LoginScope login(context, connection.get());
    if (connection->Login(&error)) {
        context.connection = std::move(connection);
        context.connected = true;
    } else if (error.code == 0) {
        messenger.Warn(
            QStringLiteral("Connection failed without returning an error code.\r\n\r\n"
                           "FTP Connection object is NULL."));
        CloseAll(context);
    } else {
        messenger.Warn(StatusUpdateText(error));
    }
    context.inServerCall = false;
    return context.connected;
}

void CloseAll(FtpWorkerContext& context) {
    context.connection.reset();
    context.connected = false;
}
