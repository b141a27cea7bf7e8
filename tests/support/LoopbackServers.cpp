/*
 * Small helpers for the real-server fixtures: secrets, loopback port probing, a machine-wide
 * account lock, a child process fed on standard input, and ServerFolder, which writes into a
 * server's folder and hands each new entry to the server's account. None of the functions keep
 * state between calls, and ServerFolder holds only its root and ids.
 */
#include "support/LoopbackServers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LoopbackServers {

// Four 32-bit numbers written in base 36 and joined; each gives 1 to 7 lowercase letters or
// digits, since 36^6 < 2^32 <= 36^7, so the text is 4 to 28 characters long.
QString RandomSecret() {
    QString secret;
    for (int i = 0; i < 4; ++i) {
        secret += QString::number(QRandomGenerator::system()->generate(), 36);
    }
    return secret;
}

bool WritePrivateFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // Owner read and write only, set before any data is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(data) == data.size();
}

// Binding to port 0 makes the kernel pick an unused port, and getsockname reads which one it
// picked. The socket is closed before returning, so another program can take the port before the
// caller binds it; any failure gives 0.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

bool Accepts(const QString& host, int port) {
    // Any colon makes the host an IPv6 literal; otherwise it is parsed as dotted IPv4.
    const bool v6 = host.contains(QLatin1Char(':'));
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    int result = -1;
    if (v6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, host.toLatin1().constData(), &address.sin6_addr);
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    ::close(fd);
    // A blocking connect that succeeds only when something is listening right now; the socket is
    // closed straight away either way.
    return result == 0;
}

AccountLock::AccountLock() {
    // Without root the folder or the file cannot be made, open fails, fd_ stays -1 and the object
    // does nothing.
    QDir().mkpath(QStringLiteral("/var/lib/ostrel-tests"));
    ::chmod("/var/lib/ostrel-tests", 0700);
    // O_CLOEXEC keeps the lock's descriptor out of useradd, chpasswd and userdel, which are
    // started while it is held.
    fd_ = ::open("/var/lib/ostrel-tests/account.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_EX waits until no other holder is left; on failure fd_ is set to -1 so the destructor
    // does not unlock.
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

AccountLock::~AccountLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

int RunWithInput(const QString& program, const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    // The child's standard error goes to the test's own, so tool complaints show in the test
    // output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        return -1;
    }
    process.write(input);
    // Closing the write channel sends end of file, which tools such as chpasswd wait for before
    // acting.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // A crash also gives -1, like a program that never started.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void ServerFolder::Own(const QString& path) const {
    // lchown changes a symlink itself rather than its target; uid -1 leaves everything with the
    // test's account, and a failure only warns.
    if (uid >= 0 && ::lchown(QFile::encodeName(path).constData(), static_cast<uid_t>(uid),
                             static_cast<gid_t>(gid)) != 0) {
        qWarning("cannot hand %s to the server account", qPrintable(path));
    }
}

bool ServerFolder::WriteFile(const QString& relative, const QByteArray& data) const {
    QFile file(LocalPath(relative));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        return false;
    }
    // Closed first so the data is flushed before ownership changes.
    file.close();
    Own(file.fileName());
    return true;
}

bool ServerFolder::MakeDirectory(const QString& relative) const {
    // mkpath may create parent folders too, but Own is applied to the deepest folder only.
    if (!QDir().mkpath(LocalPath(relative))) {
        return false;
    }
    Own(LocalPath(relative));
    return true;
}

bool ServerFolder::MakeSymlink(const QString& relative, const QString& target) const {
    // The target is stored as given; a relative target resolves from the link's own folder, and an
    // existing entry at the link path makes this fail.
    if (::symlink(QFile::encodeName(target).constData(),
                  QFile::encodeName(LocalPath(relative)).constData()) != 0) {
        return false;
    }
    Own(LocalPath(relative));
    return true;
}

QByteArray ServerFolder::ReadFile(const QString& relative) const {
    QFile file(LocalPath(relative));
    // Empty both for an unreadable file and for an empty one; Exists tells them apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ServerFolder::Exists(const QString& relative) const {
    // QFileInfo::exists follows symlinks, so a link whose target is gone counts only through
    // isSymLink.
    return QFileInfo::exists(LocalPath(relative)) || QFileInfo(LocalPath(relative)).isSymLink();
}

}  // namespace LoopbackServers
