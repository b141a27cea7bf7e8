#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/host/HostTypes.h"

// Turns the text of a folder listing into entries. Pure functions: no connection, no
// state beyond one listing, so every server dialect can be checked against lines captured
// from it. The cost is linear in the length of the listing.
enum class FtpListFormat {
    Mlsd,  // RFC 3659 machine listing: "type=dir;modify=...; name"
    List,  // LIST output, whatever the server's dialect (see ParseListLine)
};

// One line of each format; nullopt for lines that name no entry ("total 12", blank
// lines, cdir/pdir facts, lines of no known shape) and for names that IsUsableEntryName
// refuses ("." and "..", names with "/", NUL, CR or LF).
std::optional<HostEntry> ParseMlsdLine(const QString& line);

// One LIST line read on its own. Known dialects: Unix "ls -l" (month names in several
// languages, numeric, ISO, slashed and dotted dates, both year and time, CJK dates, no
// date, numeric modes), DOS/IIS, EPLF, NetWare, OS/2, VMS, IBM AS/400, MVS data sets and
// PDS members, VShell, VxWorks, OS-9, Connect:Enterprise, and MLSD-style facts.
// A line that fits none gives no entry; a line that fits one never gives a guess.
std::optional<HostEntry> ParseListLine(const QString& line);

// The whole listing as it came over the data connection: lines ending in CRLF or LF,
// names in UTF-8 or raw bytes (DecodeHostName). Entries keep the server's order. Unlike
// ParseListLine, this reads the listing as a whole where single lines are ambiguous: VMS
// entries split over two lines, MVS listings whose headers say how to read the lines
// below them, and the blanks between MLSD facts and names (FactLines).
HostListing ParseFtpListing(const QByteArray& raw, FtpListFormat format);
