#pragma once

#include <QString>

// How a connection uses TLS, chosen by the form of the server text.
enum class FtpSecurity {
    // "host", "ftp://host": TLS (AUTH TLS) when the server offers it, plain FTP when it
    // does not. A server that accepts AUTH TLS and then fails the handshake fails the
    // login: the password never goes out in clear after that.
    WhenOffered,
    // "ftpes://host": AUTH TLS or nothing; a server without TLS fails the login.
    Required,
    // "ftps://host": TLS from the first byte (port 990 by default).
    Implicit,
    // No TLS at all: never parsed, only set for a server that spoke TLS before and does
    // not now, once the user chose to connect to it without TLS.
    Off,
};

// Where to connect: parsed from what the user typed as the server ("host",
// "host:port", "[v6addr]:port", "ftp://host[:port]", "ftpes://host[:port]",
// "ftps://host[:port]"). Port 21 by default, 990 for "ftps://".
struct FtpEndpoint {
    QString host;
    int port = 21;
    FtpSecurity security = FtpSecurity::WhenOffered;
    bool valid = false;
};
FtpEndpoint ParseServerText(const QString& serverText);
