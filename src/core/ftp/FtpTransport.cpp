#include "core/ftp/FtpTransport.h"

#include "core/ftp/CurlDebugLog.h"
#include "core/host/HostNames.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// "150 Opening BINARY mode data connection for file (1234 bytes)." (vsftpd, proftpd)
qint64 ByteCountInReplyText(const QString& text) {
    static const QRegularExpression kBytes(QStringLiteral("\\((\\d+) bytes?\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kBytes.match(text);
    bool ok = false;
    const qint64 size = match.hasMatch() ? match.captured(1).toLongLong(&ok) : -1;
    return ok ? size : -1;
}

// A large receive buffer means fewer, larger hand-overs to the file writer. The send
// buffer stays small enough to live in the processor's cache between the read from the
// file and the send: larger ones measured no faster and only cost memory.
constexpr long kReceiveBufferBytes = 512 * 1024;
constexpr long kSendBufferBytes = 64 * 1024;
// libcurl's smallest receive buffer.
constexpr qint64 kMinLimitedBufferBytes = 1024;
// How often the pump looks at the cancel flag and the stall clock when nothing happens.
constexpr int kPumpIntervalMs = 200;
// The waits after news. libcurl at times watches nothing while it still has a step to
// take (after EPSV's reply, before it connects the data connection), or only the data
// connection while the reply it needs next waits on the control connection (after
// RETR's SIZE, while a protected data connection's handshake is under way); it takes
// that step or sees that reply only when the wait ends. So the first wait after news
// only looks, and waits without news then grow from kFirstWaitMs to kPumpIntervalMs:
// such a step costs nothing and such a reply a millisecond or so instead of a whole
// interval, and an idle transfer soon wakes only five times a second again. While file
// data moves, the data connection itself says when there is more to do, so the pump
// waits the whole interval: short waits there only woke it hundreds of times per
// gigabyte with the socket still full.
constexpr int kFirstWaitMs = 1;
// How long closing waits for the reply to QUIT.
constexpr long kQuitReplySeconds = 2;

void InitCurlOnce() {
    // The application initialises libcurl at start-up; tools and tests that use the FTP
    // layer directly get the same here. curl_global_init counts its callers.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool IsReplyLine(const QByteArray& line) {
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == ' ' || line[3] == '-');
}

bool NoProxyCovers(const QString& list, const QString& host) {
    const QString name = host.toLower();
    for (QString entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == QLatin1String("*")) {
            return true;
        }
        while (entry.startsWith(QLatin1Char('.'))) {
            entry.remove(0, 1);
        }
        if (entry.startsWith(QLatin1Char('['))) {
            entry = entry.mid(1).section(QLatin1Char(']'), 0, 0);
        }
        if (entry.isEmpty()) {
            continue;
        }
        if (name == entry ||
            (name.endsWith(entry) && name[name.size() - entry.size() - 1] == QLatin1Char('.'))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The variables libcurl reads, in its order: no_proxy, then <scheme>_proxy (lower case,
// then upper case), then all_proxy and ALL_PROXY.
EnvironmentProxy ProxyFromEnvironment(const QByteArray& scheme, const QString& host) {
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (qEnvironmentVariableIsSet(name)) {
            if (NoProxyCovers(qEnvironmentVariable(name), host)) {
                return EnvironmentProxy{};
            }
            break;
        }
    }
    const QByteArray own = scheme.toLower() + "_proxy";
    for (const QByteArray& name :
         {own, own.toUpper(), QByteArray("all_proxy"), QByteArray("ALL_PROXY")}) {
        if (qEnvironmentVariableIsSet(name.constData())) {
            const QString address = qEnvironmentVariable(name.constData()).trimmed();
            if (address.isEmpty()) {
                return EnvironmentProxy{};
            }
            return EnvironmentProxy{QString::fromLatin1(name), address};
        }
    }
    return EnvironmentProxy{};
}

FtpTransport::FtpTransport(Settings settings)
    : settings_(std::move(settings)), password_(QString::fromUtf8(settings_.password)) {
    InitCurlOnce();
    // A request's control connection shakes hands before any reply (ftps://) or right
    // after "234" to AUTH TLS; a data connection only after the control connection has
    // answered more.
    tls_.SetControlHandshakeTest([this] {
        return (replies_.empty() && partialReply_.code == 0) ||
               (!replies_.empty() && replies_.back().code == 234);
    });
    easy_ = curl_easy_init();
    ConfigureHandle();
}

FtpTransport::~FtpTransport() {
    if (inRequest_) {
        Finish();
    }
    CloseConnections();
    if (easy_ != nullptr) {
        curl_easy_cleanup(easy_);
    }
    curl_slist_free_all(quote_);
    curl_slist_free_all(prequote_);
}

void FtpTransport::ConfigureHandle() {
    if (easy_ == nullptr) {
        return;
    }
    // Signals are off: time-outs must not raise SIGALRM in a multi-threaded program.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERNAME, settings_.user.constData());
    curl_easy_setopt(easy_, CURLOPT_PASSWORD, settings_.password.constData());
    // Paths go to the server whole ("RETR dir/file"): no CWD walk, so the server's
    // current directory stays the login folder for the connection's whole life.
    curl_easy_setopt(easy_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // The data connection goes to the control connection's address, whatever a PASV
    // reply names: a hostile server must not point us at a third host.
    curl_easy_setopt(easy_, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(easy_, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(easy_, CURLOPT_FTP_CREATE_MISSING_DIRS, 0L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(settings_.connectTimeoutSeconds));
    curl_easy_setopt(easy_, CURLOPT_ACCEPTTIMEOUT_MS,
                     static_cast<long>(settings_.activeConnectTimeoutSeconds) * 1000L);
    curl_easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(settings_.stallTimeoutSeconds));
    // A control connection that sits idle through a long transfer must survive NAT.
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPIDLE, 60L);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPINTVL, 30L);
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy_, CURLOPT_UPLOAD_BUFFERSIZE, kSendBufferBytes);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &FtpTransport::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &FtpTransport::OnWrite);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &FtpTransport::OnRead);
    curl_easy_setopt(easy_, CURLOPT_READDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &FtpTransport::OnProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, &FtpTransport::OnDebug);
    curl_easy_setopt(easy_, CURLOPT_DEBUGDATA, this);
    tls_.Apply(easy_, settings_.host, settings_.port, settings_.security);
}

void FtpTransport::SetSecurity(FtpSecurity security) {
    settings_.security = security;
    if (easy_ != nullptr) {
        tls_.Apply(easy_, settings_.host, settings_.port, security);
    }
}

void FtpTransport::EnsureMulti() {
    std::lock_guard lock(multiMutex_);
    if (multi_ == nullptr) {
        multi_ = curl_multi_init();
    }
}

QByteArray FtpTransport::UrlFor(const QByteArray& path, bool directory) const {
    QByteArray url = settings_.security == FtpSecurity::Implicit ? "ftps://" : "ftp://";
    const QByteArray host = settings_.host.toUtf8();
    url += host.contains(':') ? "[" + host + "]" : host;
    url += ':' + QByteArray::number(settings_.port) + '/';
    // Every byte outside the unreserved set is escaped, "/" included: libcurl decodes the
    // whole path and sends it as one argument, so ";type=", "#", "?" and "%" in a name
    // stay part of the name.
    QByteArray encoded = path.toPercentEncoding();
    if (directory && !path.isEmpty() && !path.endsWith('/')) {
        encoded += '/';
    }
    return url + encoded;
}

void FtpTransport::Start(const Request& request) {
    EnsureMulti();
    replies_.clear();
    partialReply_ = Reply{};
    transferReplySize_ = -1;
    dataBytes_ = 0;
    localErrno_ = 0;
    localErrorText_.clear();
    abortError_ = HostError{};
    errorBuffer_[0] = '\0';
    tls_.Forget();
    over_ = false;
    result_ = CURLE_OK;
    stalled_ = false;
    cancelled_ = false;
    sink_ = request.sink;
    raw_ = request.raw;
    rawPending_.clear();
    source_ = request.source;
    fileTransfer_ = request.fileTransfer;
    fileSize_ = request.upload ? request.uploadSize : -1;
    // Progress is told from the first byte on, when a download's size is known.
    reportedBytes_ = 0;

    curl_slist_free_all(quote_);
    quote_ = nullptr;
    for (const QByteArray& command : request.quote) {
        quote_ = curl_slist_append(quote_, command.constData());
    }
    curl_slist_free_all(prequote_);
    prequote_ = nullptr;
    for (const QByteArray& command : request.prequote) {
        prequote_ = curl_slist_append(prequote_, command.constData());
    }

    const QByteArray url = UrlFor(request.path, request.directory);
    curl_easy_setopt(easy_, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy_, CURLOPT_NOBODY, request.noBody ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_UPLOAD, request.upload ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_TRANSFERTEXT, request.text ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_INFILESIZE_LARGE, request.uploadSize);
    curl_easy_setopt(easy_, CURLOPT_APPEND, request.append ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_FILETIME, request.fileTime ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST,
                     request.customRequest.isEmpty() ? nullptr : request.customRequest.constData());
    curl_easy_setopt(easy_, CURLOPT_QUOTE, quote_);
    curl_easy_setopt(easy_, CURLOPT_PREQUOTE, prequote_);
    curl_easy_setopt(easy_, CURLOPT_IGNORE_CONTENT_LENGTH, request.readToEnd ? 1L : 0L);
    // Only file data is held to the limits: a listing or a command is never slowed.
    const qint64 receiveLimit = request.fileTransfer ? receiveLimit_ : 0;
    curl_easy_setopt(easy_, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(receiveLimit));
    // libcurl checks the limit between its reads, but one of its turns reads on while the
    // socket has data, up to a hundred buffers: on a fast line a whole file's last
    // megabytes would arrive at once, past the limit. Under a limit the buffer is cut to
    // a four-hundredth of a second's worth, so one turn takes at most a quarter second's.
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE,
                     receiveLimit > 0
                         ? static_cast<long>(std::clamp<qint64>(
                               receiveLimit / 400, kMinLimitedBufferBytes, kReceiveBufferBytes))
                         : kReceiveBufferBytes);
    curl_easy_setopt(easy_, CURLOPT_MAX_SEND_SPEED_LARGE,
                     static_cast<curl_off_t>(request.fileTransfer ? sendLimit_ : 0));
    // The conversation, and a raw request's data, are read from libcurl's debug output,
    // which it gives only verbose.
    curl_easy_setopt(easy_, CURLOPT_VERBOSE, monitor_ != nullptr || raw_ ? 1L : 0L);
    // "-": listen on the address of the control connection's own end.
    curl_easy_setopt(easy_, CURLOPT_FTPPORT, passive_ ? nullptr : "-");

    NoteProgress();
    inRequest_ = true;
    std::lock_guard lock(multiMutex_);
    curl_multi_add_handle(multi_, easy_);
}

bool FtpTransport::Pump(const std::function<bool()>& stopWhen) {
    const auto stallLimit = std::chrono::seconds(settings_.stallTimeoutSeconds);
    int waitMs = 0;
    while (!over_) {
        int running = 0;
        const qint64 bytesBefore = dataBytes_;
        const CURLMcode code = curl_multi_perform(multi_, &running);
        const bool dataMoved = dataBytes_ != bytesBefore;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
                over_ = true;
                result_ = message->data.result;
            }
        }
        if (over_) {
            break;
        }
        if (code != CURLM_OK) {
            over_ = true;
            result_ = CURLE_FAILED_INIT;
        } else if (cancel_) {
            over_ = true;
            cancelled_ = true;
            result_ = CURLE_ABORTED_BY_CALLBACK;
        } else if (std::chrono::steady_clock::now() - lastProgress_ > stallLimit) {
            over_ = true;
            stalled_ = true;
            result_ = CURLE_OPERATION_TIMEDOUT;
        } else if (stopWhen && stopWhen()) {
            return false;
        } else {
            int events = 0;
            curl_multi_poll(multi_, nullptr, 0, dataMoved ? kPumpIntervalMs : waitMs, &events);
            waitMs = events > 0 ? 0 : std::clamp(waitMs * 2, kFirstWaitMs, kPumpIntervalMs);
        }
    }
    return true;
}

CURLcode FtpTransport::Finish() {
    if (!inRequest_) {
        return result_;
    }
    const bool endedEarly = !over_;
    if (endedEarly) {
        over_ = true;
        cancelled_ = cancel_;
        result_ = CURLE_ABORTED_BY_CALLBACK;
    }
    if (result_ == CURLE_ABORTED_BY_CALLBACK && cancel_) {
        cancelled_ = true;
    }
    // The socket of the connection libcurl keeps for the next request (none when the
    // request ended in a state that closed it); only readable while still added.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(easy_, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK) {
        socket = CURL_SOCKET_BAD;
    }
    {
        std::lock_guard lock(multiMutex_);
        curl_multi_remove_handle(multi_, easy_);
    }
    // A request removed before it ended leaves its connection closed.
    controlSocket_ = (endedEarly || stalled_ || cancelled_) ? CURL_SOCKET_BAD : socket;
    // A line end that libcurl's conversion swallowed whole never reached OnWrite.
    if (result_ == CURLE_OK && raw_ && !PassRaw()) {
        result_ = CURLE_WRITE_ERROR;
    }
    inRequest_ = false;
    sink_ = nullptr;
    source_ = nullptr;
    return result_;
}

CURLcode FtpTransport::Perform(const Request& request) {
    Start(request);
    Pump();
    return Finish();
}

void FtpTransport::Resume() {
    // The time the reader spent not reading is not the server's stall.
    NoteProgress();
    curl_easy_pause(easy_, CURLPAUSE_CONT);
}

void FtpTransport::Cancel() {
    cancel_ = true;
    std::lock_guard lock(multiMutex_);
    if (multi_ != nullptr) {
        curl_multi_wakeup(multi_);
    }
}

void FtpTransport::CloseConnections() {
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(multiMutex_);
        multi = multi_;
        multi_ = nullptr;
    }
    if (multi != nullptr) {
        // Closing sends QUIT and waits for the reply with the time-outs the multi handle
        // took from the easy handle when it was last added: hand it a short one first, so
        // a server that never answers cannot hold Close (or the next Login) for a minute.
        curl_easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT, kQuitReplySeconds);
        curl_multi_add_handle(multi, easy_);
        curl_multi_remove_handle(multi, easy_);
        curl_multi_cleanup(multi);
        curl_easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         static_cast<long>(settings_.stallTimeoutSeconds));
    }
    controlSocket_ = CURL_SOCKET_BAD;
}

bool FtpTransport::ControlConnectionLost() const {
    if (controlSocket_ == CURL_SOCKET_BAD) {
        return true;
    }
    // Between requests the server has nothing to say; anything readable is a 421 or the
    // end of the connection.
    pollfd fd{controlSocket_, POLLIN | POLLRDHUP, 0};
    return poll(&fd, 1, 0) != 0;
}

QString FtpTransport::EntryPath() const {
    char* path = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_FTP_ENTRY_PATH, &path) != CURLE_OK || path == nullptr) {
        return QString();
    }
    return DecodeHostName(path);
}

qint64 FtpTransport::ContentLength() const {
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
        return -1;
    }
    return length;
}

qint64 FtpTransport::FileTime() const {
    curl_off_t time = -1;
    if (curl_easy_getinfo(easy_, CURLINFO_FILETIME_T, &time) != CURLE_OK) {
        return -1;
    }
    return time;
}

qint64 FtpTransport::SizeInTransferReply() const {
    return transferReplySize_;
}

qint64 FtpTransport::AnnouncedSize() const {
    const qint64 inTransferReply = SizeInTransferReply();
    if (inTransferReply >= 0) {
        return inTransferReply;
    }
    qint64 fromSize = -1;
    for (const Reply& reply : replies_) {
        if (reply.code == 213 && reply.lines.size() == 1) {
            bool ok = false;
            const qint64 size = reply.lines.first().trimmed().toLongLong(&ok);
            if (ok && size >= 0) {
                fromSize = size;
            }
        }
    }
    return fromSize;
}

// libcurl logs in over TLS in a fixed order: AUTH TLS (234), USER and PASS up to the
// first positive reply, then PBSZ 0 and PROT P. So the second reply after the login's is
// PROT's.
bool FtpTransport::ProtectionRefused() const {
    const auto auth = std::find_if(replies_.begin(), replies_.end(),
                                   [](const Reply& reply) { return reply.code == 234; });
    if (auth == replies_.end()) {
        return false;
    }
    const auto login = std::find_if(auth + 1, replies_.end(),
                                    [](const Reply& reply) { return reply.code / 100 == 2; });
    if (replies_.end() - login < 3) {
        return false;
    }
    return (login + 2)->code / 100 != 2;
}

HostError DataProtectionRefusedError() {
    return HostError{CURLE_USE_SSL_FAILED,
                     QCoreApplication::translate(
                         "FtpTransport",
                         "The server accepted TLS for the login, which went out protected, but "
                         "refused it for file data (PROT P); nothing was transferred."),
                     HostErrorKind::Transport};
}

void FtpTransport::SetLocalError(int errnoValue, const QString& text) {
    localErrno_ = errnoValue;
    localErrorText_ = text;
}

QString FtpTransport::Scrub(QString text) const {
    if (!settings_.password.isEmpty()) {
        text.replace(QString::fromUtf8(settings_.password), QStringLiteral("********"));
    }
    return text;
}

HostError FtpTransport::ErrorFor(CURLcode code) const {
    HostError error;
    if (code == CURLE_OK) {
        return error;
    }
    if (cancelled_) {
        error.kind = HostErrorKind::Cancelled;
        error.code = CURLE_ABORTED_BY_CALLBACK;
        error.text = QCoreApplication::translate("FtpTransport", "The operation was cancelled.");
        return error;
    }
    if (stalled_) {
        error.kind = HostErrorKind::Stalled;
        error.code = CURLE_OPERATION_TIMEDOUT;
        error.text =
            QCoreApplication::translate(
                "FtpTransport", "The transfer made no progress for %1 seconds and was stopped.")
                .arg(settings_.stallTimeoutSeconds);
        return error;
    }
    if (abortError_.kind != HostErrorKind::None) {
        return abortError_;
    }
    if (localErrno_ != 0) {
        error.kind = HostErrorKind::LocalFile;
        error.code = localErrno_;
        error.text = localErrorText_;
        return error;
    }
    if (code == CURLE_USE_SSL_FAILED) {
        // The server's refusal of AUTH or PROT would read like a failed command; say what
        // it means. PROT comes after the login, which went out over TLS.
        return ProtectionRefused()
                   ? DataProtectionRefusedError()
                   : HostError{code,
                               QCoreApplication::translate(
                                   "FtpTransport",
                                   "The server does not offer TLS, which the server name "
                                   "(ftpes://) asks for; the login was not sent."),
                               HostErrorKind::Transport};
    }
    const Reply last = LastReply();
    if (last.code >= 400) {
        error.kind = HostErrorKind::ServerReply;
        error.code = last.code;
        error.text = Scrub(last.lines.join(QLatin1Char('\n')));
        return error;
    }
    error.kind = HostErrorKind::Transport;
    error.code = code;
    // libcurl's own words first; its detail (host, port, system error) after them.
    error.text = QString::fromUtf8(curl_easy_strerror(code));
    if (errorBuffer_[0] != '\0') {
        error.text += QStringLiteral(" (%1)").arg(QString::fromUtf8(errorBuffer_).trimmed());
    }
    // libcurl takes a proxy from the environment without a word; a stale variable would
    // otherwise make every login fail in words that name only the proxy's address.
    const EnvironmentProxy proxy = ProxyFromEnvironment(
        settings_.security == FtpSecurity::Implicit ? "ftps" : "ftp", settings_.host);
    if (!proxy.variable.isEmpty()) {
        error.text += QStringLiteral(
                          " The connection goes through the proxy %1, which the "
                          "environment variable %2 names.")
                          .arg(proxy.address.left(200), proxy.variable);
    }
    error.text = Scrub(error.text);
    return error;
}

size_t FtpTransport::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* transport = static_cast<FtpTransport*>(self);
    const size_t length = size * count;
    transport->NoteProgress();
    QByteArray line(data, static_cast<qsizetype>(length));
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    Reply& partial = transport->partialReply_;
    // "211-Features:" opens a reply that "211 End" closes; lines between belong to it.
    // libcurl also passes made-up header lines for informational requests, which match
    // neither and are dropped outside a reply.
    if (IsReplyLine(line) && (partial.code == 0 || line.left(3).toInt() == partial.code)) {
        partial.code = line.left(3).toInt();
        partial.lines.append(QString::fromUtf8(line.mid(4)));
        if (line[3] == ' ') {
            if ((partial.code == 150 || partial.code == 125) && transport->transferReplySize_ < 0) {
                transport->transferReplySize_ = ByteCountInReplyText(partial.lines.first());
            }
            transport->replies_.push_back(partial);
            // A download's size arrives in its SIZE reply or in the 150 that opens it.
            if (transport->fileTransfer_ &&
                (partial.code == 213 || partial.code == 150 || partial.code == 125) &&
                transport->fileSize_ < 0) {
                transport->fileSize_ = transport->AnnouncedSize();
            }
            partial = Reply{};
        }
    } else if (partial.code != 0) {
        partial.lines.append(QString::fromUtf8(line).trimmed());
    }
    return length;
}

size_t FtpTransport::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* transport = static_cast<FtpTransport*>(self);
    const size_t length = size * count;
    transport->NoteProgress();
    if (!transport->sink_) {
        return length;
    }
    if (transport->raw_) {
        // The same bytes as the debug output showed them, before the conversion.
        return transport->PassRaw() ? length : 0;
    }
    const size_t taken = transport->sink_(data, length);
    if (taken == length) {
        transport->dataBytes_ += static_cast<qint64>(length);
    }
    return taken;
}

// Hands the raw bytes read so far to the sink; false when it refused them.
bool FtpTransport::PassRaw() {
    if (rawPending_.isEmpty() || !sink_) {
        return true;
    }
    const QByteArray data = std::exchange(rawPending_, QByteArray());
    const auto length = static_cast<size_t>(data.size());
    if (sink_(data.constData(), length) != length) {
        return false;
    }
    dataBytes_ += data.size();
    return true;
}

size_t FtpTransport::OnRead(char* buffer, size_t size, size_t count, void* self) {
    auto* transport = static_cast<FtpTransport*>(self);
    transport->NoteProgress();
    if (!transport->source_) {
        return 0;
    }
    const size_t given = transport->source_(buffer, size * count);
    if (given != CURL_READFUNC_ABORT && given != CURL_READFUNC_PAUSE) {
        transport->dataBytes_ += static_cast<qint64>(given);
    }
    return given;
}

int FtpTransport::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // libcurl calls this at least once a second, also while it blocks inside a request
    // (waiting for the reply after a transfer), so a cancel is seen there too.
    auto* transport = static_cast<FtpTransport*>(self);
    if (transport->monitor_ != nullptr && transport->fileTransfer_ &&
        transport->dataBytes_ > transport->reportedBytes_) {
        transport->reportedBytes_ = transport->dataBytes_;
        transport->monitor_->TransferProgress(transport->dataBytes_, transport->fileSize_);
    }
    return transport->cancel_ ? 1 : 0;
}

int FtpTransport::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* transport = static_cast<FtpTransport*>(self);
    if (type == CURLINFO_DATA_IN && transport->raw_) {
        transport->rawPending_.append(data, static_cast<qsizetype>(size));
        return 0;
    }
    // File data and TLS records are most of the calls, one or two for every TLS record
    // of a transfer ("TLSv1.3 (IN), TLS header, ..."): drop them before any work.
    if (transport->monitor_ == nullptr ||
        (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)) {
        return 0;
    }
    if (type == CURLINFO_TEXT && size >= 4 &&
        (std::memcmp(data, "TLSv", 4) == 0 || std::memcmp(data, "SSLv", 4) == 0)) {
        return 0;
    }
    const QList<CurlLogLine> lines = CurlDebugLines(
        type, QByteArrayView(data, static_cast<qsizetype>(size)), transport->password_);
    for (const CurlLogLine& line : lines) {
        transport->monitor_->ConversationLine(line.kind, line.text);
    }
    return 0;
}
