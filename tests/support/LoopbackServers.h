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

}  // namespace LoopbackServers
