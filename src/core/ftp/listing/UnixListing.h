#pragma once

#include "core/ftp/listing/ListingShapes.h"

// Unix "ls -l" and the servers that imitate it: its date forms in many languages, sizes,
// modes, lines without a date; numeric modes; Connect:Enterprise, which puts its flags
// where the mode goes.

namespace FtpListLines {

// "drwxr-xr-x", "-rw-r--r--+", "lrwxrwxrwx", "crw-rw-rw-@"
bool IsUnixModeString(QStringView text);

// Connect:Enterprise puts its own flags where the mode goes: "-C--E-----FTP".
bool IsFlagModeString(QStringView text);

// How many fields from i on make a Unix date that names its month or its year, 0 when
// they make none. NetWare writes its dates the same way.
qsizetype UnixDateLength(const Fields& f, qsizetype i);

// "drwxr-xr-x   2 user  group   4096 Jan  5 12:34 name with  spaces". The date is the
// anchor: everything after it, less the one separating blank, is the name, so runs of
// blanks inside a name survive; the field before it is the size.
std::optional<HostEntry> ParseUnixLine(const Fields& f);

// "0100644   500  101   12345    123456789       name": octal mode, owner, group, size
// and time as numbers.
std::optional<HostEntry> ParseNumericUnixLine(const Fields& f);

}  // namespace FtpListLines
