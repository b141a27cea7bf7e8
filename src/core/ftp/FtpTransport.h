#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "core/ftp/FtpTls.h"
#include "core/ftp/FtpTypes.h"
#include "core/host/HostConnection.h"
#include "core/host/HostTypes.h"

// The libcurl side of an FtpConnection: one easy handle driven through a private multi
// handle. The multi handle owns libcurl's connection cache, so the control connection
// (and its login) survives from one request to the next; driving it ourselves lets the
// caller cancel from another thread, notice a stalled transfer, and pump a download a
// piece at a time for a streaming reader.
//
// Threading: one thread at a time calls everything except Cancel(), which any thread
// may call while a request runs.
// The proxy libcurl takes from the environment for a connection to host, and the
// variable that names it; both empty when it connects directly.
struct EnvironmentProxy {
    QString variable;
    QString address;
};
EnvironmentProxy ProxyFromEnvironment(const QByteArray& scheme, const QString& host);

// The failure of a login whose server accepted TLS and refused it for file data.
HostError DataProtectionRefusedError();

class FtpTransport {
public:
    struct Settings {
        QString host;  // as it goes into a URL (IPv6 literals without brackets)
        int port = 21;
        FtpSecurity security = FtpSecurity::WhenOffered;
        QByteArray user;
        QByteArray password;
        int connectTimeoutSeconds = 30;
        int stallTimeoutSeconds = 60;
        int activeConnectTimeoutSeconds = 10;
    };

    // Receives downloaded bytes: returns size when taken, CURL_WRITEFUNC_PAUSE to hold
    // them, anything else to fail (after SetLocalError for a local file problem).
    using Sink = std::function<size_t(const char* data, size_t size)>;
    // Supplies upload bytes: returns the count, 0 at the end, CURL_READFUNC_ABORT to fail.
    using Source = std::function<size_t(char* buffer, size_t size)>;

    struct Request {
        QByteArray path;  // server path, raw bytes; "" is the login folder
        bool directory = false;
        bool noBody = false;
        bool upload = false;
        bool text = false;  // ASCII mode
        QByteArray customRequest;
        QList<QByteArray> quote;  // sent verbatim before the transfer; "*" = may fail
        // Sent verbatim just before the transfer command, after the transfer type is set.
        QList<QByteArray> prequote;
        // Read the data connection to its end, whatever size the server announced (libcurl
        // would otherwise stop at the announced size and call the download complete).
        bool readToEnd = false;
        // A file's data: its bytes are reported as progress and the speed limits apply.
        bool fileTransfer = false;
        curl_off_t uploadSize = -1;
        // Asks the modification time too (MDTM), for FileTime.
        bool fileTime = false;
        // An upload that adds to the end of the host file (APPE) instead of replacing it.
        bool append = false;
        // The data as the server sent it. libcurl reads every listing in ASCII mode and then
        // turns each CR into a line end, also a lone one inside a name; with this the sink
        // gets the bytes of libcurl's debug output instead, taken before that conversion.
        bool raw = false;
        Sink sink;
        Source source;
    };

    // One complete server reply: its code and its lines without the code prefix.
    struct Reply {
        int code = 0;
        QStringList lines;
    };

    explicit FtpTransport(Settings settings);
    ~FtpTransport();
    FtpTransport(const FtpTransport&) = delete;
    FtpTransport& operator=(const FtpTransport&) = delete;

    // Takes effect with the next control connection.
    void SetSecurity(FtpSecurity security);
    FtpSecurity Security() const { return settings_.security; }
    void SetPassive(bool passive) { passive_ = passive; }
    // Who hears the conversation and the progress of file transfers (nullptr: nobody).
    // With a monitor libcurl runs verbose and its debug output becomes log lines.
    void SetMonitor(ConnectionMonitor* monitor) { monitor_ = monitor; }
    // Bytes per second for the file transfers from the next request on, 0 for no limit.
    void SetSpeedLimits(qint64 receive, qint64 send) {
        receiveLimit_ = receive;
        sendLimit_ = send;
    }
    bool IsPassive() const { return passive_; }

    // A request in steps, for the streaming reader: Start, then Pump until it is over
    // (true) or stopWhen holds (false), then Finish, which aborts a request not yet over.
    void Start(const Request& request);
    bool Pump(const std::function<bool()>& stopWhen = {});
    CURLcode Finish();
    CURLcode Perform(const Request& request);
    bool InRequest() const { return inRequest_; }
    void Resume();

    // Cancel() and ResetCancel() are thread-safe; a cancel lasts until ResetCancel().
    void Cancel();
    void ResetCancel() { cancel_ = false; }
    bool CancelRequested() const { return cancel_; }

    // Drops every cached connection (QUIT to a live server).
    void CloseConnections();
    // True when the idle control connection has been closed by the server or holds an
    // unsolicited reply (421): the next request would find it gone.
    bool ControlConnectionLost() const;

    // The certificate the server presented in the last request's handshake, if any: after
    // CURLE_PEER_FAILED_VERIFICATION, the one the system did not vouch for.
    bool SeenCertificate(ServerCertificate* certificate) const { return tls_.Seen(certificate); }
    // Accepts exactly the certificate with this digest from now on, for the life of the
    // transport (the user chose to trust it).
    void TrustCertificate(const QByteArray& sha256) { tls_.Trust(easy_, sha256); }
    void ExpectCertificate(const QByteArray& sha256) { tls_.Expect(sha256); }
    // Whether the control connection of the last login speaks TLS 1.3.
    bool ControlUsesTls13() const { return tls_.ControlUsesTls13(); }
    // Offers TLS 1.2 at most from the next connection on.
    void LimitToTls12() { FtpTlsCheck::LimitToTls12(easy_); }
    // Whether the server closed a TLS stream with TLS's closing notice during the last
    // request (a protected data connection that ended properly).
    bool SawTlsCloseNotice() const { return tls_.CloseNotices() > 0; }

    const std::vector<Reply>& Replies() const { return replies_; }
    Reply LastReply() const { return replies_.empty() ? Reply{} : replies_.back(); }
    qint64 DataBytesMoved() const { return dataBytes_; }
    bool HasControlConnection() const { return controlSocket_ != CURL_SOCKET_BAD; }
    QString EntryPath() const;
    qint64 ContentLength() const;
    // The modification time the last request asked for, in seconds since 1970 UTC; -1
    // when the server did not tell.
    qint64 FileTime() const;
    // The size of the file the last request downloaded as the server announced it: the
    // byte count of the 150/125 reply ("(1234 bytes)") or else of a SIZE reply; -1 when
    // the server said neither.
    qint64 AnnouncedSize() const;
    // Only the byte count of the 150/125 reply; -1 when that reply named none.
    qint64 SizeInTransferReply() const;

    // Whether the last request logged in over AUTH TLS and the server refused PROT P,
    // which leaves file data in clear.
    bool ProtectionRefused() const;

    void SetLocalError(int errnoValue, const QString& text);
    // The request is being stopped by the caller (its sink refused the data) for a
    // reason of its own, which ErrorFor reports.
    void SetAbortError(HostError error) { abortError_ = std::move(error); }
    // The failure of the last request as the caller should see it.
    HostError ErrorFor(CURLcode code) const;
    QString Scrub(QString text) const;

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    bool PassRaw();
    static size_t OnRead(char* buffer, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int OnDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);

    void ConfigureHandle();
    void EnsureMulti();
    void NoteProgress() { lastProgress_ = std::chrono::steady_clock::now(); }
    QByteArray UrlFor(const QByteArray& path, bool directory) const;

    Settings settings_;
    bool passive_ = false;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    mutable std::mutex multiMutex_;  // guards multi_ against Cancel's wake-up
    std::atomic<bool> cancel_{false};
    curl_socket_t controlSocket_ = CURL_SOCKET_BAD;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    FtpTlsCheck tls_;
    ConnectionMonitor* monitor_ = nullptr;
    QString password_;  // masked in every log line
    qint64 receiveLimit_ = 0;
    qint64 sendLimit_ = 0;

    // The request in progress.
    bool inRequest_ = false;
    bool over_ = false;
    CURLcode result_ = CURLE_OK;
    bool stalled_ = false;
    bool cancelled_ = false;
    curl_slist* quote_ = nullptr;
    curl_slist* prequote_ = nullptr;
    Sink sink_;
    // A raw request's bytes that libcurl has read and not yet handed on.
    bool raw_ = false;
    QByteArray rawPending_;
    Source source_;
    qint64 dataBytes_ = 0;
    // The request moves a file: its size as far as known (-1: not known), for progress.
    bool fileTransfer_ = false;
    qint64 fileSize_ = -1;
    qint64 reportedBytes_ = 0;
    std::chrono::steady_clock::time_point lastProgress_;
    std::vector<Reply> replies_;
    Reply partialReply_;
    // The byte count of the request's first 150/125 reply that names one (-1: none yet),
    // read once when that reply arrives.
    qint64 transferReplySize_ = -1;
    int localErrno_ = 0;
    QString localErrorText_;
    HostError abortError_;
};
