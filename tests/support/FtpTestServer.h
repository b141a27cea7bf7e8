#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real FTP server on a free loopback port with its own temporary folder, for tests and
// benchmarks of the FTP layer. Two kinds:
//  - pyftpdlib (Python, MLSD; login folder "/"), started from tests/support/ftp_server.py,
//    which can also misbehave on purpose (see Fault);
//  - vsftpd (C, LIST only; login folder an absolute path). It logs in system accounts
//    through PAM, so it needs root: the server creates the account "ostrelftp" when it
//    is missing and keeps its random password in a root-only file.
//  - proftpd (C, MLSD; login folder "/", a chroot), run from the Debian packages that
//    ./ostrel.sh unpacks into the build folder (it cannot be installed beside vsftpd). It
//    logs in an account of its own file as the user nobody, so it needs root too.
// The server is ready when Start returns (its port accepts connections) and is stopped,
// with every process it forked, by the destructor. Not thread-safe: use it from the
// thread that started it.
class FtpTestServer {
public:
    enum class Kind { Pyftpdlib, Vsftpd, Proftpd };
    enum class Fault {
        None,
        IdleClose,        // 421 and close after idleSeconds without a command
        DropData,         // reset a download's data connection after afterBytes
        RefuseActive,     // 502 to PORT and EPRT
        IgnoreActive,     // accept PORT and EPRT, never connect
        StallData,        // stop sending a download after afterBytes, connection kept open
        PasvElsewhere,    // no EPSV, and PASV replies name another host
        BadLoginFolder,   // PWD names a folder with a control character
        EchoPassword,     // refuses every login, quoting the password
        FixedListing,     // every LIST and MLSD sends the bytes of Config::listing and
                          // prints "EVENT listing-type-a" or "-i" for the transfer type
        EndlessListing,   // every LIST and MLSD sends MLSD entry lines that never end
        EndlessLine,      // every LIST and MLSD sends one line that never ends
        ShortSize,        // SIZE and the 150 reply announce a byte less than is sent
        IgnoreQuit,       // never answers QUIT, keeping the connection open
        DropUpload,       // reset an upload's data and control connections after afterBytes
        RefuseRest,       // 502 to REST
        BusyOnce,         // 450 to the first RETR, STOR or APPE, the rest served normally
        UnquotedPwd,      // PWD answers '257 /home/ostrel is the current directory.'
        RefuseProt,       // PROT P refused (536): TLS on the control connection only
        TruncateTls,      // a TLS download ends after afterBytes without close_notify, 226
                          // on the control connection, its size announced nowhere
        ListingOnly,      // neither MDTM nor MLSD/MLST: a file's time only from LIST
        CloseEarlyOnce,   // the first download's data connection ends after afterBytes in
                          // good order, with 226, its whole size announced in the 150 reply
        CloseEarlyQuiet,  // as CloseEarlyOnce, with no size in the 150 reply
    };
    // FTP over TLS, with a key and a self-signed certificate made when the server starts.
    enum class Tls {
        None,
        Offered,         // AUTH TLS offered; pyftpdlib also logs in in clear, vsftpd does not
        Required,        // login and data only over TLS
        Implicit,        // TLS from the first byte
        Broken,          // pyftpdlib only: AUTH TLS accepted, then closed instead of a handshake
        PlainAfterAuth,  // pyftpdlib only: AUTH TLS accepted, then plain FTP goes on
    };
    struct Config {
        Kind kind = Kind::Pyftpdlib;
        Tls tls = Tls::None;
        // The name the certificate is issued for (an IP address or a DNS name).
        QString certificateName = QStringLiteral("127.0.0.1");
        // The certificate is signed by an authority made for the server (AuthorityPath)
        // instead of by itself.
        bool signedByTestAuthority = false;
        Fault fault = Fault::None;  // pyftpdlib only
        double idleSeconds = 1.0;
        qint64 afterBytes = 64 * 1024;
        QString host = QStringLiteral("127.0.0.1");  // "::1" for IPv6 (pyftpdlib only)
        QString password;                            // pyftpdlib only; empty: a random one
        QByteArray listing;                          // FixedListing: what the server sends
        bool logCommands = false;   // pyftpdlib only: each command received, for TakeCommands
        bool announceSize = false;  // pyftpdlib only: a download's 150 reply names its size
    };

    // nullptr and the reason when the server cannot run here.
    static std::unique_ptr<FtpTestServer> Start(const Config& config, QString* whyNot);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    static const char* KindName(Kind kind);
    Kind GetKind() const { return config_.kind; }

    QString Host() const { return config_.host; }
    int Port() const { return port_; }
    // What a user would type: "127.0.0.1:2121" or "[::1]:2121".
    QString ServerText() const;
    // The certificate's SHA-256 digest (32 bytes); empty without TLS.
    QByteArray CertificateDigest() const { return certificateDigest_; }
    QString CertificatePath() const { return certificatePath_; }
    // The test authority's certificate (PEM), for SSL_CERT_FILE; empty without one.
    QString AuthorityPath() const { return authorityPath_; }
    // Whether the pyftpdlib server has printed "EVENT <event>" by now, without waiting for
    // it: for what must not have happened once a call has returned.
    bool HasPrinted(const QString& event);
    QString User() const { return user_; }
    QString Password() const { return password_; }
    // The folder the server reports after login (PWD).
    QString LoginFolder() const;
    // The login folder on the local disk, and a path below it.
    QString RootPath() const { return rootPath_; }
    QString LocalPath(const QString& relative) const;

    // Files in the server's folder, owned by the account the server runs as.
    bool WriteFile(const QString& relative, const QByteArray& data) const;
    bool MakeDirectory(const QString& relative) const;
    bool MakeSymlink(const QString& relative, const QString& target) const;
    QByteArray ReadFile(const QString& relative) const;
    bool Exists(const QString& relative) const;

    // Waits until the pyftpdlib server prints "EVENT <event>" (consuming it); capMs only
    // guards against a hang.
    bool WaitForEvent(const QString& event, int capMs = 30000);
    // Takes every "EVENT <event>" the server has printed so far, without waiting for
    // more, and returns how many there were.
    int TakeEvents(const QString& event);
    // With Config::logCommands: the verbs of the commands the server has received since
    // the last call, in order ("USER", "PASS", "TYPE", "EPSV", "RETR", ...).
    QStringList TakeCommands();

private:
    // Moves every EVENT line the server has printed so far into pendingEvents_.
    void CollectEvents();
    explicit FtpTestServer(const Config& config);
    bool StartPyftpdlib(QString* whyNot);
    bool StartVsftpd(QString* whyNot);
    bool StartProftpd(QString* whyNot);
    QString ProftpdTlsLines() const;
    bool MakeCertificate(QString* whyNot);
    QString VsftpdTlsLines() const;
    // Starts a server that forks (vsftpd, proftpd) and waits until its port accepts.
    bool Launch(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment);
    bool WaitUntilAccepting(int capMs);
    bool ReadLine(QString* line, int capMs);
    void Own(const QString& path) const;
    void Stop();

    Config config_;
    QTemporaryDir base_;
    QString rootPath_;
    QString user_;
    QString password_;
    int port_ = 0;
    QString certificatePath_;
    QString keyPath_;
    QString authorityPath_;
    QByteArray certificateDigest_;
    int ownerUid_ = -1;
    int ownerGid_ = -1;
    std::unique_ptr<QProcess> process_;
    QStringList pendingEvents_;
};
