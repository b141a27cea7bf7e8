/*
 * Carries out host file operations over SFTP through libssh: login, listing, stat, downloads and
 * uploads, a text reader, and single-path remove, mkdir and rename calls. The public methods hand
 * their work to Impl, which owns the SftpSession. Most operations go through Run, which stops on a
 * cancel, logs in when no live session exists, and holds an SftpOperation around the libssh calls.
 * When the session has closed under a transport failure, Run logs in once more and repeats the
 * attempt. Transfers add RunTransfer's retries with pauses on top of Run, and pace themselves to
 * the receive and send limits. While a text reader is open, every operation that checks a name is
 * refused.
 */
#include "core/sftp/SftpConnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimeZone>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "core/host/HostNames.h"
#include "core/host/LocalTransferFiles.h"
#include "core/host/NameChecks.h"
#include "core/progress/TransferPacer.h"
#include "core/sftp/SftpServerText.h"
#include "core/sftp/SftpSession.h"
#include "core/sftp/SftpTextReader.h"
#include "core/sftp/SftpTransfers.h"

namespace {

// As for FTP listings: at most this many links of one listing are asked where they lead.
constexpr size_t kMaxLinkProbes = 64;

// Waits, a slice at a time, while a transfer is ahead of its speed limit; the watchdog
// hears that the transfer lives, and a cancel ends the wait at once.
void KeepToLimit(SftpSession& session, const TransferPacer& pacer, qint64 done,
                 const QElapsedTimer& clock) {
    // The pacer is asked again after every slice, since elapsed time moves on. The loop ends when
    // no wait is left or a cancel arrives.
    for (qint64 wait = pacer.WaitMsecs(done, clock.elapsed());
         wait > 0 && !session.CancelRequested(); wait = pacer.WaitMsecs(done, clock.elapsed())) {
        // Slices of at most 50 ms keep the cancel check and the Progress call frequent, even
        // during a long wait.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(wait, 50)));
        session.Progress();
    }
}

// Enough reads in flight for a quarter of a second at the limit, at least one.
int ReadAheadDepth(qint64 bytesPerSecond) {
    // With no limit, the full number of requests stays in flight.
    if (bytesPerSecond <= 0) {
        return SftpTransfers::kRequestsInFlight;
    }
    // Example: a limit of 40 request sizes per second gives 40 / 4 = 10 reads in flight. A low
    // limit that divides to 0 is raised to 1, and a high one is capped at kRequestsInFlight.
    const qint64 depth = bytesPerSecond / 4 / SftpTransfers::kRequestBytes;
    return static_cast<int>(std::clamp<qint64>(depth, 1, SftpTransfers::kRequestsInFlight));
}

// A transport failure that a new session may get past: the session lost or reset (the
// session's own failure), or a connection refused, reset or timed out while it was made.
// A login or host key refused, and a server name that does not resolve, stay as they are.
bool IsTransientTransport(long code) {
    switch (code) {
        case SSH_FATAL:
        case ECONNREFUSED:
        case ECONNRESET:
        case ECONNABORTED:
        case ETIMEDOUT:
        case EHOSTUNREACH:
        case ENETUNREACH:
            return true;
        default:
            return false;
    }
}

// A refusal made here, before anything is sent. Its code SSH_REQUEST_DENIED is not among the
// transient codes, so it is never retried.
HostError Refusal(const QString& text) {
    return HostError{SSH_REQUEST_DENIED, text, HostErrorKind::Refused};
}

// A path as the server reads it; "" is the login folder.
QByteArray WirePath(const QString& path) {
    // An empty path becomes "." on the wire; any other path is encoded by EncodeHostName.
    return path.isEmpty() ? QByteArrayLiteral(".") : EncodeHostName(path);
}

// Frees libssh attributes when the holder leaves scope, so every early return in the lambdas below
// frees them. The pointer stays nullptr until a call fills it.
struct AttributesHolder {
    sftp_attributes attributes = nullptr;
    ~AttributesHolder() { sftp_attributes_free(attributes); }
};

}  // namespace

// Options for the current user: ~/.ssh for keys and the user's known_hosts, an own known_hosts
// path derived from the settings file path, and the agent socket taken from SSH_AUTH_SOCK (empty
// when it is unset).
SftpConnection::Options SftpConnection::Options::ForUser(const QString& settingsFilePath) {
    Options options;
    options.sshFolder = QDir::homePath() + QStringLiteral("/.ssh");
    options.ownKnownHostsFile = SshKnownHosts::OwnFile(settingsFilePath);
    options.agentSocket = QString::fromLocal8Bit(qgetenv("SSH_AUTH_SOCK"));
    return options;
}

// The connection's state behind the public class, shared by every operation: parsed endpoint,
// session, login state and folder, the open text reader if any, the monitor and the two speed
// limits.
struct SftpConnection::Impl {
    Impl(QString serverText, QString userName, QString password, Options options);

    static SftpSession::Settings SessionSettings(const SftpEndpoint& endpoint, const QString& user,
                                                 const QString& password, const Options& options);
    bool CheckName(const QString& path, HostError* error) const;
    bool StopIfCancelled(HostError* error) const;
    bool Login(HostError* error);
    bool EnsureSession(HostError* error);
    // Runs one operation; a session that the server had closed while idle is opened
    // again and the operation tried once more, as long as the first try failed on the
    // connection itself.
    // request is what the log shows as sent ("OPEN path (read)").
    bool Run(const QString& request, const std::function<bool(HostError*)>& attempt,
             HostError* error);
    void Say(LogLine::Kind kind, const QString& text) const;
    void Progress(qint64 done, qint64 total) const;
    void CloseReader();
    // Runs a transfer's attempt, and again after a failure that may pass (see Options).
    bool RunTransfer(const QString& request, const std::function<bool(HostError*)>& attempt,
                     HostError* error);
    bool Download(const QString& remotePath, const QString& localPath, HostResume* resume,
                  HostError* error);
    bool Upload(const QString& localPath, const QString& remotePath, bool continueTarget,
                QString* note, HostError* error);
    qint64 HostFileSize(const QByteArray& path);
    bool Simple(const QString& request, const QString& path, const QString& what,
                const std::function<int(sftp_session, const char*)>& call, HostError* error);
    void ResolveLinks(const QString& folder, HostListing* entries);
    QString HandshakeLine() const;

    QString serverText;
    SftpEndpoint endpoint;
    QString userName;
    Options options;
    SftpSession session;
    // True only after Login has resolved the login folder. Close and the start of each Login clear
    // it, and EnsureSession checks it together with the socket state.
    bool loggedIn = false;
    QString loginFolder;
    // Set by OpenTextFile and cleared by the reader's detach callback. While it is set, CheckName
    // refuses every named operation.
    SftpTextReader* openReader = nullptr;
    // Receives log lines and progress; may be null, and then Say and Progress do nothing.
    ConnectionMonitor* monitor = nullptr;
    qint64 receiveLimit = 0;  // bytes per second, 0 for none
    qint64 sendLimit = 0;
};

// Copies what the session needs out of the endpoint and options. User and password are passed as
// UTF-8, and the user's known_hosts path is built from sshFolder.
SftpSession::Settings SftpConnection::Impl::SessionSettings(const SftpEndpoint& endpoint,
                                                            const QString& user,
                                                            const QString& password,
                                                            const Options& options) {
    SftpSession::Settings settings;
    settings.host = endpoint.host;
    settings.port = endpoint.port;
    settings.credentials.user = user.toUtf8();
    settings.credentials.password = password.toUtf8();
    settings.credentials.keyFolder = options.sshFolder;
    settings.credentials.askPassphrase = options.askPassphrase;
    settings.agentSocket = options.agentSocket;
    settings.userKnownHostsFile = options.sshFolder + QStringLiteral("/known_hosts");
    settings.ownKnownHostsFile = options.ownKnownHostsFile;
    settings.connectTimeoutSeconds = options.connectTimeoutSeconds;
    settings.stallTimeoutSeconds = options.stallTimeoutSeconds;
    settings.trustHostKey = options.trustHostKey;
    return settings;
}

// Members are initialised in declaration order. So endpoint is parsed from the already moved-in
// serverText, and the session is built last from the finished endpoint, userName and options.
// Reordering the fields would hand moved-from values to the later ones.
SftpConnection::Impl::Impl(QString serverText_, QString userName_, QString password,
                           Options options_)
    : serverText(std::move(serverText_)),
      endpoint(ParseSftpServerText(serverText)),
      userName(std::move(userName_)),
      options(std::move(options_)),
      session(SessionSettings(endpoint, userName, password, options)) {}

bool SftpConnection::Impl::CheckName(const QString& path, HostError* error) const {
    if (HasLineBreakOrNul(path)) {
        Report(error, Refusal(QCoreApplication::translate(
                          "SftpConnection",
                          "The name contains a line break or NUL character and was not sent.")));
        return false;
    }
    // A text reader still attached to the session blocks every operation that checks a name, until
    // it detaches.
    if (openReader != nullptr) {
        Report(error, Refusal(QCoreApplication::translate(
                          "SftpConnection", "A host file is still open for reading.")));
        return false;
    }
    return true;
}

// Reports a Cancelled error and returns true when a cancel has been asked, so the caller stops
// before sending anything further.
bool SftpConnection::Impl::StopIfCancelled(HostError* error) const {
    if (!session.CancelRequested()) {
        return false;
    }
    Report(error,
           HostError{SSH_FATAL,
                     QCoreApplication::translate("SftpConnection", "The operation was cancelled."),
                     HostErrorKind::Cancelled});
    return true;
}

// Opens a session and learns the login folder. loggedIn is cleared first, so any failure below
// leaves the connection marked as not logged in.
bool SftpConnection::Impl::Login(HostError* error) {
    loggedIn = false;
    HostError failure;
    if (StopIfCancelled(error)) {
        return false;
    }
    if (!endpoint.valid) {
        // The server text is cut to 200 characters and its white space folded, so a long or
        // multi-line value cannot flood the message.
        Report(error, Refusal(QCoreApplication::translate(
                                  "SftpConnection",
                                  "\"%1\" is not a server Ostrel can connect to: use "
                                  "sftp://host or sftp://host:port.")
                                  .arg(serverText.left(200).simplified())));
        return false;
    }
    if (HasLineBreakOrNul(userName) || userName.isEmpty()) {
        Report(error,
               Refusal(QCoreApplication::translate("SftpConnection",
                                                   "An SFTP login needs a user name without line "
                                                   "breaks or NUL characters; nothing was sent.")));
        return false;
    }
    Say(LogLine::Kind::Info, QStringLiteral("Connecting to %1 port %2").arg(endpoint.host).arg(endpoint.port));
    // On failure, the session's text goes both to the log and to the caller.
    if (!session.Open(&failure)) {
        Say(LogLine::Kind::Info, failure.text);
        Report(error, failure);
        return false;
    }
    Say(LogLine::Kind::Info, HandshakeLine());
    // Held around the libssh call of this step, as Run does for each attempt.
    const SftpOperation operation(session);
    // Canonicalizing "." gives the server's absolute login folder, which CurrentDirectory later
    // returns.
    char* folder = sftp_canonicalize_path(session.Sftp(), ".");
    if (folder == nullptr) {
        Report(error, session.Failure(QCoreApplication::translate(
                          "SftpConnection", "The server named no login folder")));
        return false;
    }
    // The name is copied into a QString before libssh's string is freed.
    loginFolder = DecodeHostName(QByteArrayView(folder, static_cast<qsizetype>(std::strlen(folder))));
    ssh_string_free_char(folder);
    // A folder name with control characters is refused and the session closed. loggedIn stays
    // false, so the next operation logs in again.
    if (HasControlCharacter(loginFolder)) {
        session.Close();
        Report(error,
               HostError{SSH_REQUEST_DENIED,
                         QCoreApplication::translate("SftpConnection",
                                                     "The server named a login folder with control "
                                                     "characters; the connection was closed."),
                         HostErrorKind::Refused});
        return false;
    }
    loggedIn = true;
    return true;
}

bool SftpConnection::Impl::EnsureSession(HostError* error) {
    // The session is reused only when all three hold: a finished login, an open session, and a
    // libssh socket still connected. A server that dropped an idle connection fails the last test,
    // and a new login follows.
    if (loggedIn && session.IsOpen() && ssh_is_connected(session.Ssh()) != 0) {
        return true;
    }
    return Login(error);
}

void SftpConnection::Impl::Say(LogLine::Kind kind, const QString& text) const {
    if (monitor != nullptr) {
        monitor->ConversationLine(kind, text);
    }
}

void SftpConnection::Impl::Progress(qint64 done, qint64 total) const {
    if (monitor != nullptr) {
        monitor->TransferProgress(done, total);
    }
}

// One line for the whole SSH handshake and login, as the log shows a TLS handshake.
QString SftpConnection::Impl::HandshakeLine() const {
    ssh_session ssh = session.Ssh();
    // Each libssh string may be null (shown as "?"). Each is cut to 100 characters with white
    // space folded, so a server banner cannot spread over several log lines.
    const auto text = [](const char* value) {
        return value != nullptr ? QString::fromUtf8(value).left(100).simplified() : QStringLiteral("?");
    };
    // The first arg call fills %1 to %4. The second fills %5 with the SFTP version, or 0 when no
    // SFTP channel exists.
    return QStringLiteral("SSH: %1, %2, %3; logged in as %4; SFTP version %5")
        .arg(text(ssh_get_serverbanner(ssh)), text(ssh_get_kex_algo(ssh)),
             text(ssh_get_cipher_out(ssh)), userName.left(100))
        .arg(session.Sftp() != nullptr ? sftp_server_version(session.Sftp()) : 0);
}

bool SftpConnection::Impl::Run(const QString& request,
                               const std::function<bool(HostError*)>& attempt, HostError* error) {
    // A cancel or a failed login ends the call before anything is logged as sent.
    if (StopIfCancelled(error) || !EnsureSession(error)) {
        return false;
    }
    Say(LogLine::Kind::Sent, request);
    HostError failure;
    bool ok = false;
    {
        const SftpOperation operation(session);
        // The session's SFTP error number is set to SSH_FX_OK before the attempt, so no value from
        // an earlier call is left in it.
        sftp_session(session.Sftp())->errnum = SSH_FX_OK;
        ok = attempt(&failure);
    }
    // A second try is made only when the failure was of the transport kind, the session is no
    // longer open and no cancel is pending. A server error on a live session is reported as it is.
    if (!ok && failure.kind == HostErrorKind::Transport && !session.IsOpen() &&
        !session.CancelRequested()) {
        // A failed new login goes straight to the caller; nothing is logged as received.
        if (!Login(error)) {
            return false;
        }
        // The same attempt runs once more on the new session; a second failure is final here.
        const SftpOperation operation(session);
        ok = attempt(&failure);
    }
    // The log shows OK, or the failure text of the last try.
    Say(LogLine::Kind::Received, ok ? QStringLiteral("OK") : failure.text);
    if (!ok) {
        Report(error, failure);
    }
    return ok;
}

// After the detach, CheckName no longer refuses operations.
void SftpConnection::Impl::CloseReader() {
    if (openReader != nullptr) {
        openReader->Detach();  // clears openReader through its callback
    }
}

// Runs one libssh call that takes a single path and returns SSH_OK on success. what is the message
// pattern; its %1 gets the first 200 characters of path.
bool SftpConnection::Impl::Simple(const QString& request, const QString& path,
                                  const QString& what,
                                  const std::function<int(sftp_session, const char*)>& call,
                                  HostError* error) {
    if (!CheckName(path, error)) {
        return false;
    }
    const QByteArray wire = WirePath(path);
    return Run(
        request,
        [&](HostError* failure) {
            // The path is checked and encoded once, outside Run, so Run's second try after a new
            // login sends the same bytes.
            if (call(session.Sftp(), wire.constData()) != SSH_OK) {
                *failure = session.Failure(what.arg(path.left(200)));
                return false;
            }
            return true;
        },
        error);
}

// A link's entry says nothing of its target, yet a user expects to open a link to a
// folder like a folder: STAT follows it. A link whose target is missing counts as a
// folder, as in FTP listings, which only yields an empty listing.
void SftpConnection::Impl::ResolveLinks(const QString& folder, HostListing* entries) {
    // The folder gets exactly one trailing slash. An empty folder gives no prefix, so probe paths
    // stay relative to the login folder.
    QString prefix = folder;
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/'))) {
        prefix += QLatin1Char('/');
    }
    size_t probes = 0;
    for (HostEntry& entry : *entries) {
        // Only links are probed, at most kMaxLinkProbes per listing, and probing stops once the
        // session has closed. Any other entry is left as listed.
        if (!entry.isLink || probes >= kMaxLinkProbes || !session.IsOpen()) {
            continue;
        }
        ++probes;
        const QByteArray path = EncodeHostName(prefix + entry.name);
        AttributesHolder target;
        target.attributes = sftp_stat(session.Sftp(), path.constData());
        // Tells the session the connection lives between probes, as KeepToLimit does during paced
        // waits.
        session.Progress();
        if (target.attributes == nullptr) {
            // The failed STAT's error number is cleared so it is not left for later calls; the
            // link then counts as a folder.
            sftp_session(session.Sftp())->errnum = SSH_FX_OK;
            entry.isDirectory = true;
        } else {
            entry.isDirectory = target.attributes->type == SSH_FILEXFER_TYPE_DIRECTORY;
        }
    }
}

SftpConnection::SftpConnection(QString serverText, QString userName, QString password,
                               Options options)
    : impl_(std::make_unique<Impl>(std::move(serverText), std::move(userName), std::move(password),
                                   std::move(options))) {}

// A reader still open is detached before impl_ and its session are destroyed, so its callback
// never runs on a freed Impl.
SftpConnection::~SftpConnection() {
    impl_->CloseReader();
}

// A public login always starts over: any reader is detached and the old session closed, even one
// that still works.
bool SftpConnection::Login(HostError* error) {
    impl_->CloseReader();
    impl_->session.Close();
    return impl_->Login(error);
}

bool SftpConnection::IsLoggedIn() const {
    return impl_->loggedIn;
}

// SFTP always runs inside SSH, so the answer is fixed.
bool SftpConnection::IsProtected() const {
    return true;
}

// The folder learned at the last successful login; empty before the first one.
QString SftpConnection::CurrentDirectory() const {
    return impl_->loginFolder;
}

bool SftpConnection::GetFile(const QString& remotePath, const QString& localPath,
                             HostError* error) {
    // Without a resume record, the local file is opened fresh.
    return impl_->Download(remotePath, localPath, nullptr, error);
}

bool SftpConnection::ResumeGetFile(const QString& remotePath, const QString& localPath,
                                   HostResume* resume, HostError* error) {
    return impl_->Download(remotePath, localPath, resume, error);
}

bool SftpConnection::PutFile(const QString& localPath, const QString& remotePath,
                             HostError* error) {
    // false: the host file is written from the start.
    return impl_->Upload(localPath, remotePath, false, nullptr, error);
}

bool SftpConnection::ResumePutFile(const QString& localPath, const QString& remotePath,
                                   QString* note, HostError* error) {
    // true: goes on from where the host file ends, when it is a cut copy of the source.
    return impl_->Upload(localPath, remotePath, true, note, error);
}

// Runs a transfer, and runs it again after a failure that may pass, up to the retries of
// the options, after a growing pause; each attempt learns for itself where the copy stands.
bool SftpConnection::Impl::RunTransfer(const QString& request,
                                       const std::function<bool(HostError*)>& attempt,
                                       HostError* error) {
    HostError failure;
    const bool ok = TransferRetry::RunWithRetries(
        options.transferRetries, options.retryPauseBase,
        [this] { return session.CancelRequested(); }, IsTransientTransport,
        [&](int retry, HostError* failed) {
            if (retry > 0) {
                Say(LogLine::Kind::Info,
                    QCoreApplication::translate("SftpConnection", "Trying again (%1 of %2)")
                        .arg(retry)
                        .arg(options.transferRetries));
            }
            return Run(request, attempt, failed);
        },
        &failure);
    if (!ok && !StopIfCancelled(error)) {
        Report(error, failure);
    }
    return ok;
}

bool SftpConnection::Impl::Download(const QString& remotePath, const QString& localPath,
                                    HostResume* resume, HostError* error) {
    if (!CheckName(remotePath, error)) {
        return false;
    }
    // The receiver decrypts, which is what limits it: the writes stay on this thread.
    LocalDownloadFile file(localPath, LocalDownloadFile::Writes::Inline);
    // A resume takes the partial file's path out of the record and leaves the record's path empty.
    // A later failure then stores the newly kept partial path there.
    const bool opened =
        resume == nullptr
            ? file.Open(error)
            : file.OpenForResume(std::exchange(resume->partialPath, QString()),
                                 resume->fromTarget, error);
    if (!opened) {
        return false;
    }
    const QByteArray path = WirePath(remotePath);
    const QString shown = remotePath.left(200);
    // The limit is copied once, so a SetSpeedLimits call made during this download applies from
    // the next transfer.
    const qint64 limit = receiveLimit;
    const auto attempt = [&](HostError* failure) {
        // Each attempt opens the host file again, since a retry may run on a new session.
        sftp_file remote = sftp_open(session.Sftp(), path.constData(), O_RDONLY, 0);
        if (remote == nullptr) {
            *failure = session.Failure(
                QCoreApplication::translate("SftpConnection", "Cannot open %1").arg(shown));
            return false;
        }
        AttributesHolder attributes;
        attributes.attributes = sftp_fstat(remote);
        // A failed fstat or a folder ends the attempt. The folder case is a ServerReply error,
        // which Run does not repeat after a new login.
        if (attributes.attributes == nullptr ||
            attributes.attributes->type == SSH_FILEXFER_TYPE_DIRECTORY) {
            *failure = attributes.attributes == nullptr
                           ? session.Failure(
                                 QCoreApplication::translate("SftpConnection", "Cannot read %1")
                                     .arg(shown))
                           : HostError{SSH_FX_FAILURE,
                                       QCoreApplication::translate("SftpConnection",
                                                                   "%1 is a folder.")
                                           .arg(shown),
                                       HostErrorKind::ServerReply};
            if (session.IsOpen()) {
                sftp_close(remote);
            }
            return false;
        }
        // -1 when the server sent no size; then no short-read check is made and progress has no
        // total.
        const qint64 announced = (attributes.attributes->flags & SSH_FILEXFER_ATTR_SIZE) != 0
                                     ? static_cast<qint64>(attributes.attributes->size)
                                     : -1;
        // Every attempt, the first one of a resume and every retry, reads on from the
        // bytes the local file holds; more of them than the host file has are not a part
        // of it.
        qint64 from = file.Written();
        // Example: 5000 bytes kept locally against a 3000-byte host file. The local file is
        // rewound and the download starts at 0, with a note when this is a resume.
        if (from > 0 && announced >= 0 && from > announced) {
            if (!file.Rewind()) {
                *failure = LocalFileError(file.ErrorCode(), localPath);
                sftp_close(remote);
                return false;
            }
            from = 0;
            if (resume != nullptr) {
                resume->note = QCoreApplication::translate(
                    "SftpConnection",
                    "The host file is not larger than what had arrived; it was fetched from "
                    "the start.");
            }
        }
        qint64 received = 0;
        qint64 written = 0;
        // The pacer and clock start again for each attempt, so the rate counts only this attempt's
        // bytes.
        const TransferPacer pacer(limit);
        QElapsedTimer clock;
        clock.start();
        // Progress counts this attempt's bytes of what it has to move, from 0, as every
        // transfer that starts again does.
        const qint64 toMove = announced >= 0 ? announced - from : -1;
        Progress(0, toMove);
        // Reads start at offset from, with ReadAheadDepth(limit) requests in flight. Each block is
        // written locally, reported, and followed by a paced wait. received ends as this attempt's
        // byte count, and a false return carries the local write failure.
        const bool moved = SftpTransfers::Download(
            session, remote, announced,
            [&](const char* data, size_t size) {
                if (!file.Write(data, size)) {
                    *failure = LocalFileError(file.ErrorCode(), localPath);
                    return false;
                }
                written += static_cast<qint64>(size);
                Progress(written, toMove);
                KeepToLimit(session, pacer, written, clock);
                return true;
            },
            &received, failure, ReadAheadDepth(limit), from);
        if (session.IsOpen()) {
            sftp_close(remote);
        }
        // A transfer that ended early without an error becomes a Transport failure. Example: 10000
        // announced, from 4000, received 5000 gives 9000 < 10000, so the attempt fails.
        if (moved && announced >= 0 && from + received < announced) {
            *failure = HostError{
                SSH_FX_EOF,
                QCoreApplication::translate("SftpConnection",
                                            "%1 had %2 bytes when the download began but "
                                            "ended after %3; the download was not kept.")
                    .arg(shown)
                    .arg(announced)
                    .arg(from + received),
                HostErrorKind::Transport};
            return false;
        }
        return moved;
    };
    // All attempts share one local file, so a retry reads on from whatever earlier attempts wrote.
    if (!RunTransfer(QStringLiteral("OPEN %1 (read)").arg(remotePath), attempt, error)) {
        // A cut download leaves what arrived for the next resume to go on from.
        if (resume != nullptr) {
            resume->partialPath = file.KeepPartial();
        } else {
            file.Discard();
        }
        return false;
    }
    // Only a complete transfer reaches Commit, which can still fail on the local side.
    return file.Commit(error);
}

// The size of a host file, -1 when it is not there or the server does not tell. Within an
// operation, on an open session.
qint64 SftpConnection::Impl::HostFileSize(const QByteArray& path) {
    AttributesHolder attributes;
    attributes.attributes = sftp_stat(session.Sftp(), path.constData());
    if (attributes.attributes == nullptr) {
        if (session.IsOpen()) {
            // The error number is cleared only while the session is open; a missing file is an
            // answer here, not a failure.
            sftp_session(session.Sftp())->errnum = SSH_FX_OK;
        }
        return -1;
    }
    return (attributes.attributes->flags & SSH_FILEXFER_ATTR_SIZE) != 0
               ? static_cast<qint64>(attributes.attributes->size)
               : -1;
}

bool SftpConnection::Impl::Upload(const QString& localPath, const QString& remotePath,
                                  bool continueTarget, QString* note, HostError* error) {
    if (!CheckName(remotePath, error)) {
        return false;
    }
    LocalUploadFile file(localPath);
    if (!file.Open(error)) {
        return false;
    }
    const QByteArray path = WirePath(remotePath);
    const QString shown = remotePath.left(200);
    const qint64 limit = sendLimit;
    // The source size is taken once, before any attempt, and is also the target of the final size
    // check.
    const qint64 total = file.Size();
    // Where the host file ends, when the upload goes on from there (a resume, and every
    // retry): a host file larger than the source is not a cut copy of it and is replaced.
    bool goOn = continueTarget;
    bool continued = false;
    const auto attempt = [&](HostError* failure) {
        qint64 offset = 0;
        // Example: a 10000-byte source against a 4000-byte host file sends from 4000. A 12000-byte
        // host file sends everything, with the note. An empty or missing host file sends from 0
        // without a note.
        if (goOn) {
            const qint64 hostSize = HostFileSize(path);
            if (hostSize > 0 && hostSize <= total) {
                offset = hostSize;
                continued = true;
            } else if (hostSize > total && note != nullptr) {
                *note = QCoreApplication::translate(
                    "SftpConnection",
                    "The host file is larger than the local one; the file was sent from the "
                    "start.");
            }
        }
        goOn = true;  // a retry goes on from what the server kept
        // The local read position follows the offset, so local and host bytes line up.
        if (!file.SeekTo(offset)) {
            *failure = LocalFileError(file.ErrorCode(), localPath);
            return false;
        }
        // Without an offset the host file is truncated; with one it is kept and written on from
        // the offset. A new file is created with mode 0644.
        sftp_file remote = sftp_open(session.Sftp(), path.constData(),
                                     O_WRONLY | O_CREAT | (offset > 0 ? 0 : O_TRUNC), 0644);
        if (remote == nullptr) {
            *failure = session.Failure(
                QCoreApplication::translate("SftpConnection", "Cannot write %1").arg(shown));
            return false;
        }
        qint64 sent = 0;
        const TransferPacer pacer(limit);
        QElapsedTimer clock;
        clock.start();
        Progress(0, total - offset);
        const bool moved = SftpTransfers::Upload(
            session, remote,
            [&](char* buffer, size_t size) {
                // Pacing happens before each read, so a block is only taken when the rate allows
                // it.
                KeepToLimit(session, pacer, sent, clock);
                const qint64 count = file.Read(buffer, size);
                // A negative count hands the local failure back to SftpTransfers, with the error
                // already filled in.
                if (count < 0) {
                    *failure = LocalFileError(file.ErrorCode(), localPath);
                    return count;
                }
                sent += count;
                Progress(sent, total - offset);
                return count;
            },
            failure, offset);
        // With the session gone, the failure set during the transfer stands and the host file is
        // not closed.
        if (!session.IsOpen()) {
            return false;
        }
        // The server may report a failed write only when the file is closed.
        if (sftp_close(remote) != SSH_OK && moved) {
            *failure = session.Failure(
                QCoreApplication::translate("SftpConnection", "Cannot finish %1").arg(shown));
            return false;
        }
        return moved;
    };
    if (!RunTransfer(QStringLiteral("OPEN %1 (write)").arg(remotePath), attempt, error)) {
        return false;
    }
    if (continued) {
        // Pieces sent at different times make the file: its size must come out right.
        qint64 hostSize = -1;
        // The session may need a new login here, since the last retry may have ended on a closed
        // one. Without a session the size stays -1 and the check below fails.
        if (EnsureSession(nullptr)) {
            const SftpOperation operation(session);
            hostSize = HostFileSize(path);
        }
        // Example: a 10000-byte source whose host file shows 9996 bytes fails with a ServerReply
        // error, even though every attempt reported success.
        if (hostSize != total) {
            Report(error,
                   HostError{SSH_FX_FAILURE,
                             QCoreApplication::translate("SftpConnection",
                                                         "The host file %1 has %2 bytes after the "
                                                         "upload, the local file %3.")
                                 .arg(shown)
                                 .arg(hostSize)
                                 .arg(total),
                             HostErrorKind::ServerReply});
            return false;
        }
    }
    return true;
}

// Opens a host file for reading through an SftpTextReader. Until that reader detaches, operations
// that check a name are refused.
std::unique_ptr<HostTextReader> SftpConnection::OpenTextFile(const QString& remotePath,
                                                             HostError* error) {
    if (!impl_->CheckName(remotePath, error)) {
        return nullptr;
    }
    SftpSession& session = impl_->session;
    const QByteArray path = WirePath(remotePath);
    std::unique_ptr<SftpTextReader> reader;
    // The detach callback captures the Impl pointer. The destructor detaches any reader before
    // Impl is destroyed, so the callback never sees a freed Impl.
    Impl* impl = impl_.get();
    const bool ok = impl_->Run(
        QStringLiteral("OPEN %1 (read)").arg(remotePath),
        [&](HostError* failure) {
            sftp_file remote = sftp_open(session.Sftp(), path.constData(), O_RDONLY, 0);
            if (remote == nullptr) {
                *failure =
                    session.Failure(QCoreApplication::translate("SftpConnection", "Cannot open %1")
                                        .arg(remotePath.left(200)));
                return false;
            }
            AttributesHolder attributes;
            attributes.attributes = sftp_fstat(remote);
            // -1 when fstat failed or sent no size; unlike a download, a failed fstat does not
            // stop the open.
            const qint64 length =
                attributes.attributes != nullptr &&
                        (attributes.attributes->flags & SSH_FILEXFER_ATTR_SIZE) != 0
                    ? static_cast<qint64>(attributes.attributes->size)
                    : -1;
            reader = std::make_unique<SftpTextReader>(session, remote, length,
                                                      [impl] { impl->openReader = nullptr; });
            return true;
        },
        error);
    if (!ok) {
        return nullptr;
    }
    // openReader is set only after Run succeeded, so a failed open leaves other operations free.
    impl_->openReader = reader.get();
    return reader;
}

bool SftpConnection::FileInfo(const QString& remotePath, HostFileInfo* info, HostError* error) {
    if (!impl_->CheckName(remotePath, error)) {
        return false;
    }
    *info = HostFileInfo{};
    SftpSession& session = impl_->session;
    const QByteArray path = WirePath(remotePath);
    return impl_->Run(
        QStringLiteral("STAT %1").arg(remotePath),
        [&](HostError* failure) {
            AttributesHolder attributes;
            attributes.attributes = sftp_stat(session.Sftp(), path.constData());
            // A folder or a failed stat is a failure: this method answers for files only.
            if (attributes.attributes == nullptr ||
                attributes.attributes->type == SSH_FILEXFER_TYPE_DIRECTORY) {
                *failure =
                    attributes.attributes == nullptr
                        ? session.Failure(
                              QStringLiteral("Cannot read %1").arg(remotePath.left(200)))
                        : HostError{SSH_FX_FAILURE,
                                    QStringLiteral("%1 is a folder.").arg(remotePath.left(200)),
                                    HostErrorKind::ServerReply};
                return false;
            }
            const sftp_attributes facts = attributes.attributes;
            if ((facts->flags & SSH_FILEXFER_ATTR_SIZE) != 0) {
                info->size = static_cast<qint64>(facts->size);
            }
            if ((facts->flags & SSH_FILEXFER_ATTR_ACMODTIME) != 0) {
                info->modified = QDateTime::fromSecsSinceEpoch(facts->mtime, QTimeZone::utc());
            }
            // The answer counts only when it gave a size or a modification time.
            return info->size >= 0 || info->modified.isValid();
        },
        error);
}

bool SftpConnection::Remove(const QString& remotePath, HostError* error) {
    return impl_->Simple(QStringLiteral("REMOVE ") + remotePath, remotePath,
                         QCoreApplication::translate("SftpConnection", "Cannot delete %1"),
                         sftp_unlink, error);
}

bool SftpConnection::RemoveDirectory(const QString& remotePath, HostError* error) {
    return impl_->Simple(
        QStringLiteral("RMDIR ") + remotePath, remotePath,
        QCoreApplication::translate("SftpConnection", "Cannot remove the folder %1"), sftp_rmdir,
        error);
}

bool SftpConnection::CreateDirectory(const QString& remotePath, HostError* error) {
    return impl_->Simple(
        QStringLiteral("MKDIR ") + remotePath, remotePath,
        QCoreApplication::translate("SftpConnection", "Cannot create the folder %1"),
        [](sftp_session sftp, const char* path) { return sftp_mkdir(sftp, path, 0755); }, error);
}

// Both names are checked: Simple checks the source, and this checks the target.
bool SftpConnection::Rename(const QString& fromPath, const QString& toPath, HostError* error) {
    if (!impl_->CheckName(toPath, error)) {
        return false;
    }
    // Encoded once and captured by reference; it lives until Simple has returned.
    const QByteArray target = WirePath(toPath);
    return impl_->Simple(
        QStringLiteral("RENAME %1 %2").arg(fromPath, toPath), fromPath,
        QCoreApplication::translate("SftpConnection", "Cannot rename %1"),
        [&](sftp_session sftp, const char* path) {
            return sftp_rename(sftp, path, target.constData());
        },
        error);
}

bool SftpConnection::List(const QString& remotePath, HostListing* entries, HostError* error) {
    if (!impl_->CheckName(remotePath, error)) {
        return false;
    }
    QString folder = remotePath;
    if (folder.endsWith(QLatin1Char('*'))) {
        folder.chop(1);  // "dir/*": the pattern the finder was given
    }
    SftpSession& session = impl_->session;
    const Options& options = impl_->options;
    const QByteArray path = WirePath(folder);
    // In messages, the folder is quoted and cut to 200 characters, or named as the login folder.
    const QString shown = folder.isEmpty()
                              ? QCoreApplication::translate("SftpConnection", "the login folder")
                              : QLatin1Char('"') + folder.left(200) + QLatin1Char('"');
    HostListing listing;
    const bool ok = impl_->Run(
        QStringLiteral("OPENDIR ") + (folder.isEmpty() ? QStringLiteral(".") : folder),
        [&](HostError* failure) {
            // Cleared at the start of each try, so a retry after a new login keeps no entries from
            // the failed one.
            listing.clear();
            sftp_dir dir = sftp_opendir(session.Sftp(), path.constData());
            if (dir == nullptr) {
                *failure = session.Failure(
                    QCoreApplication::translate("SftpConnection", "Cannot list %1").arg(shown));
                return false;
            }
            qint64 count = 0;
            qint64 bytes = 0;
            bool bounded = true;
            for (;;) {
                AttributesHolder entry;
                entry.attributes = sftp_readdir(session.Sftp(), dir);
                if (entry.attributes == nullptr) {
                    break;
                }
                session.Progress();
                const char* name = entry.attributes->name != nullptr ? entry.attributes->name : "";
                const qsizetype nameLength = static_cast<qsizetype>(std::strlen(name));
                ++count;
                // The byte count covers the short and long names the server sent, skipped entries
                // included, so the limit bounds what arrives rather than what is kept.
                bytes += nameLength + (entry.attributes->longname != nullptr
                                           ? static_cast<qint64>(std::strlen(entry.attributes->longname))
                                           : 0);
                // Example: with an entry limit of 1000, the 1001st entry stops the read and the
                // listing fails.
                if (count > options.listingEntryLimit || bytes > options.listingByteLimit) {
                    bounded = false;
                    break;
                }
                HostEntry item;
                item.name = DecodeHostName(QByteArrayView(name, nameLength));
                // ".", "..", names with "/" or control characters never reach the tree.
                if (!IsUsableEntryName(item.name)) {
                    continue;
                }
                if ((entry.attributes->flags & SSH_FILEXFER_ATTR_ACMODTIME) != 0) {
                    item.modified = QDateTime::fromSecsSinceEpoch(
                        static_cast<qint64>(entry.attributes->mtime), Qt::UTC);
                }
                // A size is kept only for a regular file that came with one; a link's kind is
                // settled later by ResolveLinks.
                switch (entry.attributes->type) {
                    case SSH_FILEXFER_TYPE_DIRECTORY:
                        item.isDirectory = true;
                        break;
                    case SSH_FILEXFER_TYPE_SYMLINK:
                        item.isLink = true;
                        break;
                    default:
                        if ((entry.attributes->flags & SSH_FILEXFER_ATTR_SIZE) != 0 &&
                            entry.attributes->type == SSH_FILEXFER_TYPE_REGULAR) {
                            item.size = static_cast<qint64>(entry.attributes->size);
                        }
                        break;
                }
                listing.push_back(std::move(item));
            }
            // A listing is complete only when it stayed within bounds and the server signalled the
            // end of the folder. A null from readdir for any other reason is a failure.
            const bool complete = bounded && sftp_dir_eof(dir) != 0;
            // The two limits give different messages; the byte limit is shown in whole MiB.
            if (!bounded) {
                *failure =
                    HostError{SSH_FX_FAILURE,
                              count > options.listingEntryLimit
                                  ? QCoreApplication::translate(
                                        "SftpConnection",
                                        "The listing of %1 has more than %2 entries; it was "
                                        "stopped.")
                                        .arg(shown)
                                        .arg(options.listingEntryLimit)
                                  : QCoreApplication::translate(
                                        "SftpConnection",
                                        "The listing of %1 is larger than %2 MiB; it was stopped.")
                                        .arg(shown)
                                        .arg(options.listingByteLimit / (1024 * 1024)),
                              HostErrorKind::Transport};
            } else if (!complete) {
                *failure = session.Failure(
                    QCoreApplication::translate("SftpConnection", "Cannot list %1").arg(shown));
            }
            if (session.IsOpen()) {
                sftp_closedir(dir);
            }
            // Links are probed only for a complete listing, after the folder handle has been
            // closed.
            if (complete) {
                impl_->ResolveLinks(folder, &listing);
            }
            return complete;
        },
        error);
    if (!ok) {
        return false;
    }
    // A null entries pointer only checks that the folder can be listed.
    if (entries != nullptr) {
        *entries = std::move(listing);
    }
    return true;
}

void SftpConnection::SetMonitor(ConnectionMonitor* monitor) {
    impl_->monitor = monitor;
}

// New limits apply to transfers that start afterwards, since each transfer copies its limit once
// at the start.
void SftpConnection::SetSpeedLimits(qint64 receiveBytesPerSecond, qint64 sendBytesPerSecond) {
    impl_->receiveLimit = receiveBytesPerSecond;
    impl_->sendLimit = sendBytesPerSecond;
}

// Sets the session's cancel request, which running loops and every Run check. ClearCancel must
// come before new work, or each Run stops at once.
void SftpConnection::Cancel() {
    impl_->session.Cancel();
}

void SftpConnection::ClearCancel() {
    impl_->session.ClearCancel();
}

// Closes everything and marks the connection logged out, so the next operation logs in again
// through EnsureSession.
void SftpConnection::Close() {
    impl_->CloseReader();
    impl_->session.Close();
    impl_->loggedIn = false;
}
