#include "support/Lftp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

#include "support/FtpTestServer.h"

double RunLftp(const FtpTestServer& server, const QString& scriptPath, bool passive,
               const QString& command) {
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !script.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        return -1;
    }
    script.write(QStringLiteral("set ftp:passive-mode %1\nset net:max-retries 1\n"
                                "open -u %2,%3 -p %4 %5\n%6\nquit\n")
                     .arg(passive ? "on" : "off", server.User(), server.Password(),
                          QString::number(server.Port()), server.Host(), command)
                     .toUtf8());
    script.close();
    QProcess lftp;
    QElapsedTimer clock;
    clock.start();
    lftp.start(QStringLiteral("lftp"), {QStringLiteral("-f"), scriptPath});
    if (!lftp.waitForFinished(600000) || lftp.exitCode() != 0) {
        std::fprintf(stderr, "lftp failed: %s\n", lftp.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}
