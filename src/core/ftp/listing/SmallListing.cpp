/*
 * Reads the lines of several small families (NetWare, VShell, VxWorks and OS-9), each from a line
 * already cut into Fields. Each parser returns nullopt unless every field it checks fits. NetWare
 * uses UnixDateLength from the Unix listing: its result is taken as the number of fields the date
 * spans, with 0 meaning no date.
 */
#include "core/ftp/listing/SmallListing.h"

#include <QList>

#include "core/ftp/listing/UnixListing.h"

namespace FtpListLines {
namespace {

// "Feb-28-1998"
bool IsVxWorksDate(QStringView text) {
    // "Feb-28-1998" gives three parts; "Feb-28" or a date with more dashes fails.
    const QList<QStringView> parts = text.split(QLatin1Char('-'));
    return parts.size() == 3 && IsMonthName(parts[0]) && IsDayNumber(parts[1]) && IsYear(parts[2]);
}

}  // namespace

std::optional<HostEntry> ParseNetWareLine(const Fields& f) {
    // f[1] must be wrapped in "[" and "]"; its contents are not checked.
    if (f.Count() < 7 || !f[1].startsWith(QLatin1Char('[')) || !f[1].endsWith(QLatin1Char(']'))) {
        return std::nullopt;
    }
    const qsizetype length = UnixDateLength(f, 4);
    // The name must follow the date, so 4 + length must still be a field.
    if (length == 0 || 4 + length >= f.Count() || !AllDigits(f[3])) {
        return std::nullopt;
    }
    // Only a first field of exactly "d" marks a folder.
    return NamedEntry(f.RestFrom(4 + length), f[0] == QLatin1String("d"), false, Number(f[3]));
}

std::optional<HostEntry> ParseVShellLine(const Fields& f) {
    // The day must end with "," ("08,"); IsDayNumber chops that comma before checking 1 to 31.
    if (f.Count() < 6 || !IsMonthName(f[1]) || !f[2].endsWith(QLatin1Char(',')) ||
        !IsDayNumber(f[2]) || !IsYear(f[3]) || !IsClock(f[4])) {
        return std::nullopt;
    }
    return SlashMarkedEntry(f.RestFrom(5), false, Number(f[0]));
}

std::optional<HostEntry> ParseVxWorksLine(const Fields& f) {
    if (f.Count() < 4 || !IsVxWorksDate(f[1]) || !IsClock(f[2])) {
        return std::nullopt;
    }
    QStringView name = f.RestFrom(3);
    bool isDirectory = false;
    // Count() > 4 means "<DIR>" is a field of its own. "12 Feb-28-1998 10:00 docs <DIR>" gives
    // folder "docs", while a lone fourth field ending in "<DIR>" stays a file name.
    if (name.endsWith(QLatin1String("<DIR>")) && f.Count() > 4) {
        name.chop(5);
        while (!name.isEmpty() && Fields::IsBlank(name.back())) {
            name.chop(1);
        }
        isDirectory = true;
    }
    return NamedEntry(name, isDirectory, false, Number(f[0]));
}

std::optional<HostEntry> ParseOs9Line(const Fields& f) {
    if (f.Count() < 7) {
        return std::nullopt;
    }
    // Needs an owner of two dot-separated numbers, a date of digits/month/day, four digits in
    // f[2], eight attributes starting "d" or "-", hex in f[4] and a decimal size in f[5].
    const QList<QStringView> owner = f[0].split(QLatin1Char('.'));
    const QList<QStringView> date = f[1].split(QLatin1Char('/'));
    const QStringView attributes = f[3];
    if (owner.size() != 2 || !AllDigits(owner[0]) || !AllDigits(owner[1]) || date.size() != 3 ||
        !AllDigits(date[0]) || !IsMonthNumber(date[1]) || !IsDayNumber(date[2]) ||
        f[2].size() != 4 || !AllDigits(f[2]) || attributes.size() != 8 ||
        (attributes[0] != QLatin1Char('d') && attributes[0] != QLatin1Char('-'))) {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < attributes.size(); ++i) {
        if (!QStringView(u"sewr-").contains(attributes[i])) {
            return std::nullopt;
        }
    }
    for (const QChar c : f[4]) {
        if (!IsDigit(c) && !QStringView(u"abcdefABCDEF").contains(c)) {
            return std::nullopt;
        }
    }
    const std::optional<qint64> size = Number(f[5]);
    if (!size) {
        return std::nullopt;
    }
    return NamedEntry(f.RestFrom(6), attributes[0] == QLatin1Char('d'), false, size);
}

}  // namespace FtpListLines
