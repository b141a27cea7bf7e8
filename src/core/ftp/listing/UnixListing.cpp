#include "core/ftp/listing/UnixListing.h"

#include <QDateTime>
#include <QList>

#include <string_view>

#include "core/ftp/listing/ListingDates.h"

namespace FtpListLines {
namespace {

// A number with a CJK unit after it, as "ls" writes dates in Chinese, Japanese and
// Korean ("4月", "18日", "2003年"): digits, then a character outside ASCII. Servers
// send these in their own encodings, so only the digits are read.
bool IsCjkDatePart(QStringView text) {
    qsizetype digits = 0;
    while (digits < text.size() && IsDigit(text[digits])) {
        ++digits;
    }
    return digits > 0 && digits <= 4 && digits < text.size() && text[digits].unicode() >= 0x80;
}

// Three numbers split by one separator: "2005-06-07", "1999/10/12", "24-04-2003",
// "2004.07.15", or a month name in the middle: "01-jun-99". A year of four digits at
// either end, or the month name, tells it from other numbers.
bool IsFullDate(QStringView text) {
    if (text.size() < 8 || text.size() > 11) {
        return false;
    }
    const QChar separator = ListingDates::DateSeparator(text);
    if (separator.isNull()) {
        return false;
    }
    const QList<QStringView> parts = text.split(separator);
    if (parts.size() != 3 || parts[0].isEmpty() || parts[2].isEmpty()) {
        return false;
    }
    if (AllDigits(parts[0]) && IsMonthName(parts[1]) && AllDigits(parts[2])) {
        return parts[0].size() <= 2 && (parts[2].size() == 2 || parts[2].size() == 4);
    }
    if (!AllDigits(parts[0]) || !AllDigits(parts[1]) || !AllDigits(parts[2]) ||
        parts[1].size() > 2) {
        return false;
    }
    return (parts[0].size() == 4 && parts[2].size() <= 2) ||
           (parts[0].size() <= 2 && parts[2].size() == 4);
}

// "09-26": month and day without the year, followed by a year or a time.
bool IsMonthDay(QStringView text) {
    return text.size() == 5 && text[2] == QLatin1Char('-') && IsMonthNumber(text.left(2)) &&
           IsDayNumber(text.mid(3));
}

bool IsYearOrClock(QStringView text) {
    return IsClock(text) || IsYear(text);
}

// Dates of numbers alone ("3 29 03:26", "09-26 2000") could as well be numeric owners
// and groups, so they are looked for only where no other date is found.
qsizetype NumericUnixDateLength(const Fields& f, qsizetype i) {
    const qsizetype left = f.Count() - i;
    if (left >= 3 && IsMonthNumber(f[i]) && IsDayNumber(f[i + 1]) && IsYearOrClock(f[i + 2])) {
        return 3;
    }
    if (left >= 2 && IsMonthDay(f[i]) && IsYearOrClock(f[i + 1])) {
        return 2;
    }
    return 0;
}

// The size field in front of a Unix date: plain digits, "33.5k" from servers that
// shorten sizes, or, where owner and group are the only fields before it, digits run into
// a long group name ("longgroup123456").
std::optional<qint64> UnixSize(QStringView text, bool mayBeRunIn) {
    if (!text.isEmpty() && (text.back() == QLatin1Char('k') || text.back() == QLatin1Char('K') ||
                            text.back() == QLatin1Char('M') || text.back() == QLatin1Char('G'))) {
        const QChar unit = text.back().toLower();
        const qint64 factor = unit == QLatin1Char('k')   ? 1024
                              : unit == QLatin1Char('m') ? 1024 * 1024
                                                         : 1024 * 1024 * 1024;
        text.chop(1);
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            return Times(Number(text), factor);
        }
        const std::optional<qint64> whole = Number(text.left(dot));
        const QStringView fraction = text.mid(dot + 1);
        const std::optional<qint64> part = fraction.size() == 1 ? Number(fraction) : std::nullopt;
        const std::optional<qint64> tenths = Times(whole, 10);
        if (!tenths || !part) {
            return std::nullopt;
        }
        const std::optional<qint64> scaled = Times(*tenths + *part, factor);
        return scaled ? std::optional<qint64>(*scaled / 10) : std::nullopt;
    }
    if (!mayBeRunIn) {
        return Number(text);
    }
    qsizetype digitsFrom = text.size();
    while (digitsFrom > 0 && IsDigit(text[digitsFrom - 1])) {
        --digitsFrom;
    }
    return Number(text.mid(digitsFrom));
}

// Devices, pipes and sockets are listed as files; only a regular file's size is its
// length.
std::optional<HostEntry> UnixEntry(QChar kind, QStringView name, std::optional<qint64> size) {
    switch (kind.toLatin1()) {
        case 'd':
        case 'D':
            return NamedEntry(name, true, false, size);
        case 'l':
            return LinkEntry(name, size);
        case '-':
            return NamedEntry(name, false, false, size);
        default:
            return NamedEntry(name, false, false);
    }
}

// Whether a word could be a date of a form not read here: numbers, month names and CJK
// date parts, alone or between "-", "/", "." and "," ("2019", "05-12-19", "12.Jan").
bool MayBeDate(QStringView word) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= word.size(); ++i) {
        if (i < word.size() && !QStringView(u"-/.,").contains(word[i])) {
            continue;
        }
        const QStringView piece = word.mid(start, i - start);
        if (!piece.isEmpty() && !AllDigits(piece) && !IsMonthName(piece) && !IsCjkDatePart(piece)) {
            return false;
        }
        start = i + 1;
    }
    return true;
}

// "-rw-r--r--   1 user  group  1234 name": servers that print no date at all. Only the
// plain shape with links, owner, group and size is read, and not when the name starts
// the way a date does, so that a date of an unknown form never becomes part of a name.
std::optional<HostEntry> ParseUndatedUnixLine(const Fields& f) {
    if (f.Count() < 6 || !AllDigits(f[1]) || !AllDigits(f[4])) {
        return std::nullopt;
    }
    const QStringView first = f[5];
    if (first.contains(QLatin1Char(':')) || IsMonthName(first) ||
        (f.Count() > 6 && IsDigit(f[6].front()))) {
        return std::nullopt;
    }
    // A name that starts with a digit ("71-report") is read only where no column can have
    // moved: the group a word, so the size cannot be the field before the name (a listing
    // without groups), and a first word that no date could be made of.
    if (IsDigit(first.front()) && (AllDigits(f[3]) || MayBeDate(first))) {
        return std::nullopt;
    }
    return UnixEntry(f[0].front(), f.RestAfter(4), Number(f[4]));
}

}  // namespace

bool IsUnixModeString(QStringView text) {
    // Every line of a listing is asked this: sets of a known length, not searched for
    // their end at each of the ten letters.
    static constexpr std::u16string_view kTypes = u"-dlbcpsDn";
    static constexpr std::u16string_view kPermissions = u"rwxsStTlL-";
    if (text.size() < 10 || kTypes.find(text[0].unicode()) == std::u16string_view::npos) {
        return false;
    }
    for (qsizetype i = 1; i < 10; ++i) {
        if (kPermissions.find(text[i].unicode()) == std::u16string_view::npos) {
            return false;
        }
    }
    return true;
}

bool IsFlagModeString(QStringView text) {
    if (text.size() < 10 || (text[0] != QLatin1Char('-') && text[0] != QLatin1Char('d'))) {
        return false;
    }
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('-') &&
            (text[i] < QLatin1Char('A') || text[i] > QLatin1Char('Z'))) {
            return false;
        }
    }
    return true;
}

qsizetype UnixDateLength(const Fields& f, qsizetype i) {
    const qsizetype left = f.Count() - i;
    if (left >= 4 && IsMonthName(f[i]) && f[i + 1].endsWith(QLatin1Char(',')) &&
        IsDayNumber(f[i + 1]) && IsYear(f[i + 2]) && IsClock(f[i + 3])) {
        return 4;  // "Oct 08, 2002 09:47"
    }
    if (left >= 3 && IsYearOrClock(f[i + 2]) &&
        ((IsMonthName(f[i]) && IsDayNumber(f[i + 1])) ||   // "Jan  5 12:34"
         (IsDayNumber(f[i]) && IsMonthName(f[i + 1])))) {  // "26. Juli, 20:10"
        return 3;
    }
    if (left >= 3 && (IsCjkDatePart(f[i]) || IsYear(f[i])) &&
        (IsCjkDatePart(f[i + 1]) || IsDayNumber(f[i + 1])) &&
        (IsCjkDatePart(f[i + 2]) || IsDayNumber(f[i + 2]) || IsYearOrClock(f[i + 2])) &&
        (IsCjkDatePart(f[i]) || IsCjkDatePart(f[i + 1]))) {
        return 3;  // "4月 18日 2003年", "2003 3月 20", "8月 17 08:52"
    }
    if (left >= 1 && IsFullDate(f[i])) {
        return left >= 2 && IsClock(f[i + 1]) ? 2 : 1;  // "1999/10/12 17:12", "2004.07.15"
    }
    return 0;
}

std::optional<HostEntry> ParseUnixLine(const Fields& f) {
    for (const bool numeric : {false, true}) {
        // At least the mode, one field and the size come before a date; numeric dates
        // need the links, owner and size fields before them.
        for (qsizetype i = numeric ? 4 : 3; i + 1 < f.Count(); ++i) {
            const qsizetype length = numeric ? NumericUnixDateLength(f, i) : UnixDateLength(f, i);
            if (length == 0 || i + length >= f.Count()) {
                continue;
            }
            const std::optional<qint64> size = UnixSize(f[i - 1], i == 3);
            if (!size) {
                continue;
            }
            // A date alone ("2004.07.15") is padded to the width of date and time.
            const qsizetype last = i + length - 1;
            QStringView date[4];
            for (qsizetype k = 0; k < length && k < 4; ++k) {
                date[k] = f[i + k];
            }
            return ListingDates::WithTime(
                UnixEntry(f[0].front(), length == 1 ? f.RestFrom(last + 1) : f.RestAfter(last),
                          size),
                ListingDates::UnixTime(date, length, QDateTime::currentDateTimeUtc().date()));
        }
    }
    return ParseUndatedUnixLine(f);
}

std::optional<HostEntry> ParseNumericUnixLine(const Fields& f) {
    if (f.Count() < 6 || f[0].size() < 5 || f[0].size() > 7) {
        return std::nullopt;
    }
    int mode = 0;
    for (const QChar c : f[0]) {
        if (c < QLatin1Char('0') || c > QLatin1Char('7')) {
            return std::nullopt;
        }
        mode = mode * 8 + (c.unicode() - '0');
    }
    for (qsizetype i = 1; i <= 4; ++i) {
        if (!AllDigits(f[i])) {
            return std::nullopt;
        }
    }
    const int type = (mode >> 12) & 017;
    switch (type) {
        case 004:
            return NamedEntry(f.RestFrom(5), true, false, Number(f[3]));
        case 012:
            return LinkEntry(f.RestFrom(5), Number(f[3]));
        case 010:
        case 001:
        case 002:
        case 006:
        case 014:
            return NamedEntry(f.RestFrom(5), false, false, Number(f[3]));
        default:
            return std::nullopt;
    }
}

}  // namespace FtpListLines
