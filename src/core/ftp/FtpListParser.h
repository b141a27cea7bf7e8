#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/ftp/FtpTypes.h"

// Turns the text of a folder listing into entries. Pure functions: no connection, no
// state, so every server dialect can be checked against lines captured from it.
enum class FtpListFormat {
    Mlsd,  // RFC 3659 machine listing: "type=dir;modify=...; name"
    List,  // LIST output: Unix "ls -l" style or DOS/IIS style
};

// One line of each format; nullopt for lines that name no entry ("total 12", blank
// lines, cdir/pdir facts, lines of no known shape) and for names that IsUsableEntryName
// refuses ("." and "..", names with "/", NUL, CR or LF).
std::optional<FtpEntry> ParseMlsdLine(const QString& line);
std::optional<FtpEntry> ParseListLine(const QString& line);

// The whole listing as it came over the data connection: lines ending in CRLF or LF,
// names in UTF-8. Entries keep the server's order.
FtpListing ParseFtpListing(const QByteArray& raw, FtpListFormat format);
