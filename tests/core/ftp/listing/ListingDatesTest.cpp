/*
 * Checks how listing dates are read, both on their own and inside whole parsed lines. Unix date
 * fields are handed over already split and are read against a fixed day, so dates with no year
 * resolve the same way on every run. Each result carries a precision in seconds that follows the
 * finest field given: a day, a minute or a second. DOS and VMS dates are checked from their
 * strings, and a final test runs whole lines through ParseFtpListing. A date that is ambiguous or
 * does not exist must come back invalid.
 */
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "core/ftp/listing/FtpListParser.h"
#include "core/ftp/listing/ListingDates.h"
#include "support/QStringPrinter.h"

namespace {

// Precision of a date given without a time: one day, 86400 seconds.
constexpr qint64 kDay = 24 * 60 * 60;

// "yyyy-MM-dd HH:mm:ss" of a UTC time, or "none".
QString Text(const QDateTime& time) {
    // Converting to UTC before formatting keeps the expected strings independent of the machine's
    // zone; an invalid time prints as "none", so failing cases compare as text too.
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QStringLiteral("none");
}

// Unix dates as the parser hands their fields over, read on 10 March 2024.
TEST(ListingDatesTest, UnixDatesWithTheirPrecision) {
    // Fixed at 10 March 2024: Mar 11 is one day ahead and stays in 2024, while Mar 12 is two days
    // ahead and falls back to 2023.
    const QDate today(2024, 3, 10);
    const struct {
        const char* fields;
        const char* expected;
        qint64 precision;
    } cases[] = {
        {"Jan|5|2003", "2003-01-05 00:00:00", kDay},
        {"Jan|5|12:34", "2024-01-05 12:34:00", 60},
        // No year: the last twelve months up to today, with a day of slack.
        {"Mar|11|08:00", "2024-03-11 08:00:00", 60},
        {"Mar|12|08:00", "2023-03-12 08:00:00", 60},
        {"Dec|31|23:59", "2023-12-31 23:59:00", 60},
        {"Feb|29|10:00", "2024-02-29 10:00:00", 60},
        {"Oct|08,|2002|09:47", "2002-10-08 09:47:00", 60},
        {"26.|Juli,|20:10", "2023-07-26 20:10:00", 60},
        {"Okt.|3|2001", "2001-10-03 00:00:00", kDay},
        {"3|29|03:26", "2023-03-29 03:26:00", 60},
        {"09-26|2000", "2000-09-26 00:00:00", kDay},
        {"2004.07.15", "2004-07-15 00:00:00", kDay},
        {"1999/10/12|17:12", "1999-10-12 17:12:00", 60},
        {"2005-06-07|11:22:33", "2005-06-07 11:22:33", 1},
        {"2005-06-07|11:22:33.45", "2005-06-07 11:22:33", 1},
        {"24-04-2003", "2003-04-24 00:00:00", kDay},
        {"04-24-2003", "2003-04-24 00:00:00", kDay},
        {"01-jun-99", "1999-06-01 00:00:00", kDay},
        // Nothing is guessed: either way round is a date; a day that does not exist.
        {"04-05-2003", "none", 0},
        {"Feb|30|2003", "none", 0},
        {"Jan|5|25:00", "none", 0},
        {"Jan|5|12:34:56:01", "none", 0},
        {"Jan|5|12:3", "none", 0},
        {"Jan|5|:34", "none", 0},
        {"4\u6708|18\u65e5|2003\u5e74", "none", 0},
    };
    for (const auto& c : cases) {
        // The fields are written joined by "|" and split here; parts owns the text that the views
        // in fields point into, so it must outlive them.
        const QStringList parts = QString::fromUtf8(c.fields).split(QLatin1Char('|'));
        std::vector<QStringView> fields(parts.begin(), parts.end());
        const ListedTime time =
            ListingDates::UnixTime(fields.data(), static_cast<qsizetype>(fields.size()), today);
        EXPECT_EQ(Text(time.modified), QString::fromLatin1(c.expected)) << c.fields;
        // Precision is checked only for a valid time, since the failing cases list 0 there.
        if (time.modified.isValid()) {
            EXPECT_EQ(time.precisionSeconds, c.precision) << c.fields;
        }
    }
}

// Worked cases: 12:05AM becomes hour 0 while 12:05 with PM stays 12, and a two-digit year of 69
// reads as 2069.
TEST(ListingDatesTest, DosAndVmsDates) {
    const struct {
        const char* date;
        const char* time;
        const char* amPm;
        const char* expected;
    } dos[] = {
        {"04-27-00", "09:09PM", "", "2000-04-27 21:09:00"},
        {"04-27-00", "12:05AM", "", "2000-04-27 00:05:00"},
        {"04-27-00", "12:05", "PM", "2000-04-27 12:05:00"},
        {"01-02-2020", "15:04", "", "2020-01-02 15:04:00"},
        {"2020-01-02", "15:04", "", "2020-01-02 15:04:00"},
        {"27.04.2000", "21:09", "", "2000-04-27 21:09:00"},
        {"04-27-69", "10:00", "", "2069-04-27 10:00:00"},
        {"13-27-00", "10:00", "", "none"},
        {"04-27-00", "13:00PM", "", "none"},
    };
    for (const auto& c : dos) {
        EXPECT_EQ(
            Text(ListingDates::DosTime(QString::fromLatin1(c.date), QString::fromLatin1(c.time),
                                       QString::fromLatin1(c.amPm))
                     .modified),
            QString::fromLatin1(c.expected))
            << c.date << ' ' << c.time << c.amPm;
    }
    // VMS hundredths are dropped but precision stays one second; with no time the value is
    // midnight at day precision.
    const ListedTime vms = ListingDates::VmsTime(u"29-JAN-1999", u"12:34:56.78");
    EXPECT_EQ(Text(vms.modified), "1999-01-29 12:34:56");
    EXPECT_EQ(vms.precisionSeconds, 1);
    const ListedTime vmsDay = ListingDates::VmsTime(u"2-JUL-2003", {});
    EXPECT_EQ(Text(vmsDay.modified), "2003-07-02 00:00:00");
    EXPECT_EQ(vmsDay.precisionSeconds, kDay);
}

// Whole lines of each family carry their times into the entries; a year-less Unix line
// is read against the real date.
TEST(ListingDatesTest, ListingLinesCarryTheirTimes) {
    // A date twenty days back lies inside the window for year-less dates whatever day the test
    // runs, so the line built from it must resolve to that same date; the month is written in
    // English, as the other Unix lines are.
    const QDate recent = QDateTime::currentDateTimeUtc().date().addDays(-20);
    const QByteArray yearless =
        "-rw-r--r--   1 ftp  ftp   4096 " +
        QLocale(QLocale::English).toString(recent, QStringLiteral("MMM d")).toLatin1() +
        " 07:15 recent.txt";
    const struct {
        QByteArray line;
        QString expected;
        qint64 precision;
    } cases[] = {
        {"-rw-r--r--   1 ftp  ftp   4096 Jan  5  2003 old.txt", "2003-01-05 00:00:00", kDay},
        {yearless, recent.toString(Qt::ISODate) + " 07:15:00", 60},
        {"drwxr-xr-x   2 ftp  ftp   4096 Mar 12 11:00 folder", "", 60},
        {"04-27-00  09:09PM       <DIR>          Some Folder", "2000-04-27 21:09:00", 60},
        {"04-27-00  09:09PM                 1234 file.txt", "2000-04-27 21:09:00", 60},
        {"CII-MANUAL.TEX;1  213/216  29-JAN-1996 03:33:12  [ANONYMOU,ANONYMOUS]  (RWED,RWED,,)",
         "1996-01-29 03:33:12", 1},
        {"-rw-r--r--   1 ftp  ftp   4096 04-05-2003 either.txt", "none", 0},
    };
    for (const auto& c : cases) {
        // Each line gets a CRLF end and must yield exactly one entry; the "folder" row has no
        // fixed year, so only its validity is checked.
        const HostListing entries = ParseFtpListing(c.line + "\r\n", FtpListFormat::List);
        ASSERT_EQ(entries.size(), 1u) << c.line.constData();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(entries[0].modified.isValid()) << c.line.constData();
            continue;
        }
        EXPECT_EQ(Text(entries[0].modified), c.expected) << c.line.constData();
        if (entries[0].modified.isValid()) {
            EXPECT_EQ(entries[0].precisionSeconds, c.precision) << c.line.constData();
        }
    }
}

}  // namespace
