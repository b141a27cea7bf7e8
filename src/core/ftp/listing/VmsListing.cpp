/*
 * Recognizes a VMS directory line by a versioned name in its first field, then sorts every later
 * field by its shape into date, size, clock, bracketed owner or protection, or one bare word, in
 * whatever order they come. A line is taken only when it has both a date and a size. The date and
 * clock go to ListingDates::VmsTime, and a name ending in .DIR becomes a folder.
 */
#include "core/ftp/listing/VmsListing.h"

#include <QList>

#include <algorithm>

#include "core/ftp/listing/ListingDates.h"

namespace FtpListLines {
namespace {

// "2-JUL-2003"
bool IsVmsDate(QStringView text) {
    const QList<QStringView> parts = text.split(QLatin1Char('-'));
    return parts.size() == 3 && IsDayNumber(parts[0]) && parts[1].size() == 3 &&
           std::all_of(parts[1].begin(), parts[1].end(), IsAsciiLetter) && IsYear(parts[2]);
}

// Sizes in 512-byte blocks ("155", "170774/170775": used/allocated) or with a unit
// ("2KB").
std::optional<qint64> VmsSize(QStringView text) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // Used/allocated: only the used count before the slash is read, and only when the allocated
    // part is all digits; "170774/170775" gives 170774 × 512 = 87436288 bytes.
    if (slash >= 0) {
        return AllDigits(text.mid(slash + 1)) ? Times(Number(text.left(slash)), 512) : std::nullopt;
    }
    static const struct {
        const char* unit;
        qint64 factor;
    } kUnits[] = {{"KB", 1024}, {"MB", 1024 * 1024}, {"GB", 1024 * 1024 * 1024}};
    for (const auto& unit : kUnits) {
        // The unit is matched without regard to case and its two letters are cut off, so "2KB" and
        // "2kb" both give 2 × 1024 = 2048.
        if (text.endsWith(QLatin1String(unit.unit), Qt::CaseInsensitive)) {
            return Times(Number(text.chopped(2)), unit.factor);
        }
    }
    return Times(Number(text), 512);
}

}  // namespace

bool IsVmsName(QStringView text) {
    const qsizetype semicolon = text.lastIndexOf(QLatin1Char(';'));
    // The version after the last ';' must be one to five digits and the part before it not empty:
    // "NAME.EXT;12" passes, ";1" and "NAME;" do not.
    return semicolon > 0 && semicolon + 1 < text.size() && semicolon + 6 >= text.size() &&
           AllDigits(text.mid(semicolon + 1));
}

std::optional<HostEntry> ParseVmsLine(const Fields& f) {
    if (f.Count() < 3 || !IsVmsName(f[0])) {
        return std::nullopt;
    }
    bool dated = false;
    QStringView date;
    QStringView clock;
    std::optional<qint64> size;
    int words = 0;
    for (qsizetype i = 1; i < f.Count(); ++i) {
        const QStringView field = f[i];
        const qsizetype hundredths = field.indexOf(QLatin1Char('.'));
        if (!dated && IsVmsDate(field)) {
            dated = true;
            date = field;
        } else if (!size && VmsSize(field)) {
            size = VmsSize(field);
        } else if (IsClock(hundredths < 0 ? field : field.left(hundredths))) {
            clock = field;  // "10:30:13.64"
        } else if ((field.startsWith(QLatin1Char('[')) && field.endsWith(QLatin1Char(']'))) ||
                   (field.startsWith(QLatin1Char('(')) && field.endsWith(QLatin1Char(')')))) {
            // owner, protection
        } else if (++words > 1 || !std::all_of(field.begin(), field.end(), [](QChar c) {
                       return IsAsciiLetter(c) || IsDigit(c) || c == QLatin1Char('_') ||
                              c == QLatin1Char('$') || c == QLatin1Char(',');
                   })) {
            return std::nullopt;  // one bare owner name at most ("PRONAS")
        }
    }
    if (!dated || !size) {
        return std::nullopt;
    }
    const QStringView name = f[0];
    const QStringView stem = name.left(name.lastIndexOf(QLatin1Char(';')));
    const ListedTime time = ListingDates::VmsTime(date, clock);
    // Folders drop the version and the .DIR suffix and carry no size, while files keep their full
    // name, version included, with the size.
    if (stem.endsWith(QLatin1String(".DIR"), Qt::CaseInsensitive)) {
        return ListingDates::WithTime(NamedEntry(stem.chopped(4), true, false), time);
    }
    return ListingDates::WithTime(NamedEntry(name, false, false, size), time);
}

}  // namespace FtpListLines
