#pragma once

#include "core/ftp/listing/ListingShapes.h"

// DOS and IIS, and OS/2, whose lines look much alike.

namespace FtpListLines {

// "01-02-20", "01-02-2020", "2020-01-02", "01/02/2020", "02.01.2020"; AS/400 writes its
// dates so too.
bool IsDosDate(QStringView text);

// "01-02-20  03:04PM       <DIR>          name with spaces"
// "01-02-2020  15:04             1234 file.txt"
std::optional<HostEntry> ParseDosLine(const Fields& f);

// "36611      A    04-23-103  10:57  name", "    0 DIR       02-11-103  16:15  name"
std::optional<HostEntry> ParseOs2Line(const Fields& f);

}  // namespace FtpListLines
