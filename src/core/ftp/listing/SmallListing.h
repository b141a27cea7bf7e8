#pragma once

#include "core/ftp/listing/ListingShapes.h"

// The smaller families: NetWare, VShell and VxWorks (which start with the size), OS-9.

namespace FtpListLines {

// "d [R----F--] supervisor            512       Jan 16 18:53    name"
std::optional<HostEntry> ParseNetWareLine(const Fields& f);

// "206876  Apr 04, 2000 21:06 name", "0  Dec 12, 2002 02:13 folder/"
std::optional<HostEntry> ParseVShellLine(const Fields& f);

// "2048    Feb-28-1998  05:23:30   name <DIR>"
std::optional<HostEntry> ParseVxWorksLine(const Fields& f);

// OS-9: "20.20 07/03/29 1026 d-ewrewr 2650 85920 name" (owner, yy/mm/dd, hhmm,
// attributes, sector, size).
std::optional<HostEntry> ParseOs9Line(const Fields& f);

}  // namespace FtpListLines
