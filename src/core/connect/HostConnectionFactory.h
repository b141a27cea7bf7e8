#pragma once

#include <QString>

#include <memory>

#include "core/host/HostConnection.h"

class Messenger;
class SettingsStore;

// The one place that knows the protocols: makes the connection the server text asks for
// by its scheme ("sftp://" is SFTP; "ftp://", "ftpes://", "ftps://" or none is FTP), not
// yet logged in. The connection keeps store and messenger for what it learns and asks
// while it lives (the servers that need passive mode, a certificate the system does not
// vouch for, a host key no known_hosts file lists), so both must outlive it.
std::unique_ptr<HostConnection> MakeHostConnection(const QString& serverText,
                                                   const QString& userName, const QString& password,
                                                   SettingsStore& store, Messenger& messenger);

// How the windows name a logged-in connection's protection: "SSH" for SFTP, "TLS" for
// FTP over TLS, "plain FTP" for FTP in clear.
QString ProtectionName(const QString& serverText, bool isProtected);
