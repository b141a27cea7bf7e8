#include "core/ftp/listing/ListingDates.h"

#include <QList>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace ListingDates {
namespace {

constexpr qint64 kDaySeconds = 24 * 60 * 60;

std::optional<int> Digits(QStringView text, qsizetype minSize, qsizetype maxSize) {
    if (text.size() < minSize || text.size() > maxSize) {
        return std::nullopt;
    }
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// "08," and "26." as days are written; "Okt." as months are.
QStringView WithoutDotOrComma(QStringView text) {
    while (!text.isEmpty() &&
           (text.back() == QLatin1Char('.') || text.back() == QLatin1Char(','))) {
        text.chop(1);
    }
    return text;
}

// Two-digit years: 70 to 99 are the 1900s, the rest this century.
int FullYear(int year, qsizetype digits) {
    if (digits > 2) {
        return year;
    }
    return year >= 70 ? 1900 + year : 2000 + year;
}

// "12:34" (a minute's precision) or "12:34:56" (a second's); hundredths are dropped.
std::optional<std::pair<QTime, qint64>> Clock(QStringView text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        text = text.left(dot);
    }
    // Every dated line has a clock or a year here: read in place, without a list of parts.
    const qsizetype firstColon = text.indexOf(QLatin1Char(':'));
    if (firstColon < 0) {
        return std::nullopt;
    }
    const qsizetype secondColon = text.indexOf(QLatin1Char(':'), firstColon + 1);
    if (secondColon >= 0 && text.indexOf(QLatin1Char(':'), secondColon + 1) >= 0) {
        return std::nullopt;
    }
    const QStringView minuteText = secondColon < 0
                                       ? text.mid(firstColon + 1)
                                       : text.mid(firstColon + 1, secondColon - firstColon - 1);
    const std::optional<int> hour = Digits(text.left(firstColon), 1, 2);
    const std::optional<int> minute = Digits(minuteText, 2, 2);
    const std::optional<int> second = secondColon < 0 ? 0 : Digits(text.mid(secondColon + 1), 2, 2);
    if (!hour || !minute || !second) {
        return std::nullopt;
    }
    const QTime time(*hour, *minute, *second);
    if (!time.isValid()) {
        return std::nullopt;
    }
    return std::pair{time, secondColon >= 0 ? qint64(1) : qint64(60)};
}

ListedTime Make(QDate date, std::optional<std::pair<QTime, qint64>> clock) {
    if (!date.isValid()) {
        return {};
    }
    // Made once: QTimeZone::utc() builds a new zone each time, for every line.
    static const QTimeZone kUtc = QTimeZone::utc();
    if (!clock) {
        return {QDateTime(date, QTime(0, 0), kUtc), kDaySeconds};
    }
    return {QDateTime(date, clock->first, kUtc), clock->second};
}

// A month and day without a year: the latest such day not after tomorrow.
QDate RecentDate(int month, int day, QDate today) {
    const QDate latest = today.addDays(1);
    for (int year = today.year(); year >= today.year() - 8; --year) {
        const QDate date(year, month, day);
        if (date.isValid() && date <= latest) {
            return date;  // 29 February looks back to the last leap year
        }
    }
    return {};
}

// Month, day and either a year or a clock.
ListedTime MonthDay(int month, QStringView dayText, QStringView yearOrClock, QDate today) {
    const std::optional<int> day = Digits(WithoutDotOrComma(dayText), 1, 2);
    if (month == 0 || !day) {
        return {};
    }
    if (const auto clock = Clock(yearOrClock)) {
        return Make(RecentDate(month, *day, today), clock);
    }
    const std::optional<int> year = Digits(yearOrClock, 4, 4);
    return year ? Make(QDate(*year, month, *day), std::nullopt) : ListedTime{};
}

// Three parts split by one of "-/.": year first ("2004-07-15"), or day or month first
// with the year last ("24-04-2003", "04-24-2003"; read only where one of them is over 12),
// or a month name in the middle ("01-jun-99").
QDate NumericDate(QStringView text) {
    const QChar separator = DateSeparator(text);
    if (separator.isNull()) {
        return {};
    }
    const QList<QStringView> parts = text.split(separator);
    if (parts.size() != 3) {
        return {};
    }
    const std::optional<int> first = Digits(parts[0], 1, 4);
    const std::optional<int> last = Digits(parts[2], 1, 4);
    if (!first || !last) {
        return {};
    }
    if (const int month = MonthOfName(parts[1]); month != 0) {
        return QDate(FullYear(*last, parts[2].size()), month, *first);
    }
    const std::optional<int> middle = Digits(parts[1], 1, 2);
    if (!middle) {
        return {};
    }
    if (parts[0].size() == 4) {
        return QDate(*first, *middle, *last);
    }
    if (parts[0].size() > 2) {
        return {};
    }
    const int year = FullYear(*last, parts[2].size());
    if (*first > 12 && *middle <= 12) {
        return QDate(year, *middle, *first);
    }
    if (*middle > 12 && *first <= 12) {
        return QDate(year, *first, *middle);
    }
    return {};
}

}  // namespace

QChar DateSeparator(QStringView text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.')) {
            return c;
        }
    }
    return {};
}

int MonthOfName(QStringView text) {
    text = WithoutDotOrComma(text);
    // The lengths are counted when the program is built, not at each comparison.
    static constexpr struct {
        QStringView name;
        int month;
    } kMonths[] = {
        // clang-format off
        // English
        {u"jan", 1}, {u"feb", 2}, {u"mar", 3}, {u"apr", 4}, {u"may", 5}, {u"jun", 6},
        {u"jul", 7}, {u"aug", 8}, {u"sep", 9}, {u"sept", 9}, {u"oct", 10}, {u"nov", 11},
        {u"dec", 12}, {u"january", 1}, {u"february", 2}, {u"march", 3}, {u"april", 4},
        {u"june", 6}, {u"july", 7}, {u"august", 8}, {u"september", 9}, {u"october", 10},
        {u"november", 11}, {u"december", 12},
        // German
        {u"jän", 1}, {u"mär", 3}, {u"mrz", 3}, {u"mai", 5}, {u"juni", 6}, {u"juli", 7},
        {u"okt", 10}, {u"dez", 12}, {u"januar", 1}, {u"februar", 2}, {u"märz", 3},
        {u"oktober", 10}, {u"dezember", 12},
        // French
        {u"janv", 1}, {u"févr", 2}, {u"fevr", 2}, {u"mars", 3}, {u"avr", 4}, {u"juin", 6},
        {u"juil", 7}, {u"août", 8}, {u"aout", 8}, {u"déc", 12},
        // Spanish, Italian, Portuguese, Dutch
        {u"ene", 1}, {u"abr", 4}, {u"ago", 8}, {u"dic", 12}, {u"gen", 1}, {u"mag", 5},
        {u"giu", 6}, {u"lug", 7}, {u"set", 9}, {u"ott", 10}, {u"fev", 2}, {u"out", 10},
        {u"mrt", 3}, {u"mei", 5},
        // clang-format on
    };
    // Most words of a listing line are no month at all: the length and the first letter
    // turn them away before a comparison that folds case.
    if (text.size() < 3 || text.size() > 9 || !text.front().isLetter()) {
        return 0;
    }
    const QChar first = text.front().toLower();
    for (const auto& month : kMonths) {
        const QStringView name = month.name;
        if (name.size() == text.size() && name.front() == first &&
            text.compare(name, Qt::CaseInsensitive) == 0) {
            return month.month;
        }
    }
    return 0;
}

ListedTime UnixTime(const QStringView* fields, qsizetype count, QDate today) {
    if (count == 4) {  // "Oct 08, 2002 09:47"
        const std::optional<int> year = Digits(fields[2], 4, 4);
        const std::optional<int> day = Digits(WithoutDotOrComma(fields[1]), 1, 2);
        if (!year || !day) {
            return {};
        }
        return Make(QDate(*year, MonthOfName(fields[0]), *day), Clock(fields[3]));
    }
    if (count == 3) {
        if (const int month = MonthOfName(fields[0]); month != 0) {
            return MonthDay(month, fields[1], fields[2], today);  // "Jan  5 12:34"
        }
        if (const int month = MonthOfName(fields[1]); month != 0) {
            return MonthDay(month, fields[0], fields[2], today);  // "26. Juli, 20:10"
        }
        // "3 29 03:26", numeric; "2003年 3月 20" and the like are left without a time.
        const std::optional<int> month = Digits(fields[0], 1, 2);
        return month && *month <= 12 ? MonthDay(*month, fields[1], fields[2], today) : ListedTime{};
    }
    if (count == 2 && fields[0].size() == 5 && fields[0][2] == QLatin1Char('-')) {
        // "09-26 2000", numeric month and day
        const std::optional<int> month = Digits(fields[0].left(2), 2, 2);
        return month && *month <= 12 ? MonthDay(*month, fields[0].mid(3), fields[1], today)
                                     : ListedTime{};
    }
    if (count == 1 || count == 2) {  // "2004.07.15", "1999/10/12 17:12"
        const auto clock = count == 2 ? Clock(fields[1]) : std::nullopt;
        if (count == 2 && !clock) {
            return {};
        }
        return Make(NumericDate(fields[0]), clock);
    }
    return {};
}

ListedTime DosTime(QStringView date, QStringView time, QStringView amPm) {
    if (amPm.isEmpty() && time.size() > 2 &&
        (time.endsWith(QLatin1String("AM"), Qt::CaseInsensitive) ||
         time.endsWith(QLatin1String("PM"), Qt::CaseInsensitive))) {
        amPm = time.right(2);
        time.chop(2);
    }
    auto clock = Clock(time);
    if (!clock) {
        return {};
    }
    if (!amPm.isEmpty()) {
        const int hour = clock->first.hour();
        if (hour < 1 || hour > 12) {
            return {};
        }
        const bool pm = amPm.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
        clock->first =
            QTime(hour % 12 + (pm ? 12 : 0), clock->first.minute(), clock->first.second());
    }
    // DOS lists put the month first: "04-27-00" is 27 April, whatever NumericDate would
    // guess from the numbers.
    const QChar separator = DateSeparator(date);
    const QList<QStringView> parts = date.split(separator);
    if (parts.size() != 3) {
        return {};
    }
    const std::optional<int> a = Digits(parts[0], 1, 4);
    const std::optional<int> b = Digits(parts[1], 1, 2);
    const std::optional<int> c = Digits(parts[2], 1, 4);
    if (!a || !b || !c) {
        return {};
    }
    if (parts[0].size() == 4) {
        return Make(QDate(*a, *b, *c), clock);  // "2000-04-27"
    }
    const int year = FullYear(*c, parts[2].size());
    if (separator == QLatin1Char('.')) {
        return Make(QDate(year, *b, *a), clock);  // "27.04.2000", day first
    }
    return Make(QDate(year, *a, *b), clock);
}

ListedTime VmsTime(QStringView date, QStringView time) {
    const QList<QStringView> parts = date.split(QLatin1Char('-'));
    if (parts.size() != 3) {
        return {};
    }
    const std::optional<int> day = Digits(parts[0], 1, 2);
    const std::optional<int> year = Digits(parts[2], 4, 4);
    if (!day || !year) {
        return {};
    }
    return Make(QDate(*year, MonthOfName(parts[1]), *day), Clock(time));
}

std::optional<HostEntry> WithTime(std::optional<HostEntry> entry, const ListedTime& time) {
    if (entry && time.modified.isValid()) {
        entry->modified = time.modified;
        entry->precisionSeconds = time.precisionSeconds;
    }
    return entry;
}

}  // namespace ListingDates
