#pragma once

#include "core/ftp/listing/ListingShapes.h"

// VMS: "NAME.EXT;1  155  2-JUL-2003 10:30:13.64  [GROUP,OWNER]  (RWED,RWED,RE,)", the
// fields after the name in any order; folders are "NAME.DIR;1".

namespace FtpListLines {

// "NAME.EXT;12": a name with its version number.
bool IsVmsName(QStringView text);

// A line that starts with a VMS name, or such a name and the line that followed it, joined.
std::optional<HostEntry> ParseVmsLine(const Fields& f);

}  // namespace FtpListLines
