/*
 * Builds lftp scripts for the test server and runs them as a child process, timed from its start
 * to its exit.
 */
#include "support/Lftp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

#include "support/FtpTestServer.h"

QString LftpFtpOpen(const FtpTestServer& server, bool passive) {
    return QStringLiteral("set ftp:passive-mode %1\nopen -u %2,%3 -p %4 %5\n")
        .arg(passive ? "on" : "off", server.User(), server.Password(),
             QString::number(server.Port()), server.Host());
}

double RunLftpScript(const QString& scriptPath, const QString& text,
                     const QProcessEnvironment& environment, QByteArray* output) {
    QFile script(scriptPath);
    // The file is made readable only by its owner before the password is written into it.
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !script.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        return -1;
    }
    script.write(text.toUtf8());
    script.close();
    QProcess lftp;
    lftp.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    lftp.start(QStringLiteral("lftp"), {QStringLiteral("-f"), scriptPath});
    // A run that takes over ten minutes or exits with a nonzero code counts as failed, and its
    // standard error is printed.
    if (!lftp.waitForFinished(600000) || lftp.exitCode() != 0) {
        std::fprintf(stderr, "lftp failed: %s\n", lftp.readAllStandardError().constData());
        return -1;
    }
    // The time is read before the output is copied, so copying does not add to the figure.
    const double milliseconds = clock.nsecsElapsed() / 1e6;
    if (output != nullptr) {
        *output = lftp.readAllStandardOutput();
    }
    return milliseconds;
}

double RunLftp(const FtpTestServer& server, const QString& scriptPath, bool passive,
               const QString& command) {
    // net:max-retries 1 allows one attempt per connection, and the closing quit ends the session
    // so the process exits.
    return RunLftpScript(scriptPath, QStringLiteral("set net:max-retries 1\n") +
                                         LftpFtpOpen(server, passive) + command +
                                         QStringLiteral("\nquit\n"));
}
