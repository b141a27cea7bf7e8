#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core/host/HostTypes.h"
#include "core/sftp/SshKnownHosts.h"
#include "core/sftp/SshLogin.h"

struct ssh_session_struct;
struct sftp_session_struct;

// The SSH session and SFTP channel under one SftpConnection, with what lets another
// thread stop them: the connection's socket is Ostrel's own (libssh is handed it), so a
// cancel, or the watchdog when an operation sees no reply for the stall time, shuts it
// down and every wait inside libssh ends at once. The session is then over; the next
// operation opens a new one. Everything but Cancel() runs on the owner's thread.
class SftpSession {
public:
    struct Settings {
        QString host;
        int port = 22;
        SshCredentials credentials;
        QString agentSocket;
        // The known_hosts files, the user's first, and Ostrel's own.
        QString userKnownHostsFile;
        QString ownKnownHostsFile;
        int connectTimeoutSeconds = 30;
        int stallTimeoutSeconds = 60;
        std::function<bool(const SshHostKey&, const KnownHostResult&)> trustHostKey;
    };

    explicit SftpSession(Settings settings);
    ~SftpSession();
    SftpSession(const SftpSession&) = delete;
    SftpSession& operator=(const SftpSession&) = delete;

    // Connects, checks the host key, logs in and opens the SFTP channel.
    bool Open(HostError* error);
    void Close();
    bool IsOpen() const { return sftp_ != nullptr; }
    ssh_session_struct* Ssh() const { return ssh_; }
    sftp_session_struct* Sftp() const { return sftp_; }

    void Cancel();
    void ClearCancel();
    bool CancelRequested() const { return cancelled_; }

    // Around each operation: the watchdog counts the stall time from the last Progress.
    void BeginOperation();
    void Progress() { lastProgress_ = Now(); }
    void EndOperation() { busy_ = false; }

    // What went wrong with the last libssh call, as a HostError: the cancel or stall that
    // caused it, the server's SFTP status, or the session's own error (after which the
    // session is closed, so the next operation logs in again). what says what was tried.
    HostError Failure(const QString& what);

private:
    // While the user answers a question the server is not the one who is slow: the
    // watchdog rests, and counts again from the answer.
    class UserWait {
    public:
        explicit UserWait(SftpSession& session) : session_(session) { session_.busy_ = false; }
        ~UserWait() {
            session_.Progress();
            session_.busy_ = true;
        }
        UserWait(const UserWait&) = delete;
        UserWait& operator=(const UserWait&) = delete;

    private:
        SftpSession& session_;
    };

    static long long Now();
    bool ConnectSocket(HostError* error);
    bool CheckHostKey(HostError* error);
    void Watch();
    void ShutDownSocket();

    Settings settings_;
    ssh_session_struct* ssh_ = nullptr;
    sftp_session_struct* sftp_ = nullptr;

    std::mutex socketMutex_;
    int socket_ = -1;  // guarded by socketMutex_
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> stalled_{false};

    std::atomic<bool> busy_{false};
    std::atomic<long long> lastProgress_{0};
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool watchStop_ = false;  // guarded by watchMutex_
    std::thread watchdog_;
};

// Marks one operation for the session's watchdog while it lives.
class SftpOperation {
public:
    explicit SftpOperation(SftpSession& session) : session_(session) { session_.BeginOperation(); }
    ~SftpOperation() { session_.EndOperation(); }
    SftpOperation(const SftpOperation&) = delete;
    SftpOperation& operator=(const SftpOperation&) = delete;

private:
    SftpSession& session_;
};
