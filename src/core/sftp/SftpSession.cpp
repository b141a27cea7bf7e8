/*
 * Runs one libssh session with one SFTP channel. Open makes the TCP socket itself, hands it to
 * libssh, checks the host key, logs in and starts the SFTP subsystem. A watchdog thread, started
 * by the first BeginOperation, shuts the socket down when a busy operation sees no progress for
 * the stall time, and Cancel does the same at once. Failure turns whichever applies (cancel,
 * stall, SFTP status or session error) into a HostError, and it closes the session in every case
 * except a plain SFTP status reply. socketMutex_ guards socket_ between the worker and the threads
 * that shut it down.
 */
#include "core/sftp/SftpSession.h"

#include <QCoreApplication>
#include <QFile>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// libssh's own number for a session failure, when it has none to give.
constexpr long kSessionFailure = SSH_FATAL;
// How often a connect in progress looks at the cancel.
constexpr int kConnectSliceMs = 100;

// The SFTP status codes of protocol version 3, as a reply names them.
QString StatusText(int status) {
    // Any code not listed here falls back to the generic refusal text.
    switch (status) {
        case SSH_FX_EOF:
            return QCoreApplication::translate("SftpSession", "End of file.");
        case SSH_FX_NO_SUCH_FILE:
            return QCoreApplication::translate("SftpSession", "No such file or directory.");
        case SSH_FX_PERMISSION_DENIED:
            return QCoreApplication::translate("SftpSession", "Permission denied.");
        case SSH_FX_FAILURE:
            return QCoreApplication::translate("SftpSession", "The server could not do it.");
        case SSH_FX_BAD_MESSAGE:
            return QCoreApplication::translate("SftpSession",
                                               "The server did not understand the request.");
        case SSH_FX_OP_UNSUPPORTED:
            return QCoreApplication::translate("SftpSession",
                                               "The server does not support this operation.");
        case SSH_FX_FILE_ALREADY_EXISTS:
            return QCoreApplication::translate("SftpSession", "The file already exists.");
        case SSH_FX_WRITE_PROTECT:
            return QCoreApplication::translate("SftpSession",
                                               "The server's disk is write-protected.");
        default:
            return QCoreApplication::translate("SftpSession", "The server refused it.");
    }
}

}  // namespace

SftpSession::SftpSession(Settings settings) : settings_(std::move(settings)) {}

// Close runs first, so socket_ is -1 and the watchdog has nothing left to shut down. The stop flag
// is set under the lock and then notified, which wakes the watchdog before its 500 ms wait runs
// out. The join must finish before the members go away, because the thread uses this object.
SftpSession::~SftpSession() {
    Close();
    {
        const std::lock_guard lock(watchMutex_);
        watchStop_ = true;
    }
    watchWake_.notify_all();
    if (watchdog_.joinable()) {
        watchdog_.join();
    }
}

// A steady clock is used, so changes to the wall clock neither cause nor hide a stall.
long long SftpSession::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The stall state is reset before busy_ is set, so the watchdog never judges a new operation by
// the previous one's time. The thread is started only once per session object and runs until the
// destructor.
void SftpSession::BeginOperation() {
    stalled_ = false;
    lastProgress_ = Now();
    busy_ = true;
    if (!watchdog_.joinable()) {
        watchdog_ = std::thread([this] { Watch(); });
    }
}

// Wakes twice a second while the session lives; ends a busy operation whose last reply is
// older than the stall time.
void SftpSession::Watch() {
    std::unique_lock lock(watchMutex_);
    while (!watchStop_) {
        // The wait returns on notify or after 500 ms. With a stall time of 60 s the limit is 60000
        // ms, so a stall is caught between 60 and about 60.5 s after the last progress.
        watchWake_.wait_for(lock, std::chrono::milliseconds(500));
        const long long limit = static_cast<long long>(settings_.stallTimeoutSeconds) * 1000;
        // The stalled_ test keeps one stalled operation from shutting the socket down again every
        // half second.
        if (busy_ && !stalled_ && Now() - lastProgress_ > limit) {
            stalled_ = true;
            ShutDownSocket();
        }
    }
}

// This uses shutdown rather than close, because the descriptor stays libssh's to close; shutdown
// makes its blocking reads and writes return at once.
void SftpSession::ShutDownSocket() {
    const std::lock_guard lock(socketMutex_);
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RDWR);
    }
}

// The flag is set before the shutdown, so the failure this causes is reported by Failure as a
// cancel.
void SftpSession::Cancel() {
    cancelled_ = true;
    ShutDownSocket();
}

void SftpSession::ClearCancel() {
    cancelled_ = false;
}

// The SFTP channel is freed before the SSH session it runs on. Calling Close again does nothing,
// since both pointers are null afterwards.
void SftpSession::Close() {
    {
        // From here on a cancel has nothing to shut down: libssh closes the socket.
        const std::lock_guard lock(socketMutex_);
        socket_ = -1;
    }
    if (sftp_ != nullptr) {
        sftp_free(sftp_);
        sftp_ = nullptr;
    }
    if (ssh_ != nullptr) {
        if (ssh_is_connected(ssh_) != 0) {
            ssh_disconnect(ssh_);
        }
        ssh_free(ssh_);
        ssh_ = nullptr;
    }
}

// The order decides the report: a cancel wins over a stall, a stall over an SFTP status, and a
// status over a session error.
HostError SftpSession::Failure(const QString& what) {
    if (cancelled_) {
        Close();
        return HostError{SSH_FATAL,
                         QCoreApplication::translate("SftpSession", "The operation was cancelled."),
                         HostErrorKind::Cancelled};
    }
    if (stalled_) {
        Close();
        return HostError{SSH_FATAL,
                         QCoreApplication::translate(
                             "SftpSession", "%1: the server did not answer for %2 seconds.")
                             .arg(what)
                             .arg(settings_.stallTimeoutSeconds),
                         HostErrorKind::Stalled};
    }
    // A status counts as the server's reply only while the session is still connected and the
    // status does not mean the connection was lost. errnum is cleared so that a later failure is
    // not blamed on this old status, and the session is kept open.
    const int status = sftp_ != nullptr ? sftp_get_error(sftp_) : SSH_FX_OK;
    if (status != SSH_FX_OK && ssh_ != nullptr && ssh_is_connected(ssh_) != 0 &&
        status != SSH_FX_NO_CONNECTION && status != SSH_FX_CONNECTION_LOST) {
        sftp_->errnum = SSH_FX_OK;
        return HostError{status, what + QStringLiteral(": ") + StatusText(status),
                         HostErrorKind::ServerReply};
    }
    // An empty libssh message is replaced by a generic lost-connection text.
    QString reason = ssh_ != nullptr ? QString::fromUtf8(ssh_get_error(ssh_)) : QString();
    if (reason.isEmpty()) {
        reason = QCoreApplication::translate("SftpSession", "the connection was lost");
    }
    Close();
    return HostError{kSessionFailure, what + QStringLiteral(": ") + reason,
                     HostErrorKind::Transport};
}

// The TCP connection, made here rather than by libssh so that a cancel can end it while
// it is being made, and so that the socket is known to shut it down later.
bool SftpSession::ConnectSocket(HostError* error) {
    // AF_UNSPEC lets the resolver return both IPv4 and IPv6 addresses, which are tried in the
    // order given.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const QByteArray host = settings_.host.toUtf8();
    const QByteArray port = QByteArray::number(settings_.port);
    const int resolved = ::getaddrinfo(host.constData(), port.constData(), &hints, &addresses);
    // The getaddrinfo code becomes the error code, and the host is cut to 200 characters in the
    // message.
    if (resolved != 0) {
        *error =
            HostError{resolved,
                      QCoreApplication::translate("SftpSession", "Cannot find the server %1: %2")
                          .arg(settings_.host.left(200), QString::fromUtf8(gai_strerror(resolved))),
                      HostErrorKind::Transport};
        return false;
    }
    // If no address finishes connecting, the error reported is a time-out.
    int lastErrno = ETIMEDOUT;
    // One deadline covers all addresses: with 30 s, every address shares those 30 s rather than
    // each getting its own.
    const long long deadline = Now() + static_cast<long long>(settings_.connectTimeoutSeconds) * 1000;
    for (addrinfo* address = addresses; address != nullptr && !cancelled_; address = address->ai_next) {
        // The socket is non-blocking so that the connect can be polled in 100 ms slices, with the
        // cancel checked between them.
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                address->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            continue;
        }
        int result = ::connect(fd, address->ai_addr, address->ai_addrlen);
        // An immediate success skips the poll, and an immediate refusal keeps its own errno.
        if (result != 0 && errno == EINPROGRESS) {
            result = -1;
            lastErrno = ETIMEDOUT;
            while (!cancelled_ && Now() < deadline) {
                pollfd wait{fd, POLLOUT, 0};
                // A writable socket means the connect has finished, and SO_ERROR tells whether it
                // worked. On failure the loop moves to the next address; a poll that returns 0 or
                // -1 just tries again until the deadline.
                if (::poll(&wait, 1, kConnectSliceMs) > 0) {
                    int socketError = 0;
                    socklen_t length = sizeof(socketError);
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length);
                    result = socketError == 0 ? 0 : -1;
                    lastErrno = socketError;
                    break;
                }
            }
        } else if (result != 0) {
            lastErrno = errno;
        }
        // The socket goes back to blocking mode for libssh, and TCP_NODELAY stops the small SFTP
        // requests from being delayed. socket_ is set under the lock so that Cancel and the
        // watchdog can reach it.
        if (result == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            ::freeaddrinfo(addresses);
            const std::lock_guard lock(socketMutex_);
            socket_ = fd;
            return true;
        }
        ::close(fd);
    }
    ::freeaddrinfo(addresses);
    // With cancelled_ set, Failure returns the cancelled error.
    if (cancelled_) {
        *error = Failure(QString());
        return false;
    }
    *error =
        HostError{lastErrno,
                  QCoreApplication::translate("SftpSession", "Cannot connect to %1 port %2: %3")
                      .arg(settings_.host.left(200))
                      .arg(settings_.port)
                      .arg(QString::fromLocal8Bit(std::strerror(lastErrno))),
                  HostErrorKind::Transport};
    return false;
}

// This runs right after the key exchange and before any authentication is sent.
bool SftpSession::CheckHostKey(HostError* error) {
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(ssh_, &key) != SSH_OK) {
        *error =
            Failure(QCoreApplication::translate("SftpSession", "The server showed no host key"));
        return false;
    }
    SshHostKey description;
    // If the key cannot be described, no question is asked and the connection is refused.
    const bool described = SshKnownHosts::Describe(key, settings_.host, settings_.port, &description);
    const KnownHostResult known =
        described ? SshKnownHosts::Check(key, settings_.host, settings_.port,
                                         {settings_.userKnownHostsFile, settings_.ownKnownHostsFile})
                  : KnownHostResult{};
    // The key is freed before the user is asked, because the description holds what the question
    // needs.
    ssh_key_free(key);
    if (described && known.state == KnownHostState::Known) {
        return true;
    }
    bool trusted = false;
    // A revoked key is never offered to the user, and with no trustHostKey every key that is not
    // known is refused.
    if (described && known.state != KnownHostState::Revoked && settings_.trustHostKey) {
        const UserWait wait(*this);
        trusted = settings_.trustHostKey(description, known);
    }
    // A cancel made while the question was open wins over a yes.
    if (trusted && !cancelled_) {
        return true;
    }
    Close();
    if (cancelled_) {
        *error = HostError{
            SSH_FATAL, QCoreApplication::translate("SftpSession", "The operation was cancelled."),
            HostErrorKind::Cancelled};
        return false;
    }
    *error = HostError{
        SSH_REQUEST_DENIED,
        known.state == KnownHostState::Revoked
            ? QCoreApplication::translate("SftpSession",
                                          "The server's host key is marked as revoked; the "
                                          "login was not sent.")
            : QCoreApplication::translate("SftpSession",
                                          "The server's host key was not trusted, so the "
                                          "login was not sent."),
        HostErrorKind::Transport};
    return false;
}

bool SftpSession::Open(HostError* error) {
    Close();
    stalled_ = false;
    if (cancelled_) {
        *error = Failure(QString());
        return false;
    }
    const SftpOperation operation(*this);
    if (!ConnectSocket(error)) {
        return false;
    }
    // If ssh_new fails, libssh does not yet own the socket, so it is closed here under the lock.
    ssh_ = ssh_new();
    if (ssh_ == nullptr) {
        const std::lock_guard lock(socketMutex_);
        ::close(socket_);
        socket_ = -1;
        *error =
            HostError{kSessionFailure, QCoreApplication::translate("SftpSession", "Out of memory."),
                      HostErrorKind::Transport};
        return false;
    }
    const QByteArray host = settings_.host.toUtf8();
    const QByteArray userKnown = QFile::encodeName(settings_.userKnownHostsFile);
    const QByteArray ownKnown = QFile::encodeName(settings_.ownKnownHostsFile);
    const QByteArray keyFolder = QFile::encodeName(settings_.credentials.keyFolder);
    const QByteArray agent = QFile::encodeName(settings_.agentSocket);
    const unsigned int port = static_cast<unsigned int>(settings_.port);
    const long timeout = settings_.connectTimeoutSeconds;
    const int no = 0;
    // libssh is given the socket made above instead of connecting on its own.
    int fd = socket_;
    ssh_options_set(ssh_, SSH_OPTIONS_FD, &fd);
    ssh_options_set(ssh_, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(ssh_, SSH_OPTIONS_PORT, &port);
    ssh_options_set(ssh_, SSH_OPTIONS_USER, settings_.credentials.user.constData());
    ssh_options_set(ssh_, SSH_OPTIONS_TIMEOUT, &timeout);
    // No ~/.ssh/config: what the user typed is where Ostrel goes.
    ssh_options_set(ssh_, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(ssh_, SSH_OPTIONS_SSH_DIR, keyFolder.constData());
    // libssh reads both files only to prefer the key types already known for the
    // server; the check itself is Ostrel's (CheckHostKey).
    ssh_options_set(ssh_, SSH_OPTIONS_KNOWNHOSTS, userKnown.constData());
    ssh_options_set(ssh_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, ownKnown.constData());
    // With an empty agent path no agent option is set, and useAgent below stays false.
    if (!agent.isEmpty()) {
        ssh_options_set(ssh_, SSH_OPTIONS_IDENTITY_AGENT, agent.constData());
    }
    if (ssh_connect(ssh_) != SSH_OK) {
        *error =
            Failure(QCoreApplication::translate("SftpSession", "The SSH connection to %1 failed")
                        .arg(settings_.host.left(200)));
        return false;
    }
    Progress();
    if (!CheckHostKey(error)) {
        return false;
    }
    Progress();
    QString refused;
    // The credentials are copied, so wrapping askPassphrase leaves settings_ as it was; the
    // passphrase question runs inside a UserWait, as the host key question does.
    SshCredentials credentials = settings_.credentials;
    credentials.useAgent = !agent.isEmpty();
    if (credentials.askPassphrase) {
        credentials.askPassphrase = [this, ask = credentials.askPassphrase](
                                        const QString& keyFile, QString* passphrase) {
            const UserWait wait(*this);
            return ask(keyFile, passphrase);
        };
    }
    // A cancel or a stall is reported through Failure; otherwise the login was refused, and the
    // reason that Authenticate wrote is used.
    if (!Authenticate(ssh_, credentials, &refused)) {
        if (cancelled_ || stalled_) {
            *error = Failure(QCoreApplication::translate("SftpSession", "The login failed"));
        } else {
            Close();
            *error = HostError{SSH_REQUEST_DENIED, refused, HostErrorKind::Transport};
        }
        return false;
    }
    Progress();
    sftp_ = sftp_new(ssh_);
    if (sftp_ == nullptr) {
        *error = Failure(
            QCoreApplication::translate("SftpSession", "The server refused the SFTP channel"));
        return false;
    }
    // The channel is freed and set to null before Failure is called, so Failure reports the
    // session's error rather than an SFTP status.
    if (sftp_init(sftp_) != SSH_OK) {
        sftp_free(sftp_);
        sftp_ = nullptr;
        *error = Failure(
            QCoreApplication::translate("SftpSession", "The server refused the SFTP subsystem"));
        return false;
    }
    return true;
}
