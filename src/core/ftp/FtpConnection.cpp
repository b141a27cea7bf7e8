#include "core/ftp/FtpConnectionImpl.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>

#include "core/ftp/FtpStreamTextReader.h"
#include "core/ftp/FtpTls.h"
#include "core/ftp/listing/FtpListParser.h"
#include "core/host/HostNames.h"
#include "core/host/NameChecks.h"

namespace {

// The folder of the PWD reply. libcurl reads only the quoted form
// ('257 "/home/u" is current'); some servers leave the quotes out ('257 /home/u is
// current'), and their first word is the folder.
QString LoginFolderFrom(const FtpTransport& transport) {
    const QString quoted = transport.EntryPath();
    if (!quoted.isEmpty()) {
        return quoted;
    }
    for (const FtpTransport::Reply& reply : transport.Replies()) {
        if (reply.code == 257 && !reply.lines.isEmpty()) {
            const QString text = reply.lines.first().trimmed();
            if (text.contains(QLatin1Char('"'))) {
                return QString();  // quoted, yet libcurl could not read it
            }
            return text.section(QLatin1Char(' '), 0, 0);
        }
    }
    return QString();
}

HostError Refusal(const QString& text) {
    // CURLE_URL_MALFORMAT: the request could not be formed, nothing went out.
    return HostError{CURLE_URL_MALFORMAT, text, HostErrorKind::Refused};
}

}  // namespace

namespace {

FtpTransport::Settings TransportSettings(const FtpEndpoint& endpoint, const QString& userName,
                                         const QString& password,
                                         const FtpConnection::Options& options) {
    FtpTransport::Settings settings;
    settings.host = endpoint.host;
    settings.port = endpoint.port;
    settings.security = endpoint.security;
    settings.user = userName.toUtf8();
    settings.password = password.toUtf8();
    settings.connectTimeoutSeconds = options.connectTimeoutSeconds;
    settings.stallTimeoutSeconds = options.stallTimeoutSeconds;
    settings.activeConnectTimeoutSeconds = options.activeConnectTimeoutSeconds;
    return settings;
}

}  // namespace

FtpConnection::Impl::Impl(QString serverText_, QString userName_, QString password_,
                          Options options_)
    : serverText(std::move(serverText_)),
      endpoint(ParseServerText(serverText)),
      userName(std::move(userName_)),
      password(std::move(password_)),
      options(options_),
      transport(TransportSettings(endpoint, userName, password, options)) {
    transport.SetPassive(options.passive);
}

bool FtpConnection::Impl::CheckName(const QString& path, HostError* error) const {
    if (HasLineBreakOrNul(path)) {
        Report(error, Refusal(QCoreApplication::translate(
                          "FtpConnection",
                          "The name contains a line break or NUL character and was not sent.")));
        return false;
    }
    if (openReader != nullptr) {
        Report(error, HostError{CURLE_FAILED_INIT,
                                QCoreApplication::translate(
                                    "FtpConnection", "A host file is still open for reading."),
                                HostErrorKind::Refused});
        return false;
    }
    return true;
}

// A cancel stays until the owner clears it, so one that came between two operations, or
// just before this one, stops it before anything is sent.
bool FtpConnection::Impl::StopIfCancelled(HostError* error) const {
    if (!transport.CancelRequested()) {
        return false;
    }
    Report(error,
           HostError{CURLE_ABORTED_BY_CALLBACK,
                     QCoreApplication::translate("FtpConnection", "The operation was cancelled."),
                     HostErrorKind::Cancelled});
    return true;
}

// Logs in on a new control connection: the login itself, FEAT to learn whether the
// server speaks MLSD and UTF-8, OPTS UTF8 ON where it does, and PWD (which libcurl sends
// after every login) for the login folder.
bool FtpConnection::Impl::Login(HostError* error) {
    loggedIn = false;
    if (StopIfCancelled(error)) {
        return false;
    }
    if (!endpoint.valid) {
        // The server text is shown, cut short: it is what the user typed, not a secret.
        Report(error, Refusal(QCoreApplication::translate(
                                  "FtpConnection",
                                  "\"%1\" is not a server Ostrel can connect to: use "
                                  "host, host:port, [IPv6 address]:port, "
                                  "ftp://host:port, ftpes://host:port or "
                                  "ftps://host:port.")
                                  .arg(serverText.left(200).simplified())));
        return false;
    }
    if (HasLineBreakOrNul(userName) || HasLineBreakOrNul(password)) {
        Report(error, Refusal(QCoreApplication::translate(
                          "FtpConnection",
                          "The user name or password contains a line break "
                          "or NUL character and was not sent.")));
        return false;
    }
    if (options.knownCertificate) {
        transport.ExpectCertificate(options.knownCertificate(endpoint.host, endpoint.port));
    }
    if (!tls12Only && options.tls12Known && options.tls12Known()) {
        tls12Only = true;
        transport.LimitToTls12();
    }
    // A server that spoke TLS before must speak it now: a man in the middle would
    // otherwise only have to refuse AUTH TLS for it.
    const bool remembered = endpoint.security == FtpSecurity::WhenOffered && !withoutTls &&
                            options.tlsRemembered && options.tlsRemembered();
    transport.SetSecurity(withoutTls   ? FtpSecurity::Off
                          : remembered ? FtpSecurity::Required
                                       : endpoint.security);
    FtpTransport::Request request;
    request.noBody = true;
    request.quote = {QByteArrayLiteral("*FEAT")};  // "*": a server without FEAT is fine
    bool declined = false;
    CURLcode code = PerformFirst(request, &declined);
    if (remembered && TlsWithdrawn(code)) {
        if (!WithoutTlsChosen()) {
            transport.CloseConnections();
            Report(error, HostError{CURLE_USE_SSL_FAILED,
                                    QStringLiteral("%1 offered TLS before and does not now: "
                                                   "someone may be reading the connection. "
                                                   "The login was not sent.")
                                        .arg(serverText.left(200).simplified()),
                                    HostErrorKind::Transport});
            return false;
        }
        withoutTls = true;
        transport.CloseConnections();
        transport.SetSecurity(FtpSecurity::Off);
        code = PerformFirst(request, &declined);
    }
    if (declined) {
        Report(error,
               HostError{CURLE_PEER_FAILED_VERIFICATION,
                         QCoreApplication::translate("FtpConnection",
                                                     "The server's certificate was not trusted, so "
                                                     "the login was not sent."),
                         HostErrorKind::Transport});
        return false;
    }
    if (code != CURLE_OK) {
        Report(error, transport.ErrorFor(code));
        return false;
    }
    const QString folder = LoginFolderFrom(transport);  // before another request
    // Over TLS the data connections are passive: libcurl before 8.0 cannot put TLS on an
    // active data connection (the transfer hangs), and NAT routers, which cannot read a
    // protected PORT command, would not let the server's connection in anyway.
    bool tls = endpoint.security == FtpSecurity::Implicit;
    for (const FtpTransport::Reply& reply : transport.Replies()) {
        tls = tls || reply.code == 234;  // AUTH TLS accepted
    }
    if (tls && transport.ProtectionRefused()) {
        // Under "TLS when offered" libcurl would send file data in clear; the user was
        // promised TLS wherever the server speaks it.
        transport.CloseConnections();
        Report(error, DataProtectionRefusedError());
        return false;
    }
    if (tls) {
        transport.SetPassive(true);
    }
    if (tls && endpoint.security != FtpSecurity::Implicit && options.tlsLearned) {
        options.tlsLearned();
    }
    dataProtected = tls;
    offersMlsd = false;
    offersUtf8 = false;
    for (const FtpTransport::Reply& reply : transport.Replies()) {
        if (reply.code != 211) {
            continue;
        }
        for (const QString& line : reply.lines) {
            const QString feature = line.trimmed().toUpper();
            offersMlsd = offersMlsd || feature.startsWith(QLatin1String("MLST"));
            offersUtf8 = offersUtf8 || feature == QLatin1String("UTF8");
        }
    }
    if (offersUtf8) {
        request.quote = {QByteArrayLiteral("*OPTS UTF8 ON")};
        code = transport.Perform(request);
        if (code != CURLE_OK) {
            Report(error, transport.ErrorFor(code));
            return false;
        }
    }
    if (HasControlCharacter(folder)) {
        transport.CloseConnections();
        Report(error,
               HostError{CURLE_WEIRD_SERVER_REPLY,
                         QCoreApplication::translate("FtpConnection",
                                                     "The server named a login folder with control "
                                                     "characters; the connection was closed."),
                         HostErrorKind::Refused});
        return false;
    }
    loginFolder = folder;
    loggedIn = true;
    return true;
}

// A server required to speak TLS did not: it refused AUTH TLS, or accepted it and then
// failed the handshake (plain text, or nothing, where TLS should be). A refused PROT P
// comes after the login and is not this; neither is a certificate the owner refused.
bool FtpConnection::Impl::TlsWithdrawn(CURLcode code) const {
    if (code == CURLE_OK || code == CURLE_PEER_FAILED_VERIFICATION || transport.CancelRequested()) {
        return false;
    }
    if (code == CURLE_USE_SSL_FAILED) {
        return !transport.ProtectionRefused();
    }
    return transport.LastReply().code == 234;
}

// Another connection to the server may have had the answer already.
bool FtpConnection::Impl::WithoutTlsChosen() const {
    if (options.tlsRemembered && !options.tlsRemembered()) {
        return true;
    }
    return options.connectWithoutTls && options.connectWithoutTls();
}

// The request that opens the control connection. A certificate the system does not vouch
// for fails the handshake before anything of the login is sent; it is then put to the
// owner, and the request is made again, accepting that one certificate, only when the
// owner trusts it.
CURLcode FtpConnection::Impl::PerformFirst(const FtpTransport::Request& request, bool* declined) {
    CURLcode code = transport.Perform(request);
    ServerCertificate certificate;
    if (code != CURLE_PEER_FAILED_VERIFICATION || transport.CancelRequested() ||
        !transport.SeenCertificate(&certificate) || certificate.sha256.isEmpty()) {
        return code;
    }
    if (!options.trustCertificate || !options.trustCertificate(certificate)) {
        *declined = true;
        return code;
    }
    transport.TrustCertificate(certificate.sha256);
    return transport.Perform(request);
}

bool FtpConnection::Impl::EnsureSession(HostError* error) {
    if (loggedIn && !transport.ControlConnectionLost()) {
        return true;
    }
    // Never logged in, closed, or dropped by the server while idle (a 421 after its idle
    // time, a closed socket): log in again before the operation.
    return Login(error);
}

bool FtpConnection::Impl::LostConnection(CURLcode code) const {
    if (transport.DataBytesMoved() > 0) {
        return false;  // the transfer itself broke: not something to repeat silently
    }
    switch (code) {
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_COULDNT_CONNECT:
            return true;
        default:
            return transport.LastReply().code == 421;
    }
}

bool FtpConnection::Impl::ActiveDataConnectionFailed(CURLcode code) const {
    switch (code) {
        case CURLE_FTP_PORT_FAILED:     // PORT and EPRT refused
        case CURLE_FTP_ACCEPT_FAILED:   // the server gave up connecting to us
        case CURLE_FTP_ACCEPT_TIMEOUT:  // nothing came within the active connect time
            return true;
        default:
            // "425 Can't open data connection." to RETR, STOR or LIST
            return transport.LastReply().code == 425 && transport.DataBytesMoved() == 0;
    }
}

// Under TLS 1.3 libcurl resumes, for each data connection, the session of the one before,
// where some servers insist on the control connection's own: proftpd answers "425 Unable
// to build data connection" after an upload (vsftpd, which wants any resumed session,
// answers 522 when it gets none). With TLS 1.2 both get what they want.
bool FtpConnection::Impl::ResumedTls13Refused(CURLcode code) const {
    const int reply = transport.LastReply().code;
    return code != CURLE_OK && dataProtected && !tls12Only && transport.ControlUsesTls13() &&
           (reply == 425 || reply == 522);
}

// Runs one operation with the recoveries users should never notice, each once: a
// control connection that died just as the operation began is logged in again, a
// server that cannot open the active data connection (NAT, firewall) turns this
// connection passive for good, and one that refuses resumed TLS 1.3 data connections
// gets TLS 1.2.
bool FtpConnection::Impl::Run(bool usesDataConnection, const std::function<CURLcode()>& attempt,
                              HostError* error) {
    if (StopIfCancelled(error) || !EnsureSession(error)) {
        return false;
    }
    if (usesDataConnection && !transport.IsPassive() && options.passiveKnown &&
        options.passiveKnown()) {
        transport.SetPassive(true);  // another connection to this server found out
    }
    CURLcode code = attempt();
    if (code != CURLE_OK && !transport.CancelRequested() && LostConnection(code)) {
        if (!Login(error)) {
            return false;
        }
        code = attempt();
    }
    if (code != CURLE_OK && usesDataConnection && !transport.IsPassive() &&
        !transport.CancelRequested() && ActiveDataConnectionFailed(code)) {
        transport.SetPassive(true);
        if (options.passiveLearned) {
            options.passiveLearned();
        }
        // The server may still wait for the data connection it was promised: start over.
        transport.CloseConnections();
        if (!Login(error)) {
            return false;
        }
        code = attempt();
    }
    if (usesDataConnection && !transport.CancelRequested() && ResumedTls13Refused(code)) {
        tls12Only = true;
        transport.LimitToTls12();
        if (options.tls12Learned) {
            options.tls12Learned();
        }
        transport.CloseConnections();
        if (!Login(error)) {
            return false;
        }
        code = attempt();
    }
    if (code != CURLE_OK) {
        Report(error, transport.ErrorFor(code));
        return false;
    }
    return true;
}

// libcurl drops the connection when a quoted command fails, so a refused DELE of one
// queue row cost the next row a whole new login. Each command goes with "*" (libcurl goes
// on after a failure) and its reply is judged here; a sequence (RNFR, RNTO) stops at the
// first command refused, one request per command, so RNTO never follows a refused RNFR.
bool FtpConnection::Impl::Quote(const QList<QByteArray>& commands, HostError* error) {
    for (const QByteArray& command : commands) {
        FtpTransport::Request request;
        request.noBody = true;
        request.quote = {'*' + command};
        const bool ok = Run(
            false,
            [&] {
                const CURLcode code = transport.Perform(request);
                if (code == CURLE_OK && transport.LastReply().code >= 400) {
                    return CURLE_QUOTE_ERROR;
                }
                return code;
            },
            error);
        if (!ok) {
            return false;
        }
    }
    return true;
}

void FtpConnection::Impl::CloseReader() {
    if (openReader != nullptr) {
        openReader->Detach();  // clears openReader through its callback
    }
}

// LIST shows a link as "name -> target" and leaves open whether the target is a folder,
// yet a user expects to open a link to a folder like a folder. MDTM answers for files
// only, so one round trip for all links of the listing tells them apart; a link whose
// target is missing counts as a folder, which only yields an empty listing.
void FtpConnection::Impl::ResolveLinks(const QString& folder, HostListing* entries) {
    constexpr size_t kMaxProbes = 64;
    QString prefix = folder;
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/'))) {
        prefix += QLatin1Char('/');
    }
    std::vector<HostEntry*> links;
    FtpTransport::Request request;
    request.noBody = true;
    for (HostEntry& entry : *entries) {
        if (entry.isLink && !entry.isDirectory && links.size() < kMaxProbes) {
            links.push_back(&entry);
            request.quote.append("*MDTM " + EncodeHostName(prefix + entry.name));
        }
    }
    if (links.empty() || transport.Perform(request) != CURLE_OK) {
        return;
    }
    const std::vector<FtpTransport::Reply>& replies = transport.Replies();
    if (replies.size() < links.size()) {
        return;
    }
    // The probes are the last commands of the request, so theirs are the last replies.
    const size_t first = replies.size() - links.size();
    for (size_t i = 0; i < links.size(); ++i) {
        links[i]->isDirectory = replies[first + i].code != 213;
    }
}

FtpConnection::FtpConnection(QString serverText, QString userName, QString password,
                             Options options)
    : impl_(std::make_unique<Impl>(std::move(serverText), std::move(userName), std::move(password),
                                   options)) {}

FtpConnection::FtpConnection(QString serverText, QString userName, QString password)
    : FtpConnection(std::move(serverText), std::move(userName), std::move(password), Options{}) {}

FtpConnection::~FtpConnection() {
    impl_->CloseReader();
}

bool FtpConnection::Login(HostError* error) {
    impl_->CloseReader();
    impl_->transport.CloseConnections();
    return impl_->Login(error);
}

bool FtpConnection::IsLoggedIn() const {
    return impl_->loggedIn;
}

QString FtpConnection::CurrentDirectory() const {
    return impl_->loginFolder;
}

bool FtpConnection::Remove(const QString& remotePath, HostError* error) {
    return impl_->CheckName(remotePath, error) &&
           impl_->Quote({"DELE " + EncodeHostName(remotePath)}, error);
}

bool FtpConnection::RemoveDirectory(const QString& remotePath, HostError* error) {
    return impl_->CheckName(remotePath, error) &&
           impl_->Quote({"RMD " + EncodeHostName(remotePath)}, error);
}

bool FtpConnection::CreateDirectory(const QString& remotePath, HostError* error) {
    return impl_->CheckName(remotePath, error) &&
           impl_->Quote({"MKD " + EncodeHostName(remotePath)}, error);
}

bool FtpConnection::Rename(const QString& fromPath, const QString& toPath, HostError* error) {
    return impl_->CheckName(fromPath, error) && impl_->CheckName(toPath, error) &&
           impl_->Quote({"RNFR " + EncodeHostName(fromPath), "RNTO " + EncodeHostName(toPath)},
                        error);
}

bool FtpConnection::List(const QString& remotePath, HostListing* entries, HostError* error) {
    if (!impl_->CheckName(remotePath, error)) {
        return false;
    }
    QString folder = remotePath;
    if (folder.endsWith(QLatin1Char('*'))) {
        folder.chop(1);  // "dir/*": the pattern the finder was given
    }
    FtpTransport& transport = impl_->transport;
    QByteArray raw;
    qint64 lines = 0;
    const Options& options = impl_->options;
    FtpTransport::Request request;
    request.path = EncodeHostName(folder);
    request.directory = true;
    request.raw = true;  // a CR inside a name stays in it, and the parser drops the name
    request.sink = [&](const char* data, size_t size) -> size_t {
        // Every entry takes a line, so counting line ends bounds the entries before any
        // is parsed.
        lines += std::count(data, data + size, '\n');
        const bool tooMany = lines > options.listingEntryLimit;
        if (tooMany || raw.size() + static_cast<qint64>(size) > options.listingByteLimit) {
            const QString shown =
                folder.isEmpty() ? QCoreApplication::translate("FtpConnection", "the login folder")
                                 : QLatin1Char('"') + folder.left(200) + QLatin1Char('"');
            transport.SetAbortError(
                HostError{CURLE_FILESIZE_EXCEEDED,
                          tooMany ? QCoreApplication::translate(
                                        "FtpConnection",
                                        "The listing of %1 has more than %2 entries; it was "
                                        "stopped.")
                                        .arg(shown)
                                        .arg(options.listingEntryLimit)
                                  : QCoreApplication::translate(
                                        "FtpConnection",
                                        "The listing of %1 is larger than %2 MiB; it was stopped.")
                                        .arg(shown)
                                        .arg(options.listingByteLimit / (1024 * 1024)),
                          HostErrorKind::Transport});
            return 0;
        }
        raw.append(data, static_cast<qsizetype>(size));
        return size;
    };
    FtpListFormat format = FtpListFormat::List;
    const bool ok = impl_->Run(
        true,
        [&] {
            raw.clear();
            lines = 0;
            format = impl_->offersMlsd ? FtpListFormat::Mlsd : FtpListFormat::List;
            request.customRequest = impl_->offersMlsd ? QByteArrayLiteral("MLSD") : QByteArray();
            CURLcode code = transport.Perform(request);
            const int reply = transport.LastReply().code;
            if (code != CURLE_OK && impl_->offersMlsd && reply >= 500 && reply <= 502) {
                // FEAT promised MLSD but the server will not do it: use LIST from now on.
                impl_->offersMlsd = false;
                raw.clear();
                lines = 0;
                format = FtpListFormat::List;
                request.customRequest.clear();
                code = transport.Perform(request);
            }
            return code;
        },
        error);
    if (!ok) {
        return false;
    }
    if (entries != nullptr) {
        *entries = ParseFtpListing(raw, format);
        if (format == FtpListFormat::List) {
            impl_->ResolveLinks(folder, entries);
        }
    }
    return true;
}

void FtpConnection::Cancel() {
    impl_->transport.Cancel();
}

void FtpConnection::ClearCancel() {
    impl_->transport.ResetCancel();
}

void FtpConnection::Close() {
    impl_->CloseReader();
    impl_->transport.CloseConnections();
    impl_->loggedIn = false;
}

void FtpConnection::SetMonitor(ConnectionMonitor* monitor) {
    impl_->transport.SetMonitor(monitor);
}

void FtpConnection::ShareListedSizes(ListedSizes* sizes) {
    impl_->listedSizes = sizes;
}

void FtpConnection::SetSpeedLimits(qint64 receiveBytesPerSecond, qint64 sendBytesPerSecond) {
    impl_->transport.SetSpeedLimits(receiveBytesPerSecond, sendBytesPerSecond);
}

bool FtpConnection::IsPassive() const {
    return impl_->transport.IsPassive();
}

bool FtpConnection::IsProtected() const {
    return impl_->loggedIn && impl_->dataProtected;
}
