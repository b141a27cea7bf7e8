#pragma once

#include <QString>

#include <vector>

// A failure of the FTP service: a numeric code and a text. When the server refused
// something, code is its reply code (550, 530, ...) and text its reply; otherwise code
// is the transport's own error number (libcurl's CURLcode, or errno for local files)
// with a readable reason. A password never appears in a text.
struct FtpError {
    long code = 0;
    QString text;
};

// One entry of a folder listing, in the server's order.
struct FtpEntry {
    QString name;
    bool isDirectory = false;
};
using FtpListing = std::vector<FtpEntry>;

// Where to connect: parsed from what the user typed as the server ("host",
// "host:port", "[v6addr]:port", "ftp://host[:port]"). Port 21 by default.
struct FtpEndpoint {
    QString host;
    int port = 21;
    bool valid = false;
};
FtpEndpoint ParseServerText(const QString& serverText);
