#pragma once

#include "core/ftp/listing/ListingShapes.h"

// Listings meant for programs: MLSD facts (RFC 3659), in an MLSD listing or in answer to
// LIST, and EPLF.

namespace FtpListLines {

// "type=file;size=12;modify=20200101000000;" with every fact a name, "=" and a value.
bool IsFactList(QStringView facts);

// The facts end at the first blank (RFC 3659); some servers put a tab there instead.
std::optional<HostEntry> ParseFactLine(QStringView line);

// EPLF (Bernstein): "+i8388621.48594,m825718503,r,s280,up755\tname". Facts separated by
// commas, a tab, the name. "/" marks a folder, "s" gives the size.
std::optional<HostEntry> ParseEplfLine(QStringView line);

}  // namespace FtpListLines
