#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "core/ftp/FtpRetry.h"
#include "core/ftp/FtpTypes.h"
#include "core/host/HostConnection.h"

struct ServerCertificate;

// One logged-in FTP connection, Ostrel's FTP service (libcurl underneath). Threading and
// cancelling as HostConnection describes.
//
// TLS: the server text chooses it (see FtpSecurity). The data connections are protected
// as well (PROT P) and resume the control connection's TLS session.
//
// Paths: a path beginning with "/" is absolute on the server; any other path is
// relative to the login folder. Names containing CR, LF or NUL are refused before
// anything is sent. Paths go to the server as EncodeHostName bytes and listing names
// come back through DecodeHostName, so a name read from a listing reaches the same file.
class FtpConnection final : public HostConnection {
public:
    struct Options {
        // Active mode first; when the server cannot reach us for the data connection the
        // connection turns passive for the rest of its life and retries once.
        bool passive = false;
        int connectTimeoutSeconds = 30;
        // A transfer that moves no byte for this long fails as stalled.
        int stallTimeoutSeconds = 60;
        // How long an active-mode transfer waits for the server to connect to us before
        // the connection turns passive and retries.
        int activeConnectTimeoutSeconds = 10;
        // What connections to the same server share: asked before each data command
        // whether passive mode is already known to be needed there, and told as soon as
        // this connection finds that active mode fails. Called on the connection's thread.
        std::function<bool()> passiveKnown;
        std::function<void()> passiveLearned;
        // A listing that goes past either bound fails instead of filling memory: a
        // hostile or broken server can send one that never ends. Both lie far above any
        // real folder.
        qint64 listingEntryLimit = 1'000'000;
        qint64 listingByteLimit = qint64(512) * 1024 * 1024;
        // A transfer cut by a failure that may pass (FtpRetry::IsTransient) is tried
        // again this many times, each from where it stopped, after a pause that starts
        // at retryPauseBase and doubles.
        int transferRetries = TransferRetry::kMaxRetries;
        std::chrono::milliseconds retryPauseBase = TransferRetry::kPauseBase;
        // Asked, on the connection's thread, about a server certificate that the system
        // does not vouch for (self-signed, expired, another name); true goes on with
        // exactly that certificate. Without it such a server cannot be logged in to.
        std::function<bool(const ServerCertificate&)> trustCertificate;
        // The digest of a certificate the owner already trusts for this host and port
        // (empty for none). That certificate passes the first handshake, which would
        // otherwise be refused and made again after the question.
        std::function<QByteArray(const QString& host, int port)> knownCertificate;
        // Servers that spoke TLS before (a plain server name only). Asked before each
        // login whether this one did: then TLS is required, as with ftpes://. Told when a
        // login has completed AUTH TLS. Called on the connection's thread.
        std::function<bool()> tlsRemembered;
        std::function<void()> tlsLearned;
        // Asked, before anything of the login is sent, when a server that spoke TLS before
        // refuses AUTH TLS now or accepts it and then speaks plain text; true logs in
        // without TLS, in clear, for the rest of the connection's life (the owner then
        // forgets the server's TLS). Without it such a login fails.
        std::function<bool()> connectWithoutTls;
        // Servers that refused a data connection resuming a TLS 1.3 session (proftpd
        // after an upload): asked before each login whether this one did, then TLS 1.2 is
        // the most offered; told as soon as this connection finds out, after which it logs
        // in again with TLS 1.2 and repeats the operation once.
        std::function<bool()> tls12Known;
        std::function<void()> tls12Learned;
    };

    FtpConnection(QString serverText, QString userName, QString password, Options options);
    FtpConnection(QString serverText, QString userName, QString password);
    ~FtpConnection() override;
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    // Connects and logs in; on success the login folder is known.
    bool Login(HostError* error) override;
    bool IsLoggedIn() const override;

    // The server's current directory for the login (PWD), e.g. "/" or "/home/u".
    QString CurrentDirectory() const override;

    // Whole-file binary transfers. A download lands in a temporary file beside
    // localPath and replaces it only when complete: on failure or cancel an existing
    // local file is left as it was. A download reads its data connection to the end and
    // fails when that is not the size the server announced. A transfer cut by a failure
    // that may pass is tried again (see Options), a download from the byte it reached.
    bool GetFile(const QString& remotePath, const QString& localPath, HostError* error) override;
    bool PutFile(const QString& localPath, const QString& remotePath, HostError* error) override;
    // REST before RETR; APPE from the host file's SIZE.
    bool ResumeGetFile(const QString& remotePath, const QString& localPath, HostResume* resume,
                       HostError* error) override;
    bool ResumePutFile(const QString& localPath, const QString& remotePath, QString* note,
                       HostError* error) override;
    // SIZE and MDTM; where MDTM gives no time, the listing of the file's folder.
    bool FileInfo(const QString& remotePath, HostFileInfo* info, HostError* error) override;

    // Opens a host file for reading as text (ASCII mode). nullptr and error on failure.
    // The file streams: the download runs on the calling thread, a piece at a time as
    // Read asks for it, and pauses while a small buffer is full, so memory stays flat
    // whatever the size. While the reader is open the connection does nothing else
    // (other calls fail); closing the reader early drops the control connection, which
    // the next operation logs in again. The reader must not outlive the connection's
    // thread of use; destroying the connection first makes the reader fail cleanly.
    std::unique_ptr<HostTextReader> OpenTextFile(const QString& remotePath,
                                                 HostError* error) override;

    bool Remove(const QString& remotePath, HostError* error) override;
    bool RemoveDirectory(const QString& remotePath, HostError* error) override;
    bool CreateDirectory(const QString& remotePath, HostError* error) override;
    bool Rename(const QString& fromPath, const QString& toPath, HostError* error) override;

    // Lists a folder ("" or "/" style paths; a trailing "*" pattern is accepted and
    // ignored) without "." and "..". Fails past the options' listing bounds.
    bool List(const QString& remotePath, HostListing* entries, HostError* error) override;

    // Thread-safe: stops the operation in progress (if any) and every later one, until
    // ClearCancel(), which the owner calls when it hands the connection new work.
    void Cancel() override;
    void ClearCancel() override;

    // Closes the control connection; the object can Login again.
    void Close() override;

    // The conversation comes from libcurl's debug output; progress counts file data.
    void SetMonitor(ConnectionMonitor* monitor) override;
    // A download that has no listed size of its own looks there, and lists its folder for
    // every connection once enough downloads from it have asked SIZE.
    void ShareListedSizes(ListedSizes* sizes) override;
    void SetSpeedLimits(qint64 receiveBytesPerSecond, qint64 sendBytesPerSecond) override;

    bool IsPassive() const;
    // Whether the control connection of the last login is protected by TLS (file data
    // then is too).
    bool IsProtected() const override;

private:
    // The time (and a size SIZE did not give) of a file, from its folder's listing.
    void TimeFromListing(const QString& remotePath, HostFileInfo* info);
    // The shared listed size of a host file (-1: none), listing its folder when it is time.
    qint64 SharedListedSize(const QString& remotePath);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
