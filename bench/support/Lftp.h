#pragma once

#include <QString>

class FtpTestServer;

// Runs lftp on the server with command after its login, the commands (password included)
// in a private script file at scriptPath, so no password is on a command line. The time
// from its start to its end, logins included, in milliseconds; -1 when it failed (said on
// stderr).
double RunLftp(const FtpTestServer& server, const QString& scriptPath, bool passive,
               const QString& command);
