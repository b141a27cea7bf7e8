#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

class FtpTestServer;

// The lines that open an FTP session on the server, data connections passive or active.
QString LftpFtpOpen(const FtpTestServer& server, bool passive);

// Runs lftp on the commands in text, written first to a private script file at scriptPath so
// that no password is on a command line. The time from its start to its end, logins
// included, in milliseconds; -1 when it failed (said on stderr). output, when given, gets
// what lftp printed.
double RunLftpScript(
    const QString& scriptPath, const QString& text,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    QByteArray* output = nullptr);

// Runs lftp on the server with command after its login (one try per connection).
double RunLftp(const FtpTestServer& server, const QString& scriptPath, bool passive,
               const QString& command);
