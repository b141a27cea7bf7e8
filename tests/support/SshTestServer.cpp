/*
 * Runs OpenSSH's sshd as root for a freshly made system account whose home, keys, configuration
 * and log live in one temporary folder. Start checks for root, the sshd binary and the folder,
 * then Prepare makes the account, password and keys, and StartDaemon writes the configuration and
 * starts sshd on a probed port. Stop, called by the destructor, ends the daemon's process group,
 * every process of the account, the agent, and then removes the account under the shared account
 * lock. The file helpers wrap the home and the account's ids in a ServerFolder for each call.
 */
#include "support/SshTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/LoopbackServers.h"

#ifndef OSTREL_SFTP_SERVER_SCRIPT
#error "OSTREL_SFTP_SERVER_SCRIPT must name tests/support/sftp_server.py"
#endif

using LoopbackServers::Accepts;
using LoopbackServers::FreeLoopbackPort;
using LoopbackServers::RandomSecret;
using LoopbackServers::RunWithInput;
using LoopbackServers::WritePrivateFile;

namespace {

constexpr char kSshd[] = "/usr/sbin/sshd";
constexpr char kPython[] = "/usr/bin/python3";
// Upper bound, in milliseconds, both for sshd to accept a connection and for the agent's socket to
// appear.
constexpr int kStartCapMs = 20000;
// The probed port may be taken before sshd binds it, so each attempt probes a new one.
constexpr int kPortAttempts = 5;

// Output is standard output followed by standard error, not interleaved; a crash or a failed start
// gives exit code -1.
QString Run(const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess process;
    process.start(program, arguments);
    // Generous: userdel removes a home that a benchmark filled with a gigabyte and
    // 20,000 files, on a machine that may be busy.
    process.waitForFinished(600000);
    *exitCode = process.exitStatus() == QProcess::NormalExit && process.error() != QProcess::FailedToStart
                    ? process.exitCode()
                    : -1;
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

// "256 SHA256:abc... comment (ED25519)" from ssh-keygen -l: the second field.
QString FingerprintOf(const QString& publicKey) {
    int code = 0;
    const QString line = Run(QStringLiteral("ssh-keygen"),
                             {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
                              QStringLiteral("-f"), publicKey},
                             &code);
    // Empty when ssh-keygen fails.
    return code == 0 ? line.section(QLatin1Char(' '), 1, 1) : QString();
}

// The key type and the base64 key, without the comment: "ssh-ed25519 AAAA... ostrel-test" gives
// "ssh-ed25519 AAAA..."; empty when the file is unreadable or has fewer than two fields.
QByteArray PublicKeyFields(const QString& publicKey) {
    QFile file(publicKey);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
    return fields.size() >= 2 ? fields[0] + ' ' + fields[1] : QByteArray();
}

}  // namespace

// QTemporaryDir replaces the XXXXXX; the folder goes away when base_ is destroyed, which happens
// after the destructor's Stop has removed the account.
SshTestServer::SshTestServer(const Config& config)
    : config_(config), base_(QDir::tempPath() + QStringLiteral("/ostrel-ssh-XXXXXX")) {}

SshTestServer::~SshTestServer() {
    Stop();
}

// When Prepare or StartDaemon fails, the server is destroyed here, so its destructor removes any
// account already made.
std::unique_ptr<SshTestServer> SshTestServer::Start(const Config& config, QString* whyNot) {
    std::unique_ptr<SshTestServer> server(new SshTestServer(config));
    QString reason;
    if (::geteuid() != 0) {
        reason = QStringLiteral("sshd logs in system accounts and needs root");
    } else if (!QFile::exists(QString::fromLatin1(kSshd))) {
        reason = QStringLiteral("sshd is not installed (Debian package openssh-server)");
    } else if (!server->base_.isValid()) {
        reason = QStringLiteral("no temporary folder");
    } else if (server->Prepare(&reason) && server->StartDaemon(&reason)) {
        return server;
    }
    if (whyNot != nullptr) {
        *whyNot = reason;
    }
    return nullptr;
}

bool SshTestServer::MakeKey(const QString& path, const QString& passphrase, QString* fingerprint,
                            QString* whyNot) {
    int code = 0;
    // With an empty passphrase, -N gives an unencrypted key; the private key is written to path
    // and the public key to path.pub.
    const QString output =
        Run(QStringLiteral("ssh-keygen"),
            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
             QStringLiteral("-N"), passphrase, QStringLiteral("-C"), QStringLiteral("ostrel-test"),
             QStringLiteral("-f"), path},
            &code);
    if (code != 0) {
        *whyNot = QStringLiteral("ssh-keygen failed: %1").arg(output);
        return false;
    }
    if (fingerprint != nullptr) {
        *fingerprint = FingerprintOf(path + QStringLiteral(".pub"));
    }
    return true;
}

// The account, its home inside the temporary folder, the keys and the configuration.
bool SshTestServer::Prepare(QString* whyNot) {
    // The account reaches its home through the (root-owned) temporary folder.
    ::chmod(QFile::encodeName(base_.path()).constData(), 0711);
    // "ostrels" plus eight lowercase characters, 15 at most, such as "ostrelsk3j9x0ab"; useradd
    // accepts lowercase names.
    user_ = QStringLiteral("ostrels") + RandomSecret().left(8).toLower();
    password_ = RandomSecret();
    home_ = base_.filePath(QStringLiteral("home"));
    // Held until Prepare returns, covering useradd and chpasswd.
    const LoopbackServers::AccountLock lock;  // programs side by side take turns
    if (RunWithInput(QStringLiteral("useradd"),
                     {QStringLiteral("-m"), QStringLiteral("-d"), home_, QStringLiteral("-s"),
                      QStringLiteral("/bin/sh"), user_},
                     {}) != 0) {
        *whyNot = QStringLiteral("useradd %1 failed").arg(user_);
        // Cleared so that Stop does not run userdel for an account that was never made.
        user_.clear();
        return false;
    }
    // chpasswd reads "user:password" lines on standard input; on failure user_ stays set so Stop
    // still removes the account.
    if (RunWithInput(QStringLiteral("chpasswd"), {}, (user_ + QLatin1Char(':') + password_ + QLatin1Char('\n')).toUtf8()) != 0) {
        *whyNot = QStringLiteral("chpasswd for %1 failed").arg(user_);
        return false;
    }
    const passwd* account = ::getpwnam(user_.toUtf8().constData());
    if (account == nullptr) {
        *whyNot = QStringLiteral("account %1 is missing").arg(user_);
        return false;
    }
    // These ids own the files the helpers write and select the account's processes in
    // SessionProcesses.
    uid_ = static_cast<int>(account->pw_uid);
    gid_ = static_cast<int>(account->pw_gid);
    // The skeleton's dot files would be listed in every test's login folder.
    for (const QFileInfo& entry : QDir(home_).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile::remove(entry.filePath());
    }
    // The keys live beside the home, not in it, so they never appear in a login folder.
    const QString keys = base_.filePath(QStringLiteral("keys"));
    QDir().mkpath(keys);
    hostKey_ = keys + QStringLiteral("/host_ed25519");
    otherHostKey_ = keys + QStringLiteral("/other_host_ed25519");
    plainKey_ = keys + QStringLiteral("/plain_ed25519");
    lockedKey_ = keys + QStringLiteral("/locked_ed25519");
    // Host keys need no passphrase because sshd loads them unattended; the chain stops at the
    // first failure, with whyNot already set by MakeKey.
    if (!MakeKey(hostKey_, QString(), &fingerprint_, whyNot) ||
        !MakeKey(otherHostKey_, QString(), &otherFingerprint_, whyNot) ||
        !MakeKey(plainKey_, QString(), nullptr, whyNot) ||
        !MakeKey(lockedKey_, LockedKeyPassphrase(), nullptr, whyNot)) {
        return false;
    }
    // One line per accepted client key: the plain one and the one with a passphrase.
    const QByteArray authorized = PublicKeyFields(plainKey_ + QStringLiteral(".pub")) + '\n' +
                                  PublicKeyFields(lockedKey_ + QStringLiteral(".pub")) + '\n';
    if (!WritePrivateFile(base_.filePath(QStringLiteral("authorized_keys")), authorized)) {
        *whyNot = QStringLiteral("cannot write the authorized keys");
        return false;
    }
    ::chmod(QFile::encodeName(base_.filePath(QStringLiteral("authorized_keys"))).constData(), 0644);
    // sshd refuses to start without its privilege separation folder.
    QDir().mkpath(QStringLiteral("/run/sshd"));
    return true;
}

bool SshTestServer::StartDaemon(QString* whyNot) {
    // Indexed by the Sftp value, so the order must match the enum; the first two entries are never
    // read, as the switch handles InternalSftp and None.
    static const char* const kFaults[] = {"", "", "hostile-names", "endless-folder",
                                          "shrinking-file", "refused-write"};
    QString subsystem;
    switch (config_.sftp) {
        case Sftp::InternalSftp:
            subsystem = QStringLiteral("Subsystem sftp internal-sftp -l INFO\n");
            break;
        case Sftp::None:
            break;
        default:
            // The Python SFTP server is run with the fault named for this configuration.
            subsystem = QStringLiteral("Subsystem sftp %1 %2 --fault %3\n")
                            .arg(QString::fromLatin1(kPython),
                                 QStringLiteral(OSTREL_SFTP_SERVER_SCRIPT),
                                 QString::fromLatin1(kFaults[static_cast<int>(config_.sftp)]));
            break;
    }
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        port_ = FreeLoopbackPort();
        const QString configPath = base_.filePath(QStringLiteral("sshd_config"));
        // UsePAM no makes sshd check the password itself; StrictModes no lets it accept key files
        // in the root-owned temporary folder; AllowUsers admits only the test account; MaxStartups
        // and MaxSessions allow many connections at once.
        const QString config =
            QStringLiteral(
                "ListenAddress 127.0.0.1\nHostKey %1\nPidFile none\nUsePAM no\n"
                "PasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                "PubkeyAuthentication yes\nAuthorizedKeysFile %2\nStrictModes no\n"
                "AllowUsers %3\nUseDNS no\nMaxStartups 50\nMaxSessions 50\n"
                "LogLevel VERBOSE\nAllowAgentForwarding no\nAllowTcpForwarding no\n"
                "X11Forwarding no\nPrintMotd no\n")
                .arg(hostKey_, base_.filePath(QStringLiteral("authorized_keys")), user_) +
            subsystem;
        if (!WritePrivateFile(configPath, config.toUtf8())) {
            *whyNot = QStringLiteral("cannot write %1").arg(configPath);
            return false;
        }
        daemon_ = std::make_unique<QProcess>();
        daemon_->setProcessChannelMode(QProcess::MergedChannels);
        // sshd's merged output is what Log returns.
        daemon_->setStandardOutputFile(base_.filePath(QStringLiteral("sshd.log")));
        // setsid makes sshd lead its own process group, so Stop can signal every per-connection
        // child through the negative pid.
        daemon_->setChildProcessModifier([] { ::setsid(); });
        // -D keeps sshd in the foreground, so it stays this QProcess, and -e sends its log to
        // standard error.
        daemon_->start(QString::fromLatin1(kSshd),
                       {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), configPath,
                        QStringLiteral("-p"), QString::number(port_)});
        if (daemon_->waitForStarted()) {
            const QDeadlineTimer deadline(kStartCapMs);
            while (!deadline.hasExpired() && daemon_->state() == QProcess::Running) {
                if (Accepts(QStringLiteral("127.0.0.1"), port_)) {
                    return true;
                }
                // Waits up to 50 ms between probes and returns early if sshd exits, for instance
                // because the port was taken, which ends the loop and moves on to the next
                // attempt.
                daemon_->waitForFinished(50);
            }
        }
        daemon_->kill();
        daemon_->waitForFinished(5000);
        daemon_.reset();
    }
    *whyNot = QStringLiteral("sshd did not start (see %1)").arg(base_.filePath(QStringLiteral("sshd.log")));
    return false;
}

QString SshTestServer::StartAgent() {
    const QString socket = base_.filePath(QStringLiteral("agent.sock"));
    agent_ = std::make_unique<QProcess>();
    agent_->setProcessChannelMode(QProcess::MergedChannels);
    // -D keeps the agent in the foreground and -a puts its socket at a fixed path inside the
    // temporary folder.
    agent_->start(QStringLiteral("ssh-agent"), {QStringLiteral("-D"), QStringLiteral("-a"), socket});
    const QDeadlineTimer deadline(kStartCapMs);
    // The agent is usable once its socket file exists; the wait also ends at the deadline or when
    // the agent exits.
    while (!QFileInfo::exists(socket) && !deadline.hasExpired() &&
           agent_->state() != QProcess::NotRunning) {
        agent_->waitForReadyRead(50);
    }
    QProcess add;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SSH_AUTH_SOCK"), socket);
    add.setProcessEnvironment(environment);
    add.start(QStringLiteral("ssh-add"), {plainKey_});
    add.waitForFinished(60000);
    // The socket path is returned only when ssh-add loaded the plain key.
    return add.exitStatus() == QProcess::NormalExit && add.exitCode() == 0 ? socket : QString();
}

// A process counts when its /proc folder belongs to the account; names that are not numbers, such
// as "self", are skipped, and before Prepare has read the ids the list is empty.
QList<int> SshTestServer::SessionProcesses() const {
    QList<int> ids;
    if (uid_ < 0) {
        return ids;
    }
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const int pid = name.toInt(&numeric);
        struct stat info {};
        if (numeric && ::stat(QFile::encodeName(QStringLiteral("/proc/") + name).constData(), &info) == 0 &&
            static_cast<int>(info.st_uid) == uid_) {
            ids << pid;
        }
    }
    return ids;
}

void SshTestServer::Stop() {
    if (daemon_) {
        const qint64 pid = daemon_->processId();
        // The negative pid reaches the whole group: the listener and its session children.
        if (pid > 0 && daemon_->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(-pid), SIGTERM);  // the listener leads its group
        }
        // Processes still running after five seconds get SIGKILL.
        if (!daemon_->waitForFinished(5000) && pid > 0) {
            ::kill(static_cast<pid_t>(-pid), SIGKILL);
            daemon_->waitForFinished(5000);
        }
        daemon_.reset();
    }
    // A session's processes run as the account; they go before the account does.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QList<int> ids = SessionProcesses();
        if (ids.isEmpty()) {
            break;
        }
        for (const int pid : ids) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        ::usleep(20000);
    }
    if (agent_) {
        agent_->terminate();
        agent_->waitForFinished(5000);
        agent_.reset();
    }
    if (!user_.isEmpty()) {
        // userdel -r also removes the home, and -f removes the account even while it still has
        // processes; its exit code is not checked.
        const LoopbackServers::AccountLock lock;
        int code = 0;
        Run(QStringLiteral("userdel"), {QStringLiteral("-r"), QStringLiteral("-f"), user_}, &code);
        user_.clear();
    }
}

QByteArray SshTestServer::Log() const {
    QFile file(base_.filePath(QStringLiteral("sshd.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SshTestServer::ServerText() const {
    return QStringLiteral("sftp://127.0.0.1:%1").arg(port_);
}

QByteArray SshTestServer::KnownHostsLine() const {
    return "[127.0.0.1]:" + QByteArray::number(port_) + ' ' +
           PublicKeyFields(hostKey_ + QStringLiteral(".pub"));
}

// The same host and port paired with the other key, so a client that trusts this line sees the
// server's key as changed.
QByteArray SshTestServer::OtherKnownHostsLine() const {
    return "[127.0.0.1]:" + QByteArray::number(port_) + ' ' +
           PublicKeyFields(otherHostKey_ + QStringLiteral(".pub"));
}

// A new ServerFolder for each call; with uid_ still -1 the files keep the test's owner.
bool SshTestServer::WriteFile(const QString& relative, const QByteArray& data) const {
    return LoopbackServers::ServerFolder{home_, uid_, gid_}.WriteFile(relative, data);
}

bool SshTestServer::MakeDirectory(const QString& relative) const {
    return LoopbackServers::ServerFolder{home_, uid_, gid_}.MakeDirectory(relative);
}

bool SshTestServer::MakeSymlink(const QString& relative, const QString& target) const {
    return LoopbackServers::ServerFolder{home_, uid_, gid_}.MakeSymlink(relative, target);
}

QByteArray SshTestServer::ReadFile(const QString& relative) const {
    return LoopbackServers::ServerFolder{home_, uid_, gid_}.ReadFile(relative);
}

bool SshTestServer::Exists(const QString& relative) const {
    return LoopbackServers::ServerFolder{home_, uid_, gid_}.Exists(relative);
}
