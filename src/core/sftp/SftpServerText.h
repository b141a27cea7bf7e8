#pragma once

#include <QString>

// Where an SFTP connection goes: parsed from what the user typed as the server,
// "sftp://host", "sftp://host:port" or "sftp://[IPv6 address]:port" (port 22 by default;
// a trailing "/" is allowed).
struct SftpEndpoint {
    QString host;
    int port = 22;
    bool valid = false;
};

// Whether the server text asks for SFTP: it begins with "sftp://", in any letter case.
bool IsSftpServerText(const QString& serverText);
SftpEndpoint ParseSftpServerText(const QString& serverText);
