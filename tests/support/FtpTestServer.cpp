/*
 * Starts a throwaway FTP server on loopback for tests, run by one of three programs chosen by
 * Config::kind, inside a fresh temporary folder whose "root" subfolder is the tree it serves.
 * Start builds the object, makes a certificate when TLS is asked for, then hands off to one start
 * method per kind; each ends with a process whose port is polled until it accepts connections. The
 * pyftpdlib script prints its port first and later "EVENT" lines on standard output, which
 * WaitForEvent, HasPrinted, TakeEvents and TakeCommands read into the shared pendingEvents_ list;
 * vsftpd and proftpd write all their output to server.log instead. Stop, also run by the
 * destructor, ends the server's whole process group. The file helpers act on the served folder and
 * give what they make to the account the server runs its sessions as.
 */
#include "support/FtpTestServer.h"

#include "support/LoopbackServers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#ifndef OSTREL_PROFTPD_ROOT
#error "OSTREL_PROFTPD_ROOT must name the folder ./ostrel.sh unpacks proftpd into"
#endif
#ifndef OSTREL_FTP_SERVER_SCRIPT
#error "OSTREL_FTP_SERVER_SCRIPT must name tests/support/ftp_server.py"
#endif

namespace {

// Interpreter for the pyftpdlib script named by OSTREL_FTP_SERVER_SCRIPT.
constexpr char kPython[] = "/usr/bin/python3";
// Checked with QFile::exists before vsftpd is started; if it is absent the Vsftpd kind fails with
// a reason instead of a launch error.
constexpr char kVsftpd[] = "/usr/sbin/vsftpd";
// System account created on demand for vsftpd, which logs in through PAM; also the user name tests
// log in with.
constexpr char kAccount[] = "ostrelftp";
// Root-only place for the account's password, shared by every test program on the
// machine so that parallel runs agree on it.
constexpr char kAccountPasswordFile[] = "/var/lib/ostrel-tests/ostrelftp.password";
// Milliseconds a server gets to print its port and to start accepting connections.
constexpr int kStartCapMs = 20000;
// vsftpd and proftpd bind a port picked beforehand by FreeLoopbackPort, so another process may
// take it in between; each start retries with a new port up to this many times.
constexpr int kPortAttempts = 5;

using LoopbackServers::Accepts;
using LoopbackServers::FreeLoopbackPort;
using LoopbackServers::RandomSecret;
using LoopbackServers::RunWithInput;
using LoopbackServers::WritePrivateFile;

// The system account vsftpd logs in, and its password: created once per machine, under
// a lock so that test programs running side by side do not trip over each other.
bool EnsureAccount(QString* password, QString* whyNot) {
    // Held for the whole function, so checking for the account, creating it and settling its
    // password happen as one step across test programs.
    const LoopbackServers::AccountLock lock;
    bool ok = true;
    // useradd runs only when the account is missing; its failure sets ok to false, which skips
    // every password step below.
    if (::getpwnam(kAccount) == nullptr &&
        RunWithInput(QStringLiteral("useradd"),
                     {QStringLiteral("-m"), QStringLiteral("-s"), QStringLiteral("/bin/bash"),
                      QString::fromLatin1(kAccount)},
                     {}) != 0) {
        *whyNot = QStringLiteral("useradd %1 failed").arg(QString::fromLatin1(kAccount));
        ok = false;
    }
    // A password stored by an earlier run is reused so the account and the file stay in agreement;
    // a missing or unreadable file leaves *password as the caller passed it.
    QFile stored(QString::fromLatin1(kAccountPasswordFile));
    if (ok && stored.open(QIODevice::ReadOnly)) {
        *password = QString::fromUtf8(stored.readAll()).trimmed();
        stored.close();
    }
    // Only when nothing was stored is a new secret made, set with chpasswd and then written; if
    // chpasswd succeeds but the write fails, the next run finds no file and sets yet another
    // secret.
    if (ok && password->isEmpty()) {
        *password = RandomSecret();
        // chpasswd reads "user:password" lines from standard input.
        const QByteArray line = QByteArray(kAccount) + ':' + password->toUtf8() + '\n';
        if (RunWithInput(QStringLiteral("chpasswd"), {}, line) != 0 ||
            !WritePrivateFile(QString::fromLatin1(kAccountPasswordFile), password->toUtf8())) {
            *whyNot = QStringLiteral("chpasswd for %1 failed").arg(QString::fromLatin1(kAccount));
            ok = false;
        }
    }
    // On false the reason is in whyNot, though *password may already have been filled.
    return ok;
}

}  // namespace

// QTemporaryDir replaces the trailing Xs with a unique name and by default removes the folder when
// the object goes.
FtpTestServer::FtpTestServer(const Config& config)
    : config_(config), base_(QDir::tempPath() + QStringLiteral("/ostrel-ftp-XXXXXX")) {}

// Runs before members are destroyed, so the server is ended before base_ deletes the folder it
// serves from.
FtpTestServer::~FtpTestServer() {
    Stop();
}

// Printable name of a kind; "?" is reached only by a value outside the three enumerators.
const char* FtpTestServer::KindName(Kind kind) {
    switch (kind) {
        case Kind::Pyftpdlib:
            return "pyftpdlib";
        case Kind::Vsftpd:
            return "vsftpd";
        case Kind::Proftpd:
            return "proftpd";
    }
    return "?";
}

// Returns a running server, or null with the reason put in whyNot when that is given. Any kind
// other than Pyftpdlib and Vsftpd falls to proftpd. On failure the unique_ptr frees the object,
// whose destructor stops a half-started process and removes the folder.
std::unique_ptr<FtpTestServer> FtpTestServer::Start(const Config& config, QString* whyNot) {
    std::unique_ptr<FtpTestServer> server(new FtpTestServer(config));
    QString reason;
    // A QTemporaryDir is invalid when its folder could not be made.
    if (!server->base_.isValid()) {
        reason = QStringLiteral("no temporary folder");
    } else {
        // The served tree sits one level below the base, so config, key, password and log files in
        // the base stay outside what the server shows.
        server->rootPath_ = server->base_.filePath(QStringLiteral("root"));
        QDir().mkpath(server->rootPath_);
        // The certificate comes first because each start method hands its paths to the server;
        // with Tls::None this returns true and the paths stay empty.
        bool started = server->MakeCertificate(&reason);
        if (started && config.kind == Kind::Pyftpdlib) {
            started = server->StartPyftpdlib(&reason);
        } else if (started && config.kind == Kind::Vsftpd) {
            started = server->StartVsftpd(&reason);
        } else if (started) {
            started = server->StartProftpd(&reason);
        }
        if (started) {
            return server;
        }
    }
    if (whyNot != nullptr) {
        *whyNot = reason;
    }
    return nullptr;
}

// Makes a certificate for config_.certificateName, self-signed or signed by a fresh test
// authority, then reads back its SHA-256 fingerprint into the 32-byte certificateDigest_.
bool FtpTestServer::MakeCertificate(QString* whyNot) {
    if (config_.tls == Tls::None) {
        return true;
    }
    certificatePath_ = base_.filePath(QStringLiteral("certificate.pem"));
    keyPath_ = base_.filePath(QStringLiteral("key.pem"));
    const QString name = config_.certificateName;
    const bool isAddress =
        !name.isEmpty() && (name.contains(QLatin1Char(':')) || name.at(name.size() - 1).isDigit());
    QProcess openssl;
    // An elliptic-curve key: made in a moment, unlike RSA.
    const QStringList newKey = {
        QStringLiteral("req"),      QStringLiteral("-x509"),
        QStringLiteral("-newkey"),  QStringLiteral("ec"),
        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
        QStringLiteral("-nodes"),   QStringLiteral("-days"),
        QStringLiteral("2")};
    // One QProcess serves every openssl run; a timeout or non-zero exit puts openssl's standard
    // error into whyNot.
    const auto run = [&](const QStringList& arguments) {
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            *whyNot = QStringLiteral("openssl could not make a certificate: %1")
                          .arg(QString::fromLocal8Bit(openssl.readAllStandardError()));
            return false;
        }
        return true;
    };
    QStringList signer;
    // The authority is made with the same key arguments and no signer, so it signs itself; its
    // path stays in authorityPath_.
    if (config_.signedByTestAuthority) {
        authorityPath_ = base_.filePath(QStringLiteral("authority.pem"));
        const QString authorityKey = base_.filePath(QStringLiteral("authority-key.pem"));
        if (!run(newKey + QStringList{QStringLiteral("-keyout"), authorityKey,
                                      QStringLiteral("-out"), authorityPath_,
                                      QStringLiteral("-subj"),
                                      QStringLiteral("/CN=Ostrel test authority")})) {
            return false;
        }
        // With -CA and -CAkey, openssl req -x509 signs the new certificate with the authority's
        // key instead of the new key.
        signer = {QStringLiteral("-CA"), authorityPath_, QStringLiteral("-CAkey"), authorityKey};
    }
    if (!run(newKey + signer +
             QStringList{
                 QStringLiteral("-keyout"), keyPath_, QStringLiteral("-out"), certificatePath_,
                 QStringLiteral("-subj"), QStringLiteral("/CN=%1/O=Ostrel tests").arg(name),
                 QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=%1:%2")
                     .arg(isAddress ? QStringLiteral("IP") : QStringLiteral("DNS"), name)})) {
        return false;
    }
    // The private key is left readable and writable by its owner alone.
    QFile::setPermissions(keyPath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("x509"), QStringLiteral("-in"), certificatePath_, QStringLiteral("-noout"),
         QStringLiteral("-fingerprint"), QStringLiteral("-sha256")});
    openssl.waitForFinished(60000);
    // "sha256 Fingerprint=AB:CD:..."
    const QByteArray line = openssl.readAllStandardOutput().trimmed();
    // What follows '=' with colons removed is hex, so "sha256 Fingerprint=AB:CD" yields the bytes
    // 0xAB 0xCD; without '=' indexOf gives -1 and mid(0) takes the whole line. This run's exit
    // code is not checked; the size test below decides instead.
    certificateDigest_ = QByteArray::fromHex(line.mid(line.indexOf('=') + 1).replace(':', ""));
    if (certificateDigest_.size() != 32) {
        *whyNot = QStringLiteral("openssl gave no fingerprint");
        return false;
    }
    return true;
}

// Starts the Python script as user "ostrel" with the configured or a random password, passing the
// fault and TLS mode by name; the script must print "PORT n" as its first line.
bool FtpTestServer::StartPyftpdlib(QString* whyNot) {
    // Indexed by static_cast<int>(config_.fault), so the order must match the Fault enumerators
    // one for one.
    static const char* const kFaults[] = {
        "none",          "idle-close",       "drop-data",        "refuse-active",
        "ignore-active", "stall-data",       "pasv-elsewhere",   "bad-pwd",
        "echo-pass",     "fixed-listing",    "endless-listing",  "endless-line",
        "short-size",    "ignore-quit",      "drop-upload",      "refuse-rest",
        "busy-once",     "unquoted-pwd",     "refuse-prot",      "truncate-tls",
        "listing-only",  "close-early-once", "close-early-quiet"};
    // Indexed the same way by config_.tls; the order must match the Tls enumerators.
    static const char* const kTlsModes[] = {"none",     "offered", "required",
                                            "implicit", "broken",  "plain-after-auth"};
    user_ = QStringLiteral("ostrel");
    password_ = config_.password.isEmpty() ? RandomSecret() : config_.password;
    const QString passwordFile = base_.filePath(QStringLiteral("password"));
    // The password reaches the script through a file made by WritePrivateFile, not as an argument.
    if (!WritePrivateFile(passwordFile, password_.toUtf8())) {
        *whyNot = QStringLiteral("cannot write %1").arg(passwordFile);
        return false;
    }
    const QString listingFile = base_.filePath(QStringLiteral("listing"));
    // The listing bytes are written even when empty; the script always gets the path.
    if (!WritePrivateFile(listingFile, config_.listing)) {
        *whyNot = QStringLiteral("cannot write %1").arg(listingFile);
        return false;
    }
    process_ = std::make_unique<QProcess>();
    // Only standard error goes to the log; standard output stays a pipe for ReadLine to read the
    // PORT and EVENT lines.
    process_->setStandardErrorFile(base_.filePath(QStringLiteral("server.log")));
    // setsid makes the child lead its own session and process group, which lets Stop signal every
    // process it forks through a negative pid.
    process_->setChildProcessModifier([] { ::setsid(); });
    QStringList options;
    if (config_.logCommands) {
        options << QStringLiteral("--log-commands");
    }
    if (config_.announceSize) {
        options << QStringLiteral("--announce-size");
    }
    // With Tls::None the certificate and key paths are empty but still passed.
    process_->start(QString::fromLatin1(kPython),
                    QStringList{QStringLiteral(OSTREL_FTP_SERVER_SCRIPT),
                                QStringLiteral("--root"),
                                rootPath_,
                                QStringLiteral("--user"),
                                user_,
                                QStringLiteral("--password-file"),
                                passwordFile,
                                QStringLiteral("--host"),
                                config_.host,
                                QStringLiteral("--fault"),
                                QString::fromLatin1(kFaults[static_cast<int>(config_.fault)]),
                                QStringLiteral("--idle-seconds"),
                                QString::number(config_.idleSeconds),
                                QStringLiteral("--after-bytes"),
                                QString::number(config_.afterBytes),
                                QStringLiteral("--listing"),
                                listingFile,
                                QStringLiteral("--tls"),
                                QString::fromLatin1(kTlsModes[static_cast<int>(config_.tls)]),
                                QStringLiteral("--cert"),
                                certificatePath_,
                                QStringLiteral("--key"),
                                keyPath_} +
                        options);
    if (!process_->waitForStarted()) {
        *whyNot = QStringLiteral("cannot start %1").arg(QString::fromLatin1(kPython));
        return false;
    }
    QString line;
    // Only the first line is checked; any other text, or no line within kStartCapMs, fails the
    // start.
    if (!ReadLine(&line, kStartCapMs) || !line.startsWith(QLatin1String("PORT "))) {
        *whyNot = QStringLiteral("pyftpdlib did not start (see %1)")
                      .arg(base_.filePath(QStringLiteral("server.log")));
        return false;
    }
    // "PORT 2121" gives 2121 after the five-character prefix; no port is passed in, so the script
    // reports the one it took.
    port_ = line.mid(5).toInt();
    // After the port is known it is polled until a connect succeeds or the process exits.
    if (!WaitUntilAccepting(kStartCapMs)) {
        *whyNot = QStringLiteral("pyftpdlib does not accept connections");
        return false;
    }
    return true;
}

// Empty with TLS off, so the vsftpd configuration then has no ssl lines and ssl stays off.
QString FtpTestServer::VsftpdTlsLines() const {
    if (config_.tls == Tls::None) {
        return QString();
    }
    // vsftpd never logs in in clear once TLS is on, and by default requires data
    // connections to resume the control connection's session.
    return QStringLiteral(
               "ssl_enable=YES\nrsa_cert_file=%1\nrsa_private_key_file=%2\n"
               "ssl_ciphers=HIGH\nforce_local_logins_ssl=YES\n"
               "force_local_data_ssl=YES\nrequire_ssl_reuse=YES\nimplicit_ssl=%3\n")
        .arg(certificatePath_, keyPath_,
             config_.tls == Tls::Implicit ? QStringLiteral("YES") : QStringLiteral("NO"));
}

// Needs root, an installed vsftpd and the shared system account; the served folder is given to
// that account and vsftpd is started on a fresh port up to kPortAttempts times. Broken and
// PlainAfterAuth TLS modes are refused outright.
bool FtpTestServer::StartVsftpd(QString* whyNot) {
    if (config_.tls == Tls::Broken || config_.tls == Tls::PlainAfterAuth) {
        *whyNot = QStringLiteral("only pyftpdlib can break a handshake on purpose");
        return false;
    }
    if (::geteuid() != 0) {
        *whyNot = QStringLiteral("vsftpd logs in system accounts through PAM and needs root");
        return false;
    }
    if (!QFile::exists(QString::fromLatin1(kVsftpd))) {
        *whyNot = QStringLiteral("vsftpd is not installed");
        return false;
    }
    // Fills password_ from the shared file or a new secret; config_.password plays no part for
    // this kind.
    if (!EnsureAccount(&password_, whyNot)) {
        return false;
    }
    user_ = QString::fromLatin1(kAccount);
    const passwd* account = ::getpwnam(kAccount);
    if (account == nullptr) {
        *whyNot = QStringLiteral("account %1 is missing").arg(user_);
        return false;
    }
    // Kept so Own and the file helpers make files owned by the login account.
    ownerUid_ = static_cast<int>(account->pw_uid);
    ownerGid_ = static_cast<int>(account->pw_gid);
    // The account must reach its folder through the (root-owned) base folder.
    ::chmod(QFile::encodeName(base_.path()).constData(), 0711);
    Own(rootPath_);
    // The folder named in secure_chroot_dir is made in case it is missing.
    QDir().mkpath(QStringLiteral("/var/run/vsftpd/empty"));

    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        // Each attempt picks a new port and rewrites the configuration with it; Launch's failure
        // leads to the next attempt.
        port_ = FreeLoopbackPort();
        const QString configPath = base_.filePath(QStringLiteral("vsftpd.conf"));
        const QString config = QStringLiteral(
                                   "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                                   "listen_port=%1\nanonymous_enable=NO\nlocal_enable=YES\n"
                                   "write_enable=YES\nlocal_umask=022\nlocal_root=%2\n"
                                   "pasv_enable=YES\nport_enable=YES\nconnect_from_port_20=NO\n"
                                   "secure_chroot_dir=/var/run/vsftpd/empty\n"
                                   "pam_service_name=vsftpd\nseccomp_sandbox=NO\nbackground=NO\n"
                                   "max_clients=200\nmax_per_ip=200\nutf8_filesystem=YES\n"
                                   "delay_failed_login=0\nxferlog_enable=NO\n"
                                   "dirmessage_enable=NO\nuserlist_enable=NO\n")
                                   .arg(port_)
                                   .arg(rootPath_) +
                               VsftpdTlsLines();
        // vsftpd reads a configuration only when root owns it; nobody else may write it.
        if (!WritePrivateFile(configPath, config.toUtf8())) {
            *whyNot = QStringLiteral("cannot write %1").arg(configPath);
            return false;
        }
        // vsftpd gets the test's own environment unchanged.
        if (Launch(QString::fromLatin1(kVsftpd), {configPath},
                   QProcessEnvironment::systemEnvironment())) {
            return true;
        }
    }
    *whyNot = QStringLiteral("vsftpd did not start (see %1)")
                  .arg(base_.filePath(QStringLiteral("server.log")));
    // Reached only after every attempt failed; server.log then holds the last attempt's output.
    return false;
}

// TLSRequired is off only for Tls::Offered, so Required and Implicit make TLS mandatory; only
// Implicit adds UseImplicitSSL.
QString FtpTestServer::ProftpdTlsLines() const {
    if (config_.tls == Tls::None) {
        return QString();
    }
    // Debian's defaults: every data connection must resume the control connection's TLS
    // session, with TLS 1.3 offered.
    return QStringLiteral(
               "LoadModule mod_tls.c\nTLSEngine on\nTLSLog %1\n"
               "TLSProtocol TLSv1.2 TLSv1.3\n"
               "TLSECCertificateFile %2\nTLSECCertificateKeyFile %3\n"
               "TLSRequired %4\nTLSVerifyClient off\n%5")
        .arg(base_.filePath(QStringLiteral("tls.log")), certificatePath_, keyPath_,
             config_.tls == Tls::Offered ? QStringLiteral("off") : QStringLiteral("on"),
             config_.tls == Tls::Implicit ? QStringLiteral("TLSOptions UseImplicitSSL\n")
                                          : QString());
}

// Runs the unpacked proftpd as root with its own passwd and group files, so no system account is
// touched; user "ostrel" gets a fresh random password, stored as the hash from openssl passwd -6.
bool FtpTestServer::StartProftpd(QString* whyNot) {
    if (config_.tls == Tls::Broken || config_.tls == Tls::PlainAfterAuth) {
        *whyNot = QStringLiteral("only pyftpdlib can break a handshake on purpose");
        return false;
    }
    const QString unpacked = QStringLiteral(OSTREL_PROFTPD_ROOT);
    const QString program = unpacked + QStringLiteral("/usr/sbin/proftpd");
    if (::geteuid() != 0) {
        *whyNot = QStringLiteral("proftpd runs its sessions as the user nobody and needs root");
        return false;
    }
    if (!QFile::exists(program)) {
        *whyNot = QStringLiteral("proftpd is not unpacked in %1 (./ostrel.sh test unpacks it)")
                      .arg(unpacked);
        return false;
    }
    user_ = QStringLiteral("ostrel");
    // config_.password is not used for this kind; the password is always random.
    password_ = RandomSecret();
    QProcess hasher;
    hasher.start(QStringLiteral("openssl"),
                 {QStringLiteral("passwd"), QStringLiteral("-6"), QStringLiteral("-stdin")});
    // With -stdin openssl reads the password from one input line; closing the write channel ends
    // that input.
    hasher.write(password_.toUtf8() + '\n');
    hasher.closeWriteChannel();
    if (!hasher.waitForFinished(60000) || hasher.exitCode() != 0) {
        *whyNot = QStringLiteral("openssl passwd failed");
        return false;
    }
    const QByteArray hash = hasher.readAllStandardOutput().trimmed();
    // nobody:nogroup, which proftpd switches to, owns the files and must reach them.
    ownerUid_ = 65534;
    // Every file the helpers make is chowned to these ids.
    ownerGid_ = 65534;
    ::chmod(QFile::encodeName(base_.path()).constData(), 0711);
    Own(rootPath_);
    const QString passwdPath = base_.filePath(QStringLiteral("passwd"));
    const QString groupPath = base_.filePath(QStringLiteral("group"));
    // A passwd line is name:hash:uid:gid:gecos:home:shell, here
    // "ostrel:<hash>:65534:65534::<root>:/bin/false"; the home is the served folder, which
    // DefaultRoot ~ makes the client's root, and RequireValidShell off accepts /bin/false.
    if (!WritePrivateFile(passwdPath, user_.toUtf8() + ':' + hash + ":65534:65534::" +
                                          QFile::encodeName(rootPath_) + ":/bin/false\n") ||
        !WritePrivateFile(groupPath, "nogroup:x:65534:\n")) {
        *whyNot = QStringLiteral("cannot write the account files");
        return false;
    }
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        port_ = FreeLoopbackPort();
        const QString configPath = base_.filePath(QStringLiteral("proftpd.conf"));
        // The second arg call fills %2 to %5, every %2 included; "%m %J -> %s" in LogFormat holds
        // no digit after a percent sign, so arg leaves it for proftpd.
        const QString config =
            QStringLiteral(
                "ServerType standalone\nPort %1\nDefaultAddress 127.0.0.1\nSocketBindTight on\n"
                "UseIPv6 off\nUser nobody\nGroup nogroup\nPidFile %2/proftpd.pid\n"
                "ScoreboardFile %2/proftpd.score\nDelayTable none\nWtmpLog off\n"
                "UseReverseDNS off\nSystemLog %2/system.log\n"
                "LogFormat cmds \"%m %J -> %s\"\nExtendedLog %2/cmd.log ALL cmds\n"
                "ModulePath %3/usr/lib/proftpd\nAuthOrder mod_auth_file.c\n"
                "AuthUserFile %4\nAuthGroupFile %5\nRequireValidShell off\nDefaultRoot ~\n"
                "AllowOverwrite on\nMaxInstances 200\nPassivePorts 41000 41999\n")
                .arg(port_)
                .arg(base_.path(), unpacked, passwdPath, groupPath) +
            ProftpdTlsLines();
        if (!WritePrivateFile(configPath, config.toUtf8())) {
            *whyNot = QStringLiteral("cannot write %1").arg(configPath);
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Makes the unpacked binary load the libraries unpacked beside it.
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                           unpacked + QStringLiteral("/usr/lib/x86_64-linux-gnu"));
        if (Launch(program,
                   {QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-c"), configPath},
                   environment)) {
            return true;
        }
    }
    *whyNot = QStringLiteral("proftpd did not start (see %1)")
                  .arg(base_.filePath(QStringLiteral("server.log")));
    return false;
}

// Starts a daemon with standard output and error merged into server.log; true only when its port
// accepts within kStartCapMs. Any failure stops the process, so the next attempt starts from an
// empty process_.
bool FtpTestServer::Launch(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
    process_ = std::make_unique<QProcess>();
    // With output going to a file nothing reaches process_'s read buffer, so the EVENT helpers
    // find lines only for pyftpdlib.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(base_.filePath(QStringLiteral("server.log")));
    process_->setChildProcessModifier([] { ::setsid(); });
    process_->setProcessEnvironment(environment);
    process_->start(program, arguments);
    if (process_->waitForStarted() && WaitUntilAccepting(kStartCapMs)) {
        return true;
    }
    Stop();  // most likely the port was taken in between: the caller tries another
    return false;
}

// Each round tries one connect; if refused, it waits up to 50 ms for the process to end, which is
// also the pause between tries.
bool FtpTestServer::WaitUntilAccepting(int capMs) {
    const QDeadlineTimer deadline(capMs);
    while (!deadline.hasExpired()) {
        if (Accepts(config_.host, port_)) {
            return true;
        }
        // Polls the port; returns early when the server has died instead.
        if (process_->state() == QProcess::NotRunning || process_->waitForFinished(50)) {
            return false;
        }
    }
    return false;
}

// Waits up to capMs for a whole line on the process's standard output and returns it trimmed.
// waitForReadyRead gets the time left, at least 1 ms.
bool FtpTestServer::ReadLine(QString* line, int capMs) {
    const QDeadlineTimer deadline(capMs);
    while (!process_->canReadLine()) {
        if (deadline.hasExpired() || process_->state() == QProcess::NotRunning ||
            !process_->waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            // A line that completed together with the timeout or the process's end is still
            // returned.
            if (!process_->canReadLine()) {
                return false;
            }
        }
    }
    *line = QString::fromUtf8(process_->readLine()).trimmed();
    return true;
}

// True once event is in pendingEvents_, one copy of it removed. Other EVENT lines read while
// waiting are kept for later calls, lines without that prefix are dropped; false when no line
// arrives in time.
bool FtpTestServer::WaitForEvent(const QString& event, int capMs) {
    const QDeadlineTimer deadline(capMs);
    for (;;) {
        if (pendingEvents_.removeOne(event)) {
            return true;
        }
        QString line;
        // Each read gets only what is left of capMs, so a single wait does not restart the full
        // cap per line.
        if (!ReadLine(&line, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            return false;
        }
        if (line.startsWith(QLatin1String("EVENT "))) {
            pendingEvents_.append(line.mid(6));
        }
    }
}

// Drains lines that are ready or arrive within about 1 ms into pendingEvents_, keeping only EVENT
// lines, stripped of their six-character prefix.
void FtpTestServer::CollectEvents() {
    QString line;
    while (ReadLine(&line, 1)) {
        if (line.startsWith(QLatin1String("EVENT "))) {
            pendingEvents_.append(line.mid(6));
        }
    }
}

bool FtpTestServer::HasPrinted(const QString& event) {
    CollectEvents();
    // Leaves the event in place, unlike WaitForEvent and TakeEvents.
    return pendingEvents_.contains(event);
}

int FtpTestServer::TakeEvents(const QString& event) {
    CollectEvents();
    // Removes and counts every copy: three "EVENT x" lines give 3, and a second call gives 0
    // unless more arrived.
    return static_cast<int>(pendingEvents_.removeAll(event));
}

// Events of the form "command X" are returned as X in arrival order and removed; all other events
// stay for the other calls.
QStringList FtpTestServer::TakeCommands() {
    CollectEvents();
    static const QString kPrefix = QStringLiteral("command ");
    QStringList commands;
    for (auto it = pendingEvents_.begin(); it != pendingEvents_.end();) {
        if (it->startsWith(kPrefix)) {
            commands << it->mid(kPrefix.size());
            // erase returns the following element, so the loop moves on without skipping any.
            it = pendingEvents_.erase(it);
        } else {
            ++it;
        }
    }
    return commands;
}

// Does nothing without a process; otherwise sends SIGTERM to its group, SIGKILL after 5 s, then
// drops the QProcess, so process_ is null afterwards and a second call returns at once.
void FtpTestServer::Stop() {
    if (!process_) {
        return;
    }
    if (process_->state() != QProcess::NotRunning) {
        // kill with a negative pid signals the whole group, which exists because of setsid in the
        // child modifier.
        const qint64 pid = process_->processId();
        // The server leads its own process group: vsftpd's session processes go too.
        if (pid > 0) {
            ::kill(static_cast<pid_t>(-pid), SIGTERM);
        }
        if (!process_->waitForFinished(5000) && pid > 0) {
            ::kill(static_cast<pid_t>(-pid), SIGKILL);
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

QString FtpTestServer::ServerText() const {
    const bool v6 = config_.host.contains(QLatin1Char(':'));
    return (v6 ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2")).arg(config_.host).arg(port_);
}

QString FtpTestServer::LoginFolder() const {
    // vsftpd logs the account in at local_root, an absolute path on the machine; for the other
    // kinds the client sees the served folder as "/".
    return config_.kind == Kind::Vsftpd ? rootPath_ : QStringLiteral("/");
}

QString FtpTestServer::LocalPath(const QString& relative) const {
    // Plain concatenation: the relative path is not checked or normalised.
    return rootPath_ + QLatin1Char('/') + relative;
}

void FtpTestServer::Own(const QString& path) const {
    // Each helper builds a ServerFolder from the root and the owner ids; ownerUid_ and ownerGid_
    // are set only by StartVsftpd and StartProftpd.
    LoopbackServers::ServerFolder{rootPath_, ownerUid_, ownerGid_}.Own(path);
}

bool FtpTestServer::WriteFile(const QString& relative, const QByteArray& data) const {
    return LoopbackServers::ServerFolder{rootPath_, ownerUid_, ownerGid_}.WriteFile(relative, data);
}

bool FtpTestServer::MakeDirectory(const QString& relative) const {
    return LoopbackServers::ServerFolder{rootPath_, ownerUid_, ownerGid_}.MakeDirectory(relative);
}

bool FtpTestServer::MakeSymlink(const QString& relative, const QString& target) const {
    return LoopbackServers::ServerFolder{rootPath_, ownerUid_, ownerGid_}.MakeSymlink(relative,
                                                                                      target);
}

QByteArray FtpTestServer::ReadFile(const QString& relative) const {
    return LoopbackServers::ServerFolder{rootPath_, ownerUid_, ownerGid_}.ReadFile(relative);
}

bool FtpTestServer::Exists(const QString& relative) const {
    return LoopbackServers::ServerFolder{rootPath_, ownerUid_, ownerGid_}.Exists(relative);
}
