#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/host/HostConnection.h"
#include "core/queue/ExistingTarget.h"

class LoginGate;
class Messenger;
class SettingsStore;
class SyncEvent;

// Where the answer to the question about a target that exists reaches the worker thread,
// which waits for it. Any thread may give it; a cancel of the operation ends the wait.
class TargetAnswer {
public:
    void Reset() {
        std::lock_guard lock(mutex_);
        given_ = false;
    }
    // canceled: the run was cancelled while the question was open (Cancel Transfer).
    void Give(ExistingTargetChoice choice, bool canceled) {
        {
            std::lock_guard lock(mutex_);
            given_ = true;
            choice_ = choice;
            canceled_ = canceled;
        }
        answered_.notify_all();
    }
    // False when no answer came before cancelled was set or the run was cancelled.
    bool Wait(const std::atomic<bool>& cancelled, ExistingTargetChoice* choice) {
        std::unique_lock lock(mutex_);
        while (!given_ && !cancelled) {
            // A cancel of the operation sets the flag without telling this slot.
            answered_.wait_for(lock, std::chrono::milliseconds(50));
        }
        if (!given_ || canceled_) {
            return false;
        }
        *choice = choice_;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable answered_;
    bool given_ = false;
    bool canceled_ = false;
    ExistingTargetChoice choice_ = ExistingTargetChoice::Skip;
};

// The record a worker window shares with its thread. Ownership passes by protocol: the
// user-interface thread fills it and sets the start event; the worker thread uses it
// until it has set operation to the finished code; only then does the window reset it.
// It never refers to a widget: results travel to the user-interface thread by queued
// calls that name their target (see the worker window).
struct FtpWorkerContext {
    // Login (the password is clear text, in memory only).
    QString server;
    QString userName;
    QString password;
    // Shared by the workers of a window, so that one refused password is said once (not
    // owned; may be null).
    LoginGate* loginGate = nullptr;
    // Host file sizes the workers' listings told, shared with the connection (not owned;
    // may be null).
    ListedSizes* listedSizes = nullptr;

    // Operation arguments.
    QString sourceName;  // open: the host file; rename: the old name
    QString localPath;   // transfer: the client file
    QString hostName;    // transfer: host file; remove/new directory: name; rename: new name
    QString action;      // transfer: "Get" downloads, anything else uploads
    std::atomic<int> operation{0};
    int queueRow = -1;
    // A queued download: in, the temporary file an earlier run of the row left when it
    // was cut, to go on from; out, the one this run leaves (empty when none).
    QString partialPath;
    // A queued download: the host file's size as the row's listing gave it, -1 when
    // unknown (see HostResume::listedSize).
    qint64 listedSize = -1;
    // A queue transfer whose target exists and whose setting is "Ask" waits here for the
    // run's answer.
    TargetAnswer targetAnswer;

    // Targets. The worker window keeps the widgets (host tree item, queue row, text
    // window) under targetId; the handlers name results by it and the window drops any
    // result whose target has gone. The host search item is described as the
    // user-interface thread saw it when the search was started.
    quint64 targetId = 0;
    bool hostTree = false;          // a host tree was given
    bool hostItem = false;          // the tree had an item to search
    bool hostItemIsFolder = false;  // the root, or text ending in "/" or "\"
    QString hostItemPath;           // empty for the root, else BuildHostPath
    std::atomic<bool> cancelRequested{false};
    // A login made ahead of need (the other workers after a Connect): a failure is not
    // shown, since the operation that needs the login tries again and tells then.
    bool quietLogin = false;
    // The connection that Connect is logging in, so that a cancel from another thread
    // reaches a login to a server that does not answer (LoginScope, CancelLogin).
    std::mutex loginMutex;
    HostConnection* loginInProgress = nullptr;

    // Events of the owning window (not owned).
    SyncEvent* startEvent = nullptr;
    SyncEvent* idleEvent = nullptr;
    SyncEvent* endedEvent = nullptr;

    // The server connection (session, connection and finder in one).
    std::unique_ptr<HostConnection> connection;
    // Told of the transfers' progress and of the conversation; given to each connection
    // before it logs in (not owned; the worker's, which outlives its connections).
    ConnectionMonitor* monitor = nullptr;
    // The speeds the next transfer may use, in bytes per second; 0 for no limit.
    qint64 receiveLimit = 0;
    qint64 sendLimit = 0;
    std::atomic<bool> connected{false};
    // Whether the login is protected by TLS (meaningful while connected); the windows
    // show it.
    std::atomic<bool> protectedByTls{false};
    std::atomic<bool> inServerCall{false};
};

// Logs the context in to the server named by the settings ("LastServer", "LastUser",
// decoded "LastPass"), closing whatever it held first. Reports failures through
// messenger with Ostrel's connection messages. Returns the connected flag. With a login
// gate, a login waits while another worker's first login to the same account runs, and
// an account the server has refused is not tried again (nothing is said: that worker
// said it).
bool Connect(FtpWorkerContext& context, SettingsStore& store, Messenger& messenger);

// Closes and drops the connection and clears connected.
void CloseAll(FtpWorkerContext& context);

// Names the connection being logged in for the lifetime of the object.
class LoginScope {
public:
    LoginScope(FtpWorkerContext& context, HostConnection* connection) : context_(context) {
        {
            std::lock_guard lock(context_.loginMutex);
            context_.loginInProgress = connection;
        }
        // A cancel that came before the connection was named here did not reach it.
        if (context_.cancelRequested) {
            connection->Cancel();
        }
    }
    ~LoginScope() {
        std::lock_guard lock(context_.loginMutex);
        context_.loginInProgress = nullptr;
    }
    LoginScope(const LoginScope&) = delete;
    LoginScope& operator=(const LoginScope&) = delete;

private:
    FtpWorkerContext& context_;
};

// Any thread: stops the login in progress, if there is one.
inline void CancelLogin(FtpWorkerContext& context) {
    std::lock_guard lock(context.loginMutex);
    if (context.loginInProgress != nullptr) {
        context.loginInProgress->Cancel();
    }
}

// "Status Update:\r\n\r\nCode:  <code>\r\n\r\n<text>", the box every server failure
// shows.
QString StatusUpdateText(const HostError& error);
