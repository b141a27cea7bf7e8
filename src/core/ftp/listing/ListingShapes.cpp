/*
 * Holds the helpers that the listing families share. Decimal parsing accepts only ASCII digits and
 * returns nullopt instead of overflowing. Other helpers read sizes with grouped digits and test
 * whether a field is a clock, a year, a day or a month. In this file every entry is built by
 * NamedEntry, which checks the name with IsUsableEntryName. SlashMarkedEntry and LinkEntry first
 * work out the folder flag from the name's own text and then pass it on.
 */
#include "core/ftp/listing/ListingShapes.h"

#include <limits>

#include "core/ftp/listing/ListingDates.h"
#include "core/host/HostNames.h"

namespace FtpListLines {

bool AllDigits(QStringView text) {
    // Empty text is not a number, so Number("") gives nullopt rather than 0.
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

std::optional<qint64> Number(QStringView digits) {
    if (!AllDigits(digits)) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const QChar c : digits) {
        const int d = c.unicode() - '0';
        // Checks before multiplying that value * 10 + d still fits, which holds while value <=
        // (max - d) / 10. For "9223372036854775807", value 922337203685477580 with d 7 passes. For
        // "9223372036854775808", d 8 makes the limit 922337203685477579, so the number is refused.
        if (value > (std::numeric_limits<qint64>::max() - d) / 10) {
            return std::nullopt;
        }
        value = value * 10 + d;
    }
    return value;
}

std::optional<qint64> Times(std::optional<qint64> value, qint64 factor) {
    // factor must be greater than zero here; a missing value stays missing.
    if (!value || *value > std::numeric_limits<qint64>::max() / factor) {
        return std::nullopt;
    }
    return *value * factor;
}

std::optional<qint64> GroupedNumber(QStringView text) {
    QVarLengthArray<QChar, 24> digits;
    // Separators are dropped wherever they sit, so "1,234", "1.234" and "12,34" all give 1234. Any
    // other character refuses the whole text. Text of separators alone leaves no digits and gives
    // nullopt.
    for (const QChar c : text) {
        if (IsDigit(c)) {
            digits.append(c);
        } else if (c != QLatin1Char(',') && c != QLatin1Char('.')) {
            return std::nullopt;
        }
    }
    return Number(QStringView(digits.constData(), digits.size()));
}

QStringView ChopDotsAndCommas(QStringView text) {
    while (!text.isEmpty() &&
           (text.back() == QLatin1Char('.') || text.back() == QLatin1Char(','))) {
        text.chop(1);
    }
    return text;
}

// Counts the digits of each colon-separated part, at most two per part. "12:34:56" ends with parts
// 3. "123:4" fails at its third digit, and "::" fails at the first colon.
bool IsClock(QStringView text) {
    int parts = 1;
    int digits = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(':')) {
            if (digits == 0) {
                return false;
            }
            ++parts;
            digits = 0;
        } else if (IsDigit(c) && digits < 2) {
            ++digits;
        } else {
            return false;
        }
    }
    // digits > 0 refuses a trailing colon ("12:"), and parts >= 2 refuses a bare "12".
    return digits > 0 && parts >= 2 && parts <= 3;
}

bool IsYear(QStringView text) {
    const std::optional<qint64> year = text.size() == 4 ? Number(text) : std::nullopt;
    return year && *year >= 1900 && *year <= 2200;
}

bool IsDayNumber(QStringView text) {
    // "08," becomes "08" and then 8; a three-digit field is refused before any number is read.
    text = ChopDotsAndCommas(text);
    const std::optional<qint64> day = text.size() <= 2 ? Number(text) : std::nullopt;
    return day && *day >= 1 && *day <= 31;
}

bool IsMonthNumber(QStringView text) {
    const std::optional<qint64> month = text.size() <= 2 ? Number(text) : std::nullopt;
    return month && *month >= 1 && *month <= 12;
}

bool IsMonthName(QStringView text) {
    return ListingDates::MonthOfName(text) != 0;
}

std::optional<HostEntry> NamedEntry(QStringView name, bool isDirectory, bool isLink,
                                    std::optional<qint64> size) {
    QString text = name.toString();
    if (!IsUsableEntryName(text)) {
        return std::nullopt;
    }
    HostEntry entry;
    entry.name = std::move(text);
    entry.isDirectory = isDirectory;
    entry.isLink = isLink;
    // Folders and links keep the size the line gives too (the folder's or the link's
    // own, not what a download would bring): a listing's sizes can be shown.
    if (size) {
        entry.size = *size;
    }
    return entry;
}

std::optional<HostEntry> SlashMarkedEntry(QStringView name, bool isDirectory,
                                          std::optional<qint64> size) {
    // Only one trailing "/" is dropped, and it makes the entry a folder whatever isDirectory said.
    if (name.endsWith(QLatin1Char('/'))) {
        name.chop(1);
        isDirectory = true;
    }
    return NamedEntry(name, isDirectory, false, size);
}

std::optional<HostEntry> LinkEntry(QStringView nameAndTarget, std::optional<qint64> size) {
    // The first " -> " splits the text, so a name that itself holds " -> " is cut there. Without
    // an arrow the whole text is the name of a link that is not a folder.
    const qsizetype arrow = nameAndTarget.indexOf(QLatin1String(" -> "));
    if (arrow < 0) {
        return NamedEntry(nameAndTarget, false, true, size);
    }
    const QStringView target = nameAndTarget.mid(arrow + 4);
    return NamedEntry(nameAndTarget.left(arrow), target.endsWith(QLatin1Char('/')), true, size);
}

}  // namespace FtpListLines
