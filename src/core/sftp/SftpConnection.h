#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "core/host/HostConnection.h"
#include "core/host/TransferRetry.h"
#include "core/sftp/SshKnownHosts.h"

// One logged-in SFTP connection: one SSH session with one SFTP channel (libssh
// underneath), owned by one worker; nothing of it is shared between threads.
//
// Threading, cancel and paths as HostConnection says. Cancel() shuts the connection's
// socket down, which ends any wait inside libssh at once; the next operation after
// ClearCancel() logs in again. A watchdog does the same when an operation sees no reply
// for the stall time-out.
//
// Logging in checks the server's host key before anything of the login is sent: a key
// that the known_hosts files list passes, any other is put to trustHostKey, and without a
// yes the connection ends there.
class SftpConnection final : public HostConnection {
public:
    struct Options {
        int connectTimeoutSeconds = 30;
        // An operation that sees no reply for this long fails as stalled.
        int stallTimeoutSeconds = 60;
        // As for FTP listings: a listing past either bound fails instead of filling memory.
        qint64 listingEntryLimit = 1'000'000;
        qint64 listingByteLimit = qint64(512) * 1024 * 1024;
        // The user's ~/.ssh: keys and known_hosts.
        QString sshFolder;
        // Ostrel's own known_hosts file, which "Trust Always" writes.
        QString ownKnownHostsFile;
        // The agent's socket; empty: none is asked.
        QString agentSocket;
        // Asked, on the connection's thread, about a host key the files do not list as
        // known (unknown, changed); true goes on with exactly that key.
        std::function<bool(const SshHostKey&, const KnownHostResult&)> trustHostKey;
        // Asked for the passphrase of an encrypted key file; false skips the key.
        std::function<bool(const QString& keyFile, QString* passphrase)> askPassphrase;
        // A transfer cut by a failure that may pass (a connection lost or reset, a stall)
        // is tried again this many times, each on a new session and from where it stopped,
        // after a pause that starts at retryPauseBase and doubles.
        int transferRetries = TransferRetry::kMaxRetries;
        std::chrono::milliseconds retryPauseBase = TransferRetry::kPauseBase;

        // ~/.ssh, SSH_AUTH_SOCK and Ostrel's file beside the given settings file.
        static Options ForUser(const QString& settingsFilePath);
    };

    SftpConnection(QString serverText, QString userName, QString password, Options options);
    ~SftpConnection() override;
    SftpConnection(const SftpConnection&) = delete;
    SftpConnection& operator=(const SftpConnection&) = delete;

    bool Login(HostError* error) override;
    bool IsLoggedIn() const override;
    QString CurrentDirectory() const override;
    // SSH encrypts the login and everything after it.
    bool IsProtected() const override;
    bool GetFile(const QString& remotePath, const QString& localPath, HostError* error) override;
    bool PutFile(const QString& localPath, const QString& remotePath, HostError* error) override;
    // A download reads on from the bytes its local file holds (a seek on the host file); an
    // upload writes on from the host file's size. Both check the whole file's size at the
    // end. A host file smaller than what is already there is not a cut copy of it: it is
    // moved whole, and the note says so.
    bool ResumeGetFile(const QString& remotePath, const QString& localPath, HostResume* resume,
                       HostError* error) override;
    bool ResumePutFile(const QString& localPath, const QString& remotePath, QString* note,
                       HostError* error) override;
    // STAT: the size and modification time (to the second).
    bool FileInfo(const QString& remotePath, HostFileInfo* info, HostError* error) override;
    std::unique_ptr<HostTextReader> OpenTextFile(const QString& remotePath,
                                                 HostError* error) override;
    bool Remove(const QString& remotePath, HostError* error) override;
    bool RemoveDirectory(const QString& remotePath, HostError* error) override;
    bool CreateDirectory(const QString& remotePath, HostError* error) override;
    bool Rename(const QString& fromPath, const QString& toPath, HostError* error) override;
    // Links to folders list as folders (isLink set); entries whose names
    // IsUsableEntryName refuses are dropped.
    bool List(const QString& remotePath, HostListing* entries, HostError* error) override;
    void Cancel() override;
    void ClearCancel() override;
    void Close() override;
    // Progress of file data, and the conversation as SFTP requests ("OPEN path (read)",
    // "REMOVE path") with the server's answer, the SSH handshake and login in one line.
    void SetMonitor(ConnectionMonitor* monitor) override;
    // Kept by pacing the file data: libssh has no limit of its own.
    void SetSpeedLimits(qint64 receiveBytesPerSecond, qint64 sendBytesPerSecond) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
