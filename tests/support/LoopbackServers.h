#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small pieces the real-server fixtures share.
namespace LoopbackServers {

// A port on 127.0.0.1 that was free a moment ago (0 when none could be found).
int FreeLoopbackPort();
// Whether host:port accepts a TCP connection now.
bool Accepts(const QString& host, int port);
// A random text of letters and digits, for passwords and account names.
QString RandomSecret();
// Writes data to path, readable and writable by the owner only.
bool WritePrivateFile(const QString& path, const QByteArray& data);
// Runs program with input on its standard input; its exit code, -1 when it did not run.
int RunWithInput(const QString& program, const QStringList& arguments, const QByteArray& input);

// Holds the machine-wide lock under which test programs running side by side add and
// remove system accounts: useradd, chpasswd and userdel refuse to run while another one
// holds the password files, so they take turns. Without the lock (not root) it does
// nothing.
class AccountLock {
public:
    AccountLock();
    ~AccountLock();
    AccountLock(const AccountLock&) = delete;
    AccountLock& operator=(const AccountLock&) = delete;

private:
    int fd_ = -1;
};

// A server's folder on the local disk, whose files belong to the account the server runs
// as (uid -1: they stay the test's own).
struct ServerFolder {
    QString root;
    int uid = -1;
    int gid = -1;

    QString LocalPath(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    void Own(const QString& path) const;
    bool WriteFile(const QString& relative, const QByteArray& data) const;
    bool MakeDirectory(const QString& relative) const;
    bool MakeSymlink(const QString& relative, const QString& target) const;
    QByteArray ReadFile(const QString& relative) const;
    bool Exists(const QString& relative) const;
};

}  // namespace LoopbackServers
