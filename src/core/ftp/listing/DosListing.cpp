/*
 * Recognises DOS/IIS and OS/2 listing lines from their split fields. A DOS line needs a date, a
 * time with an optional separate AM/PM field, then "<DIR>" or a size, and the rest is the name. An
 * OS/2 line starts with the size, then flags, a date and a clock.
 */
#include "core/ftp/listing/DosListing.h"

#include <algorithm>

#include "core/ftp/listing/ListingDates.h"

namespace FtpListLines {
namespace {

bool IsDosTime(QStringView text) {
    // "03:04PM", "15:04", "3:04am"
    if (text.endsWith(QLatin1String("AM"), Qt::CaseInsensitive) ||
        text.endsWith(QLatin1String("PM"), Qt::CaseInsensitive)) {
        // Drops the suffix so "03:04PM" is checked as the clock "03:04".
        text.chop(2);
    }
    return IsClock(text);
}

bool IsAmPm(QStringView text) {
    return text.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
}

// "04-23-103": an OS/2 date whose year may be counted from 1900.
bool IsOs2Date(QStringView text) {
    // Fixed positions: a two-digit month and day with dashes at indexes 2 and 5, then a two- or
    // three-digit year, as in "04-23-103".
    return text.size() >= 8 && text.size() <= 9 && text[2] == QLatin1Char('-') &&
           text[5] == QLatin1Char('-') && IsMonthNumber(text.left(2)) &&
           IsDayNumber(text.mid(3, 2)) && AllDigits(text.mid(6));
}

}  // namespace

bool IsDosDate(QStringView text) {
    qsizetype separators = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.')) {
            ++separators;
        } else if (!IsDigit(c)) {
            return false;
        }
    }
    // Any mix of the three separators counts, so "01-02/2020" also passes. The size limits of 6 to
    // 10 admit everything from "1-2-20" to "2020-01-02".
    return separators == 2 && text.size() >= 6 && text.size() <= 10;
}

std::optional<HostEntry> ParseDosLine(const Fields& f) {
    if (f.Count() < 4 || !IsDosDate(f[0]) || !IsDosTime(f[1])) {
        return std::nullopt;
    }
    qsizetype kind = 2;
    if (IsAmPm(f[kind])) {
        ++kind;  // "03:04 PM"
    }
    // A name field must follow the "<DIR>" or size field.
    if (kind + 1 >= f.Count()) {
        return std::nullopt;
    }
    const bool isDirectory = f[kind].compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0;
    const std::optional<qint64> size = isDirectory ? std::nullopt : GroupedNumber(f[kind]);
    if (!isDirectory && !size) {
        return std::nullopt;
    }
    return ListingDates::WithTime(
        NamedEntry(f.RestFrom(kind + 1), isDirectory, false, size),
        ListingDates::DosTime(f[0], f[1], kind == 3 ? f[2] : QStringView()));
}

std::optional<HostEntry> ParseOs2Line(const Fields& f) {
    bool isDirectory = false;
    qsizetype i = 1;
    // Between the size and the date: "DIR" and attribute letters.
    for (; i < f.Count() && i <= 3; ++i) {
        if (f[i] == QLatin1String("DIR")) {
            isDirectory = true;
        } else if (f[i].size() > 4 || !std::all_of(f[i].begin(), f[i].end(), [](QChar c) {
                       return QStringView(u"ARHS").contains(c);
                   })) {
            break;
        }
    }
    if (i + 2 >= f.Count() || !IsOs2Date(f[i]) || !IsClock(f[i + 1])) {
        return std::nullopt;
    }
    return NamedEntry(f.RestFrom(i + 2), isDirectory, false, Number(f[0]));
}

}  // namespace FtpListLines
