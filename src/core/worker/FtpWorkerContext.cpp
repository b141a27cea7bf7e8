/*
 * Formats a server error for the message box, and logs a worker context in or closes its
 * connection. Connect first drops any old connection and rereads the login from the settings when
 * the stored last server changed. It then waits at the login gate, if there is one, and logs in.
 * The new connection goes into the context only when the login succeeds. CloseAll detaches the
 * monitor, drops the connection and clears the connected and TLS flags.
 */
#include "core/worker/FtpWorkerContext.h"

#include <QCoreApplication>

#include "core/connect/HostConnectionFactory.h"
#include "core/settings/MessageTexts.h"
#include "core/settings/Messenger.h"
#include "core/settings/SessionPassword.h"
#include "core/settings/SettingsStore.h"
#include "core/worker/LoginGate.h"

// The server's text is cut to kMessageTextLimit characters; the code comes first.
QString StatusUpdateText(const HostError& error) {
    return QCoreApplication::translate("FtpWorkerContext",
                                       "Status Update:\r\n\r\nCode:  %1\r\n\r\n%2")
        .arg(error.code)
        .arg(error.text.left(kMessageTextLimit));
}

bool Connect(FtpWorkerContext& context, SettingsStore& store, Messenger& messenger) {
    // Because of this, a failed login leaves the context with no connection and connected false,
    // never the previous connection.
    CloseAll(context);

    const QString lastServer = store.Read(Settings::LastServer);
    // A reconnect to the same server keeps the user name and password already in the context.
    if (lastServer != context.server) {
        context.server = lastServer;
        context.userName = store.Read(Settings::LastUser);
        context.password = SessionPassword::Read(store);
    }
    if (context.server.isEmpty()) {
        return false;
    }
    LoginGate* gate = context.loginGate;
    // Any turn but Go ends the attempt with no message. This includes a cancel seen through the
    // lambda while waiting.
    if (gate != nullptr &&
        gate->Enter(context.server, context.userName, context.password,
                    [&context] { return context.cancelRequested.load(); }) != LoginGate::Turn::Go) {
        return false;
    }

    // inServerCall is one of the atomics the owner may read. Every path past here clears it again.
    context.inServerCall = true;
    auto connection =
        MakeHostConnection(context.server, context.userName, context.password, store, messenger);
    connection->SetMonitor(context.monitor);
    connection->ShareListedSizes(context.listedSizes);
    HostError error;
    const LoginScope login(context, connection.get());
    const bool loggedIn = connection->Login(&error);
    if (gate != nullptr) {
        // Before any message: the logins waiting for this one go on at once.
        gate->Leave(context.server, context.userName, context.password,
                    loggedIn                             ? LoginGate::Outcome::Accepted
                    : LoginGate::IsAccountRefused(error) ? LoginGate::Outcome::Refused
                                                         : LoginGate::Outcome::Failed);
    }
    if (loggedIn) {
        context.protectedByTls = connection->IsProtected();
        context.connection = std::move(connection);
        context.connected = true;
    } else if (context.quietLogin) {
        CloseAll(context);
    } else if (error.code == 0) {
        messenger.Warn(
            QCoreApplication::translate("FtpWorkerContext",
                                        "Connection failed without returning an error code.\r\n\r\n"
                                        "FTP Connection object is NULL."));
        CloseAll(context);
    } else {
        messenger.Warn(StatusUpdateText(error));
    }
    context.inServerCall = false;
    return context.connected;
}

void CloseAll(FtpWorkerContext& context) {
    // Closing may happen on another thread than the worker's (a window resetting a
    // failed login): the goodbye to the server is not logged.
    if (context.connection != nullptr) {
        // Taking the monitor away before the reset keeps the connection's goodbye out of the log.
        context.connection->SetMonitor(nullptr);
    }
    context.connection.reset();
    context.connected = false;
    context.protectedByTls = false;
}
