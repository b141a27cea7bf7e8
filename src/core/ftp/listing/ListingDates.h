#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringView>

#include <optional>

#include "core/host/HostTypes.h"

// The modification times that LIST lines give, in their families' shapes. Servers do not
// say which zone they list in; the times are taken as UTC, as MDTM and MLSD give theirs.
// A shape that could be read two ways (is "04-05-2003" April or May?) gives no time:
// nothing is guessed.
struct ListedTime {
    QDateTime modified;  // invalid where the line gives no time that can be read
    // 1 where the seconds are shown, 60 for a time to the minute, a day for a date alone.
    qint64 precisionSeconds = 0;
};

namespace ListingDates {

// The first "-", "/" or "." of a date ("2004-07-15", "27.04.2000"); null where none is.
QChar DateSeparator(QStringView text);

// 1 to 12 for a month name or its short form in the languages "ls" lists in ("Jan",
// "Okt.", "juil", "März"), 0 for anything else.
int MonthOfName(QStringView text);

// The time of a Unix date: the fields the parser found to be one ("Jan  5 12:34",
// "Jan  5  2003", "Oct 08, 2002 09:47", "26. Juli, 20:10", "2004-07-15 17:12",
// "01-jun-99", numeric "3 29 03:26"). A date with a clock and no year lies within the
// twelve months up to today (a day of slack for zones and skewed clocks), as "ls"
// drops the year only for recent files.
ListedTime UnixTime(const QStringView* fields, qsizetype count, QDate today);

// "04-27-00" "09:09PM", "2000-04-27" "21:09", "27.04.2000" "21:09" ("PM" may come as a
// field of its own).
ListedTime DosTime(QStringView date, QStringView time, QStringView amPm = {});

// "29-JAN-1999" "12:34:56.78" (the clock may be missing).
ListedTime VmsTime(QStringView date, QStringView time);

// The entry with the time, where the line gave one.
std::optional<HostEntry> WithTime(std::optional<HostEntry> entry, const ListedTime& time);

}  // namespace ListingDates
