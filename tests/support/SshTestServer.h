#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// OpenSSH's sshd on a free loopback port, for the SFTP tests and benchmarks. Everything
// lives for one server: a temporary folder, two host keys made by ssh-keygen (the server
// shows the first; the second stands for the key a server had before), an account with a
// random password and the two client keys below in its authorized keys, and, on request,
// an ssh-agent holding the plain key. sshd logs in system accounts, so it needs root.
// The server runs in the foreground (sshd -D -e) and is ready when Start returns; the
// destructor stops it, every process of the account, the agent, and removes the account.
// Not thread-safe: use it from the thread that started it.
class SshTestServer {
public:
    enum class Sftp {
        InternalSftp,   // OpenSSH's own SFTP server
        None,           // no SFTP subsystem: the channel is refused
        HostileNames,   // tests/support/sftp_server.py: READDIR names "..", "../x", "a/b", ...
        EndlessFolder,  // sftp_server.py: READDIR never ends
        ShrinkingFile,  // sftp_server.py: a file whose reads end before its announced size
        RefusedWrite,   // sftp_server.py: every WRITE is refused
    };
    struct Config {
        Sftp sftp = Sftp::InternalSftp;
    };

    // nullptr and the reason when the server cannot run here.
    static std::unique_ptr<SshTestServer> Start(const Config& config, QString* whyNot);
    ~SshTestServer();
    SshTestServer(const SshTestServer&) = delete;
    SshTestServer& operator=(const SshTestServer&) = delete;

    int Port() const { return port_; }
    // What a user types: "sftp://127.0.0.1:PORT".
    QString ServerText() const;
    QString User() const { return user_; }
    QString Password() const { return password_; }
    // The account's home, the login folder, and a path below it.
    QString Home() const { return home_; }
    QString LocalPath(const QString& relative) const { return home_ + QLatin1Char('/') + relative; }

    // The known_hosts line of the key the server shows, and of the other one.
    QByteArray KnownHostsLine() const;
    QByteArray OtherKnownHostsLine() const;
    // The key's fingerprint as OpenSSH writes it ("SHA256:...").
    QString Fingerprint() const { return fingerprint_; }
    QString OtherFingerprint() const { return otherFingerprint_; }

    // The client keys the account accepts: one without a passphrase, one with
    // LockedKeyPassphrase(). Each path names the private key; ".pub" beside it.
    QString PlainKey() const { return plainKey_; }
    QString LockedKey() const { return lockedKey_; }
    static QString LockedKeyPassphrase() { return QStringLiteral("correct horse"); }

    // Starts an ssh-agent holding the plain key; its socket, or empty on failure.
    QString StartAgent();

    // Files in the account's home, owned by the account.
    bool WriteFile(const QString& relative, const QByteArray& data) const;
    bool MakeDirectory(const QString& relative) const;
    bool MakeSymlink(const QString& relative, const QString& target) const;
    QByteArray ReadFile(const QString& relative) const;
    bool Exists(const QString& relative) const;

    // What sshd has logged so far (logins, and every file operation of internal-sftp).
    QByteArray Log() const;

    // The process ids of the account's processes (the session's sshd and SFTP server).
    QList<int> SessionProcesses() const;

private:
    explicit SshTestServer(const Config& config);
    bool Prepare(QString* whyNot);
    bool MakeKey(const QString& path, const QString& passphrase, QString* fingerprint,
                 QString* whyNot);
    bool StartDaemon(QString* whyNot);
    void Stop();

    Config config_;
    QTemporaryDir base_;
    QString user_;
    QString password_;
    QString home_;
    int uid_ = -1;
    int gid_ = -1;
    int port_ = 0;
    QString hostKey_;
    QString otherHostKey_;
    QString fingerprint_;
    QString otherFingerprint_;
    QString plainKey_;
    QString lockedKey_;
    std::unique_ptr<QProcess> daemon_;
    std::unique_ptr<QProcess> agent_;
};
