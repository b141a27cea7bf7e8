#pragma once

#include <QStringView>
#include <QVarLengthArray>

#include <optional>

#include "core/host/HostTypes.h"

// What every family of listing lines is read with: a line cut into fields, numbers, the
// parts of dates that several families share, and the one place where entries are made.
namespace FtpListLines {

inline bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

inline bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A line cut at runs of blanks and tabs, without copying it.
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
// Numbers.

bool AllDigits(QStringView text);
// A decimal number that fits; nullopt otherwise.
std::optional<qint64> Number(QStringView digits);
// value * factor where it fits; nullopt otherwise.
std::optional<qint64> Times(std::optional<qint64> value, qint64 factor);
// "1,234" and "1.234" as DOS servers group digits.
std::optional<qint64> GroupedNumber(QStringView text);

// ---------------------------------------------------------------------------------------
// Parts of dates.

// "Okt." and "08," as some servers write days and months.
QStringView ChopDotsAndCommas(QStringView text);
// "12:34", "1:05", "12:34:56"
bool IsClock(QStringView text);
// Four digits from 1900 to 2200.
bool IsYear(QStringView text);
// 1 to 31, with a "." or "," after it or not.
bool IsDayNumber(QStringView text);
// 1 to 12.
bool IsMonthNumber(QStringView text);
// Month names and their short forms as "ls" prints them in the languages servers are
// set to; a trailing "." or "," is dropped first ("Okt.", "Juli,").
bool IsMonthName(QStringView text);

// ---------------------------------------------------------------------------------------
// Making entries.

// Every entry is made here, so the name rules (IsUsableEntryName) hold for every family.
std::optional<HostEntry> NamedEntry(QStringView name, bool isDirectory, bool isLink,
                                    std::optional<qint64> size = std::nullopt);
// Families that mark folders with a trailing "/" ("docs/").
std::optional<HostEntry> SlashMarkedEntry(QStringView name, bool isDirectory,
                                          std::optional<qint64> size);
// A link's line says nothing certain about its target; only a target written with a
// trailing "/" is known to be a folder.
std::optional<HostEntry> LinkEntry(QStringView nameAndTarget, std::optional<qint64> size);

}  // namespace FtpListLines
