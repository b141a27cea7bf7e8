#include "core/ftp/listing/FtpListParser.h"

#include <QList>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

#include "core/ftp/listing/ListingDates.h"
#include "core/host/HostNames.h"

namespace {

// ---------------------------------------------------------------------------------------
// Fields: a line cut at runs of blanks and tabs, without copying it.

class Fields {
public:
    explicit Fields(QStringView line) : line_(line) {
        const qsizetype n = line.size();
        qsizetype i = 0;
        while (i < n) {
            while (i < n && IsBlank(line[i])) {
                ++i;
            }
            if (i >= n) {
                break;
            }
            const qsizetype start = i;
            while (i < n && !IsBlank(line[i])) {
                ++i;
            }
            spans_.append({start, i});
        }
    }

    static bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

    qsizetype Count() const { return spans_.size(); }
    QStringView operator[](qsizetype i) const {
        return line_.mid(spans_[i].start, spans_[i].end - spans_[i].start);
    }
    QStringView Line() const { return line_; }

    // The rest of the line after field i and the one character that separates it: the
    // name of most dialects, whose blanks (even leading ones) belong to it.
    QStringView RestAfter(qsizetype i) const {
        const qsizetype start = spans_[i].end + 1;
        return start < line_.size() ? line_.mid(start) : QStringView();
    }
    // The rest of the line from field i on: for dialects that pad names with a run of
    // blanks, where a leading blank cannot be told from the padding.
    QStringView RestFrom(qsizetype i) const {
        return i < Count() ? line_.mid(spans_[i].start) : QStringView();
    }

private:
    struct Span {
        qsizetype start;
        qsizetype end;
    };
    QStringView line_;
    QVarLengthArray<Span, 16> spans_;
};

// ---------------------------------------------------------------------------------------
// Small shapes shared by several dialects.

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool AllDigits(QStringView text) {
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

// A decimal number that fits; nullopt otherwise.
std::optional<qint64> Number(QStringView digits) {
    if (!AllDigits(digits)) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const QChar c : digits) {
        const int d = c.unicode() - '0';
        if (value > (std::numeric_limits<qint64>::max() - d) / 10) {
            return std::nullopt;
        }
        value = value * 10 + d;
    }
    return value;
}

std::optional<qint64> Times(std::optional<qint64> value, qint64 factor) {
    if (!value || *value > std::numeric_limits<qint64>::max() / factor) {
        return std::nullopt;
    }
    return *value * factor;
}

// "1,234" and "1.234" as DOS servers group digits.
std::optional<qint64> GroupedNumber(QStringView text) {
    QVarLengthArray<QChar, 24> digits;
    for (const QChar c : text) {
        if (IsDigit(c)) {
            digits.append(c);
        } else if (c != QLatin1Char(',') && c != QLatin1Char('.')) {
            return std::nullopt;
        }
    }
    return Number(QStringView(digits.constData(), digits.size()));
}

// "Okt." and "08," as some servers write days and months.
QStringView ChopDotsAndCommas(QStringView text) {
    while (!text.isEmpty() &&
           (text.back() == QLatin1Char('.') || text.back() == QLatin1Char(','))) {
        text.chop(1);
    }
    return text;
}

// "12:34", "1:05", "12:34:56"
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
    return digits > 0 && parts >= 2 && parts <= 3;
}

bool IsYear(QStringView text) {
    const std::optional<qint64> year = text.size() == 4 ? Number(text) : std::nullopt;
    return year && *year >= 1900 && *year <= 2200;
}

bool IsDayNumber(QStringView text) {
    text = ChopDotsAndCommas(text);
    const std::optional<qint64> day = text.size() <= 2 ? Number(text) : std::nullopt;
    return day && *day >= 1 && *day <= 31;
}

bool IsMonthNumber(QStringView text) {
    const std::optional<qint64> month = text.size() <= 2 ? Number(text) : std::nullopt;
    return month && *month >= 1 && *month <= 12;
}

// Month names and their short forms as "ls" prints them in the languages servers are
// set to; a trailing "." or "," is dropped first ("Okt.", "Juli,").
bool IsMonthName(QStringView text) {
    return ListingDates::MonthOfName(text) != 0;
}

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

// How many fields from i on make a Unix date that names its month or its year, 0 when
// they make none.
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

// ---------------------------------------------------------------------------------------
// Making entries.

// Every entry is made here, so the name rules hold for every format.
std::optional<HostEntry> NamedEntry(QStringView name, bool isDirectory, bool isLink,
                                    std::optional<qint64> size = std::nullopt) {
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

// Dialects that mark folders with a trailing "/" ("docs/").
std::optional<HostEntry> SlashMarkedEntry(QStringView name, bool isDirectory,
                                          std::optional<qint64> size) {
    if (name.endsWith(QLatin1Char('/'))) {
        name.chop(1);
        isDirectory = true;
    }
    return NamedEntry(name, isDirectory, false, size);
}

// A link's listing says nothing certain about its target; only a target written with a
// trailing "/" is known to be a folder.
std::optional<HostEntry> LinkEntry(QStringView nameAndTarget, std::optional<qint64> size) {
    const qsizetype arrow = nameAndTarget.indexOf(QLatin1String(" -> "));
    if (arrow < 0) {
        return NamedEntry(nameAndTarget, false, true, size);
    }
    const QStringView target = nameAndTarget.mid(arrow + 4);
    return NamedEntry(nameAndTarget.left(arrow), target.endsWith(QLatin1Char('/')), true, size);
}

// ---------------------------------------------------------------------------------------
// Unix and its relatives.

bool IsUnixModeString(QStringView text) {
    // "drwxr-xr-x", "-rw-r--r--+", "lrwxrwxrwx", "crw-rw-rw-@"
    if (text.size() < 10 || !QStringView(u"-dlbcpsDn").contains(text[0])) {
        return false;
    }
    for (qsizetype i = 1; i < 10; ++i) {
        if (!QStringView(u"rwxsStTlL-").contains(text[i])) {
            return false;
        }
    }
    return true;
}

// Connect:Enterprise puts its own flags where the mode goes: "-C--E-----FTP".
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

// "-rw-r--r--   1 user  group  1234 name": servers that print no date at all. Only the
// plain shape with links, owner, group and size is read, and not when the name starts
// the way a date does, so that a date of an unknown form never becomes part of a name.
std::optional<HostEntry> ParseUndatedUnixLine(const Fields& f) {
    if (f.Count() < 6 || !AllDigits(f[1]) || !AllDigits(f[4])) {
        return std::nullopt;
    }
    const QStringView first = f[5];
    if (IsDigit(first.front()) || first.contains(QLatin1Char(':')) || IsMonthName(first) ||
        (f.Count() > 6 && IsDigit(f[6].front()))) {
        return std::nullopt;
    }
    return UnixEntry(f[0].front(), f.RestAfter(4), Number(f[4]));
}

// "drwxr-xr-x   2 user  group   4096 Jan  5 12:34 name with  spaces". The date is the
// anchor: everything after it, less the one separating blank, is the name, so runs of
// blanks inside a name survive; the field before it is the size.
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

// "0100644   500  101   12345    123456789       name": octal mode, owner, group, size
// and time as numbers.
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

// "d [R----F--] supervisor            512       Jan 16 18:53    name"
std::optional<HostEntry> ParseNetWareLine(const Fields& f) {
    if (f.Count() < 7 || !f[1].startsWith(QLatin1Char('[')) || !f[1].endsWith(QLatin1Char(']'))) {
        return std::nullopt;
    }
    const qsizetype length = UnixDateLength(f, 4);
    if (length == 0 || 4 + length >= f.Count() || !AllDigits(f[3])) {
        return std::nullopt;
    }
    return NamedEntry(f.RestFrom(4 + length), f[0] == QLatin1String("d"), false, Number(f[3]));
}

// ---------------------------------------------------------------------------------------
// DOS, IIS and OS/2.

bool IsDosDate(QStringView text) {
    // "01-02-20", "01-02-2020", "2020-01-02", "01/02/2020", "02.01.2020"
    qsizetype separators = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.')) {
            ++separators;
        } else if (!IsDigit(c)) {
            return false;
        }
    }
    return separators == 2 && text.size() >= 6 && text.size() <= 10;
}

bool IsDosTime(QStringView text) {
    // "03:04PM", "15:04", "3:04am"
    if (text.endsWith(QLatin1String("AM"), Qt::CaseInsensitive) ||
        text.endsWith(QLatin1String("PM"), Qt::CaseInsensitive)) {
        text.chop(2);
    }
    return IsClock(text);
}

bool IsAmPm(QStringView text) {
    return text.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
}

// "01-02-20  03:04PM       <DIR>          name with spaces"
// "01-02-2020  15:04             1234 file.txt"
std::optional<HostEntry> ParseDosLine(const Fields& f) {
    if (f.Count() < 4 || !IsDosDate(f[0]) || !IsDosTime(f[1])) {
        return std::nullopt;
    }
    qsizetype kind = 2;
    if (IsAmPm(f[kind])) {
        ++kind;  // "03:04 PM"
    }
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

// "04-23-103": an OS/2 date whose year may be counted from 1900.
bool IsOs2Date(QStringView text) {
    return text.size() >= 8 && text.size() <= 9 && text[2] == QLatin1Char('-') &&
           text[5] == QLatin1Char('-') && IsMonthNumber(text.left(2)) &&
           IsDayNumber(text.mid(3, 2)) && AllDigits(text.mid(6));
}

// "36611      A    04-23-103  10:57  name", "    0 DIR       02-11-103  16:15  name"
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

// ---------------------------------------------------------------------------------------
// Servers that start with the size: VShell, VxWorks (and OS/2 above).

// "206876  Apr 04, 2000 21:06 name", "0  Dec 12, 2002 02:13 folder/"
std::optional<HostEntry> ParseVShellLine(const Fields& f) {
    if (f.Count() < 6 || !IsMonthName(f[1]) || !f[2].endsWith(QLatin1Char(',')) ||
        !IsDayNumber(f[2]) || !IsYear(f[3]) || !IsClock(f[4])) {
        return std::nullopt;
    }
    return SlashMarkedEntry(f.RestFrom(5), false, Number(f[0]));
}

// "Feb-28-1998"
bool IsVxWorksDate(QStringView text) {
    const QList<QStringView> parts = text.split(QLatin1Char('-'));
    return parts.size() == 3 && IsMonthName(parts[0]) && IsDayNumber(parts[1]) && IsYear(parts[2]);
}

// "2048    Feb-28-1998  05:23:30   name <DIR>"
std::optional<HostEntry> ParseVxWorksLine(const Fields& f) {
    if (f.Count() < 4 || !IsVxWorksDate(f[1]) || !IsClock(f[2])) {
        return std::nullopt;
    }
    QStringView name = f.RestFrom(3);
    bool isDirectory = false;
    if (name.endsWith(QLatin1String("<DIR>")) && f.Count() > 4) {
        name.chop(5);
        while (!name.isEmpty() && Fields::IsBlank(name.back())) {
            name.chop(1);
        }
        isDirectory = true;
    }
    return NamedEntry(name, isDirectory, false, Number(f[0]));
}

// ---------------------------------------------------------------------------------------
// OS-9: "20.20 07/03/29 1026 d-ewrewr 2650 85920 name" (owner, yy/mm/dd, hhmm,
// attributes, sector, size).
std::optional<HostEntry> ParseOs9Line(const Fields& f) {
    if (f.Count() < 7) {
        return std::nullopt;
    }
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

// ---------------------------------------------------------------------------------------
// EPLF (Bernstein): "+i8388621.48594,m825718503,r,s280,up755\tname". Facts separated by
// commas, a tab, the name. "/" marks a folder, "s" gives the size.
std::optional<HostEntry> ParseEplfLine(QStringView line) {
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (!line.startsWith(QLatin1Char('+')) || tab < 0) {
        return std::nullopt;
    }
    bool isDirectory = false;
    std::optional<qint64> size;
    for (const QStringView fact : line.mid(1, tab - 1).split(QLatin1Char(','))) {
        if (fact == QLatin1String("/")) {
            isDirectory = true;
        } else if (fact.startsWith(QLatin1Char('s'))) {
            size = Number(fact.mid(1));
        }
    }
    return NamedEntry(line.mid(tab + 1), isDirectory, false, size);
}

// ---------------------------------------------------------------------------------------
// MLSD facts, in an MLSD listing or in answer to LIST.

// "type=file;size=12;modify=20200101000000;" with every fact a name, "=" and a value.
bool IsFactList(QStringView facts) {
    if (!facts.contains(QLatin1Char('=')) || !facts.contains(QLatin1Char(';'))) {
        return false;
    }
    for (const QStringView fact : facts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = fact.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            return false;
        }
        for (const QChar c : fact.left(equals)) {
            if (!IsAsciiLetter(c) && !IsDigit(c) && c != QLatin1Char('.') &&
                c != QLatin1Char('-') && c != QLatin1Char('_')) {
                return false;
            }
        }
    }
    return true;
}

// A machine listing's time, "YYYYMMDDHHMMSS" in UTC with optional fractions of a
// second; invalid when it is not one.
QDateTime FactTime(QStringView value) {
    const QStringView whole = value.left(value.indexOf(QLatin1Char('.')) < 0
                                             ? value.size()
                                             : value.indexOf(QLatin1Char('.')));
    if (whole.size() != 14) {
        return {};
    }
    for (const QChar c : whole) {
        if (!IsDigit(c)) {
            return {};
        }
    }
    const auto part = [whole](qsizetype from, qsizetype length) {
        return whole.mid(from, length).toInt();
    };
    const QDate date(part(0, 4), part(4, 2), part(6, 2));
    const QTime time(part(8, 2), part(10, 2), part(12, 2));
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time, Qt::UTC);
}

// The facts end at the first blank (RFC 3659); some servers put a tab there instead.
std::optional<HostEntry> ParseFactLine(QStringView line) {
    qsizetype end = 0;
    while (end < line.size() && !Fields::IsBlank(line[end])) {
        ++end;
    }
    if (end >= line.size()) {
        return std::nullopt;
    }
    const QStringView name = line.mid(end + 1);
    bool isDirectory = false;
    bool isLink = false;
    std::optional<qint64> size;
    QDateTime modified;
    QString unique;
    for (const QStringView fact : line.left(end).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = fact.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QStringView key = fact.left(equals);
        const QStringView value = fact.mid(equals + 1);
        if (key.compare(QLatin1String("size"), Qt::CaseInsensitive) == 0) {
            size = Number(value);
            continue;
        }
        if (key.compare(QLatin1String("modify"), Qt::CaseInsensitive) == 0) {
            modified = FactTime(value);
            continue;
        }
        if (key.compare(QLatin1String("unique"), Qt::CaseInsensitive) == 0) {
            unique = value.toString();
            continue;
        }
        if (key.compare(QLatin1String("type"), Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (value.compare(QLatin1String("cdir"), Qt::CaseInsensitive) == 0 ||
            value.compare(QLatin1String("pdir"), Qt::CaseInsensitive) == 0) {
            return std::nullopt;
        }
        if (value.compare(QLatin1String("dir"), Qt::CaseInsensitive) == 0) {
            isDirectory = true;
        } else if (value.startsWith(QLatin1String("os.unix=slink"), Qt::CaseInsensitive) ||
                   value.startsWith(QLatin1String("os.unix=symlink"), Qt::CaseInsensitive)) {
            // "OS.unix=slink:/target"
            isLink = true;
            isDirectory = value.endsWith(QLatin1Char('/'));
        }
    }
    std::optional<HostEntry> entry = NamedEntry(name, isDirectory, isLink, size);
    if (entry) {
        entry->modified = modified;
        entry->unique = unique;
    }
    return entry;
}

// ---------------------------------------------------------------------------------------
// VMS: "NAME.EXT;1  155  2-JUL-2003 10:30:13.64  [GROUP,OWNER]  (RWED,RWED,RE,)", the
// fields after the name in any order; folders are "NAME.DIR;1".

bool IsVmsName(QStringView text) {
    const qsizetype semicolon = text.lastIndexOf(QLatin1Char(';'));
    return semicolon > 0 && semicolon + 1 < text.size() && semicolon + 6 >= text.size() &&
           AllDigits(text.mid(semicolon + 1));
}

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
    if (slash >= 0) {
        return AllDigits(text.mid(slash + 1)) ? Times(Number(text.left(slash)), 512) : std::nullopt;
    }
    static const struct {
        const char* unit;
        qint64 factor;
    } kUnits[] = {{"KB", 1024}, {"MB", 1024 * 1024}, {"GB", 1024 * 1024 * 1024}};
    for (const auto& unit : kUnits) {
        if (text.endsWith(QLatin1String(unit.unit), Qt::CaseInsensitive)) {
            return Times(Number(text.chopped(2)), unit.factor);
        }
    }
    return Times(Number(text), 512);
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
    if (stem.endsWith(QLatin1String(".DIR"), Qt::CaseInsensitive)) {
        return ListingDates::WithTime(NamedEntry(stem.chopped(4), true, false), time);
    }
    return ListingDates::WithTime(NamedEntry(name, false, false, size), time);
}

// ---------------------------------------------------------------------------------------
// IBM AS/400: "QSYS  77824 02/23/00 15:09:55 *DIR name/" (owner, size, date, time,
// object type, name).
std::optional<HostEntry> ParseAs400Line(const Fields& f) {
    if (f.Count() < 6 || !AllDigits(f[1]) || !IsDosDate(f[2]) || !IsClock(f[3]) ||
        f[4].size() < 2 || f[4][0] != QLatin1Char('*')) {
        return std::nullopt;
    }
    for (const QChar c : f[4].mid(1)) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) {
            return std::nullopt;
        }
    }
    const bool isDirectory = f[4] == QLatin1String("*DIR") || f[4] == QLatin1String("*LIB");
    return SlashMarkedEntry(f.RestFrom(5), isDirectory, Number(f[1]));
}

// ---------------------------------------------------------------------------------------
// MVS (z/OS) data sets and members of partitioned data sets.

bool IsMvsDate(QStringView text) {
    return text.size() == 10 && text[4] == QLatin1Char('/') && text[7] == QLatin1Char('/') &&
           AllDigits(text.left(4)) && AllDigits(text.mid(5, 2)) && AllDigits(text.mid(8, 2));
}

// "B10142 3390   2006/03/20  2   31  F       80    80  PS   MDI.OKL.WORK" (volume,
// unit, last referred, extents, tracks used, record format, record length, block size,
// organisation, name). The middle columns run together or hold "????" on some systems,
// so the line is known by its date and its organisation. Partitioned data sets ("PO",
// "PO-E") hold members: folders.
std::optional<HostEntry> ParseMvsDatasetLine(const Fields& f) {
    if (f.Count() < 8 || f.Count() > 10 ||
        !(IsMvsDate(f[2]) || f[2] == QLatin1String("**NONE**"))) {
        return std::nullopt;
    }
    const QStringView organisation = f[f.Count() - 2];
    static const char16_t* const kOrganisations[] = {u"PS", u"PO", u"PO-E", u"DA", u"IS", u"VS"};
    if (std::none_of(std::begin(kOrganisations), std::end(kOrganisations),
                     [&](const char16_t* known) { return organisation == QStringView(known); })) {
        return std::nullopt;
    }
    return NamedEntry(f[f.Count() - 1], organisation.startsWith(QLatin1String("PO")), false);
}

// Data set lines that say less, read only below the data set header: migrated, VSAM,
// pseudo folders (the qualifiers above deeper names), and data sets off disk.
std::optional<HostEntry> ParseMvsShortDatasetLine(const Fields& f) {
    const QStringView line = f.Line();
    if (f.Count() == 2 && f[0] == QLatin1String("Migrated")) {
        return NamedEntry(f[1], false, false);
    }
    if (f.Count() == 3 && f[0] == QLatin1String("Pseudo") && f[1] == QLatin1String("Directory")) {
        return NamedEntry(f[2], true, false);
    }
    if (f.Count() == 4 && f[2] == QLatin1String("VSAM")) {
        return NamedEntry(f[3], false, false);
    }
    if (f.Count() == 3 && f[1] == QLatin1String("Tape")) {
        return NamedEntry(f[2], false, false);
    }
    if (f.Count() > 1 && (line.contains(QLatin1String("Not Direct Access Device")) ||
                          line.contains(QLatin1String("Error determining attributes")))) {
        return NamedEntry(f[f.Count() - 1], false, false);
    }
    return std::nullopt;
}

// Member names: one to eight letters, digits or national characters, not starting with
// a digit.
bool IsMvsMemberName(QStringView text) {
    if (text.isEmpty() || text.size() > 8 || IsDigit(text[0])) {
        return false;
    }
    for (const QChar c : text) {
        if (!IsAsciiLetter(c) && !IsDigit(c) && !QStringView(u"@#$").contains(c)) {
            return false;
        }
    }
    return true;
}

// "COMMNDJ2  01.00 1998/08/07 1998/08/07 11:26     1     1     0 TODD" (name, version,
// created, changed, ...): the statistics of a member, which tell the line apart.
std::optional<HostEntry> ParseMvsMemberLine(const Fields& f) {
    const QStringView version = f.Count() > 4 ? f[1] : QStringView();
    if (version.size() != 5 || version[2] != QLatin1Char('.') || !AllDigits(version.left(2)) ||
        !AllDigits(version.mid(3)) || !IsMvsDate(f[2]) || !IsMvsDate(f[3]) ||
        !IsMvsMemberName(f[0])) {
        return std::nullopt;
    }
    return NamedEntry(f[0], false, false);
}

// ---------------------------------------------------------------------------------------

std::optional<HostEntry> ParseListFields(const Fields& f) {
    if (f.Count() == 0) {
        return std::nullopt;
    }
    const QStringView first = f[0];
    const QChar lead = first.front();
    // The common dialects first: the first field alone picks them.
    if (IsUnixModeString(first) || IsFlagModeString(first)) {
        return ParseUnixLine(f);
    }
    if (IsDigit(lead)) {
        if (IsDosDate(first)) {
            return ParseDosLine(f);
        }
        if (AllDigits(first)) {
            for (auto parse :
                 {ParseOs2Line, ParseVShellLine, ParseVxWorksLine, ParseNumericUnixLine}) {
                if (std::optional<HostEntry> entry = parse(f)) {
                    return entry;
                }
            }
        } else if (std::optional<HostEntry> entry = ParseOs9Line(f)) {
            return entry;
        }
        // MVS volume serials and AS/400 owners may start with a digit too: read on.
    }
    if (lead == QLatin1Char('+')) {
        return ParseEplfLine(f.Line());
    }
    if (f.Count() > 1 && (first == QLatin1String("d") || first == QLatin1String("-"))) {
        return ParseNetWareLine(f);
    }
    if (IsFactList(first)) {
        return ParseFactLine(f.RestFrom(0));
    }
    for (auto parse : {ParseVmsLine, ParseAs400Line, ParseMvsDatasetLine, ParseMvsMemberLine}) {
        if (std::optional<HostEntry> entry = parse(f)) {
            return entry;
        }
    }
    return std::nullopt;
}

// How a listing's header line says to read the lines below it.
enum class ListingKind { Unknown, MvsDatasets, MvsMembers };

ListingKind HeaderKind(const Fields& f) {
    if (f.Count() >= 2 && f[0] == QLatin1String("Volume") && f[1] == QLatin1String("Unit")) {
        return ListingKind::MvsDatasets;
    }
    if (f.Count() >= 2 && f[0] == QLatin1String("Name") &&
        (f[1] == QLatin1String("VV.MM") || f[1] == QLatin1String("Size"))) {
        return ListingKind::MvsMembers;
    }
    return ListingKind::Unknown;
}

QString DecodeLine(const QByteArray& raw, qsizetype start, qsizetype end) {
    if (end > start && raw[end - 1] == '\r') {
        --end;
    }
    return DecodeHostName(QByteArrayView(raw.constData() + start, end - start));
}

}  // namespace

std::optional<HostEntry> ParseMlsdLine(const QString& line) {
    return ParseFactLine(line);
}

std::optional<HostEntry> ParseListLine(const QString& line) {
    return ParseListFields(Fields(line));
}

HostListing ParseFtpListing(const QByteArray& raw, FtpListFormat format) {
    HostListing entries;
    ListingKind kind = ListingKind::Unknown;
    QString pending;  // a VMS name whose fields follow on the next line
    qsizetype start = 0;
    while (start < raw.size()) {
        qsizetype end = raw.indexOf('\n', start);
        if (end < 0) {
            end = raw.size();
        }
        const QString line = DecodeLine(raw, start, end);
        start = end + 1;
        if (format == FtpListFormat::Mlsd) {
            if (std::optional<HostEntry> entry = ParseFactLine(line)) {
                entries.push_back(std::move(*entry));
            }
            continue;
        }
        if (!pending.isEmpty()) {
            const QString joined = pending + QLatin1Char(' ') + line;
            pending.clear();
            if (std::optional<HostEntry> entry = ParseVmsLine(Fields(joined))) {
                entries.push_back(std::move(*entry));
                continue;
            }
        }
        const Fields fields(line);
        if (fields.Count() == 1 && IsVmsName(fields[0]) && kind == ListingKind::Unknown) {
            pending = fields[0].toString();
            continue;
        }
        std::optional<HostEntry> entry;
        if (const ListingKind header = HeaderKind(fields); header != ListingKind::Unknown) {
            kind = header;
        } else if (kind == ListingKind::MvsMembers && fields.Count() > 0 &&
                   IsMvsMemberName(fields[0])) {
            // Below this header every line starts with a member's name, with or without
            // statistics after it.
            entry = NamedEntry(fields[0], false, false);
        } else {
            entry = ParseListFields(fields);
            if (!entry && kind == ListingKind::MvsDatasets) {
                entry = ParseMvsShortDatasetLine(fields);
            }
        }
        if (entry) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}
