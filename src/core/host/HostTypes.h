#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// What kind of failure a HostError describes; it tells the caller how to read code.
enum class HostErrorKind {
    None,
    ServerReply,  // code is the server's reply code, text its reply
    Transport,    // code is the transport's own error number (network, protocol, time-out)
    LocalFile,    // code is errno of a local file operation
    Cancelled,    // Cancel() stopped the operation
    Stalled,      // no byte moved for the stall time-out
    Refused,      // a name with CR, LF or NUL, or a bad server text; nothing was sent
};

// A failure of a host connection: a numeric code and a text. When the server refused
// something, code is its reply code (550, 530, ...) and text its reply; otherwise code
// is the transport's own error number (libcurl's CURLcode for FTP, or errno for local
// files) with a readable reason. A password never appears in a text.
struct HostError {
    long code = 0;
    QString text;
    HostErrorKind kind = HostErrorKind::None;
};

// One entry of a folder listing, in the server's order.
struct HostEntry {
    QString name;
    bool isDirectory = false;
    // A symbolic link whose listing did not say what it points to (LIST shows
    // "name -> target"); isDirectory is then the connection's best knowledge of the target.
    bool isLink = false;
    // The size the listing gives, -1 where it gives none (devices, and dialects that show
    // no size). A plain file's is its length in bytes; a folder's or a link's is its own
    // (the server's folder record, the link's text), not what a download would bring.
    qint64 size = -1;
    // When the entry was last modified (UTC), where the listing says; invalid otherwise.
    QDateTime modified;
    // How finely modified is told: 1 for MLSD and SFTP; a LIST line's time may be to the
    // minute (60) or a date alone (a day).
    qint64 precisionSeconds = 1;
    // What names this very file or folder on the server, whatever path leads to it (the
    // "unique" fact of a machine listing); empty where the server tells nothing. Two
    // entries with the same text are one folder, reached once through a link.
    QString unique;
};
using HostListing = std::vector<HostEntry>;

// What a server tells of one file: -1 and an invalid time where it tells nothing.
struct HostFileInfo {
    qint64 size = -1;
    QDateTime modified;           // UTC
    qint64 precisionSeconds = 1;  // as HostEntry's
};

// A download that may go on from bytes already there, and what a cut one leaves behind.
struct HostResume {
    // In: the temporary file a cut download of the same file left, continued when it is
    // still there. Out: the one this download leaves when it is cut in turn, else empty.
    QString partialPath;
    // Without a partial file: go on from the end of the target itself (a smaller target
    // the user chose to resume) instead of starting afresh.
    bool fromTarget = false;
    // Out: why the download started over after all, when it did.
    QString note;
    // In: the host file's size as a listing told it, -1 when unknown. It stands in for
    // asking the server before the file comes; where it and what arrived disagree, the
    // server is asked after all.
    qint64 listedSize = -1;
};
