/*
 * Parses FTP folder listings into FtpEntry values, one line at a time. ParseFtpListing splits the
 * raw bytes into lines and decodes each as UTF-8. It then hands each line to ParseMlsdLine or
 * ParseListLine, depending on the format. ParseListLine tokenizes the line into offsets, then uses
 * the Unix parser when the first token is a mode string and the DOS parser otherwise. The Unix
 * parser finds the name by locating the date columns, while the DOS parser relies on fixed date,
 * time and size-or-DIR columns; every accepted entry passes through NamedEntry, and lines of no
 * known shape yield nothing.
 */
#include "core/ftp/FtpListParser.h"

#include <QList>

#include "core/ftp/HostNames.h"

namespace {

// Offsets into the line rather than copies, so a parser can take the rest of the line from a
// token's start with its inner blanks intact.
struct Token {
    qsizetype start = 0;
    qsizetype end = 0;  // one past the last character
};

// Splits on runs of spaces and tabs only, and leading or trailing blanks make no empty tokens: "
// a  b " gives two tokens, [2,3) and [5,6).
QList<Token> Tokenize(const QString& line) {
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t'))) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        Token token;
        token.start = i;
        while (i < n && line[i] != QLatin1Char(' ') && line[i] != QLatin1Char('\t')) {
            ++i;
        }
        token.end = i;
        tokens.append(token);
    }
    return tokens;
}

bool AllDigits(QStringView text) {
    // Empty text counts as not a number, so an absent field never passes as one.
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

bool IsMonth(QStringView text) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // Some servers print "Sept" or a trailing dot; the first three letters decide.
    if (text.size() < 3 || text.size() > 5) {
        return false;
    }
    for (const char* month : kMonths) {
        if (text.left(3).compare(QLatin1String(month), Qt::CaseInsensitive) == 0) {
            // After the first three letters, dots are removed and at most one character may
            // remain: "Sept" and "Jan." pass, "Janua" does not.
            return text.size() == 3 || text.mid(3).toString().remove(QLatin1Char('.')).size() <= 1;
        }
    }
    return false;
}

bool IsDay(QStringView text) {
    // A trailing dot is dropped first so "5." passes; "0", "32" and three-digit values fail.
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    if (!AllDigits(text) || text.size() > 2) {
        return false;
    }
    const int day = text.toInt();
    return day >= 1 && day <= 31;
}

bool IsClock(QStringView text) {
    // "12:34", "1:05", "12:34:56"
    const QList<QStringView> parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) {
        return false;
    }
    for (const QStringView part : parts) {
        // Each part is one or two digits, so "1:05" passes but "123:4" fails, and so does "12:",
        // whose empty part is not a number.
        if (!AllDigits(part) || part.size() > 2) {
            return false;
        }
    }
    return true;
}

bool IsYear(QStringView text) {
    if (text.size() != 4 || !AllDigits(text)) {
        return false;
    }
    const int year = text.toInt();
    // Exactly four digits within this range; a four-digit value such as 4096 fails.
    return year >= 1900 && year <= 2200;
}

bool IsIsoDate(QStringView text) {
    // "2023-05-17" (ls --time-style=long-iso)
    return text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-') &&
           AllDigits(text.left(4)) && AllDigits(text.mid(5, 2)) && AllDigits(text.mid(8, 2));
}

bool IsUnixModeString(QStringView text) {
    // "drwxr-xr-x", "-rw-r--r--+", "lrwxrwxrwx", "crw-rw-rw-@"
    if (text.size() < 10 || !QStringLiteral("-dlbcpsDn").contains(text[0])) {
        return false;
    }
    // Only the first ten characters are checked, so trailing markers such as "+" or "@" are
    // allowed.
    for (qsizetype i = 1; i < 10; ++i) {
        if (!QStringLiteral("rwxsStTlL-").contains(text[i])) {
            return false;
        }
    }
    return true;
}

// Every entry is made here, so the name rules hold for every format.
std::optional<FtpEntry> NamedEntry(QString name, bool isDirectory, bool isLink) {
    // A refused name drops the whole line, so no entry with such a name reaches the caller.
    if (!IsUsableEntryName(name)) {
        return std::nullopt;
    }
    FtpEntry entry;
    entry.name = std::move(name);
    entry.isDirectory = isDirectory;
    entry.isLink = isLink;
    return entry;
}

// A link's listing says nothing certain about its target; only a target written with a
// trailing "/" is known to be a folder.
std::optional<FtpEntry> LinkEntry(const QString& nameAndTarget) {
    // Worked cases: "docs -> /srv/docs/" gives name "docs" marked as a folder, "x -> y" gives "x"
    // as a non-folder, and a link with no arrow keeps its whole text as the name.
    const qsizetype arrow = nameAndTarget.indexOf(QLatin1String(" -> "));
    if (arrow < 0) {
        return NamedEntry(nameAndTarget, false, true);
    }
    const QString target = nameAndTarget.mid(arrow + 4);
    return NamedEntry(nameAndTarget.left(arrow), target.endsWith(QLatin1Char('/')), true);
}

// "drwxr-xr-x   2 user  group   4096 Jan  5 12:34 name with  spaces"
std::optional<FtpEntry> ParseUnixLine(const QString& line, const QList<Token>& tokens) {
    const auto text = [&](qsizetype i) {
        return QStringView(line).mid(tokens[i].start, tokens[i].end - tokens[i].start);
    };
    // The date is the anchor: everything after it, less the one separating blank, is
    // the name, so runs of blanks inside a name survive.
    qsizetype nameStart = -1;
    // Starts at the second token and needs three tokens from i. It stops at the first date found,
    // so date-like text later in the name is never taken as the anchor.
    for (qsizetype i = 1; i + 2 < tokens.size() && nameStart < 0; ++i) {
        const bool timeOrYear = IsClock(text(i + 2)) || IsYear(text(i + 2));
        if ((IsMonth(text(i)) && IsDay(text(i + 1)) && timeOrYear) ||
            (IsDay(text(i)) && IsMonth(text(i + 1)) && timeOrYear)) {
            // Worked: in "... Jan  5 12:34 a  b", the clock token ends just before one blank, so
            // the name starts one past its end and keeps "a  b".
            nameStart = tokens[i + 2].end + 1;
        } else if (IsIsoDate(text(i)) && IsClock(text(i + 1))) {
            // The long-iso form spans two tokens, date then time, so the name follows the time
            // token.
            nameStart = tokens[i + 1].end + 1;
        }
    }
    // No date found, or the date columns end the line with no name after them.
    if (nameStart < 0 || nameStart >= line.size()) {
        return std::nullopt;
    }
    const QString name = line.mid(nameStart);
    // The first character of the mode string decides: 'd' or 'D' marks a folder, 'l' a link, and
    // everything else (files, devices, pipes) a plain entry.
    switch (line[tokens[0].start].toLatin1()) {
        case 'd':
        case 'D':
            return NamedEntry(name, true, false);
        case 'l':
            return LinkEntry(name);
        default:
            return NamedEntry(name, false, false);
    }
}

bool IsDosDate(QStringView text) {
    // "01-02-20", "01-02-2020", "2020-01-02", "01/02/2020", "02.01.2020"
    qsizetype separators = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.')) {
            ++separators;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    // Exactly two separators and 6 to 10 characters: "01-02-20" has 8, "2020-01-02" has 10, and
    // any letter fails.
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
std::optional<FtpEntry> ParseDosLine(const QString& line, const QList<Token>& tokens) {
    const auto text = [&](qsizetype i) {
        return QStringView(line).mid(tokens[i].start, tokens[i].end - tokens[i].start);
    };
    // At least four tokens are needed: date, time, size or <DIR>, and name. A separate AM/PM token
    // needs one more, which is checked below.
    if (tokens.size() < 4 || !IsDosDate(text(0)) || !IsDosTime(text(1))) {
        return std::nullopt;
    }
    qsizetype kind = 2;
    if (IsAmPm(text(kind))) {
        ++kind;  // "03:04 PM"
    }
    // With "03:04 PM" the size moves to token 3 and the name to token 4, which must exist.
    if (kind + 1 >= tokens.size()) {
        return std::nullopt;
    }
    const QStringView sizeOrDir = text(kind);
    const bool isDirectory = sizeOrDir.compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0;
    if (!isDirectory) {
        QString digits = sizeOrDir.toString();
        // Thousands separators, as in "1,234" or "1.234", are removed only for the digit check;
        // the size itself is not kept.
        digits.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        if (!AllDigits(digits)) {
            return std::nullopt;
        }
    }
    // The name runs from its token's start to the end of the line, so inner and trailing blanks
    // are kept.
    return NamedEntry(line.mid(tokens[kind + 1].start), isDirectory, false);
}

}  // namespace

// Only the type fact is looked at; every other fact is skipped. A cdir or pdir type ends the line
// with no entry.
std::optional<FtpEntry> ParseMlsdLine(const QString& line) {
    // Facts end at the first blank; the rest of the line, whatever it holds, is the name.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    // A line with no blank has no name part.
    if (blank < 0) {
        return std::nullopt;
    }
    const QString name = line.mid(blank + 1);
    bool isDirectory = false;
    bool isLink = false;
    for (const QString& fact : line.left(blank).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = fact.indexOf(QLatin1Char('='));
        if (equals < 0 ||
            fact.left(equals).compare(QLatin1String("type"), Qt::CaseInsensitive) != 0) {
            continue;
        }
        // Lowercased so "Dir" and "OS.unix=slink" match the lowercase tests below.
        const QString type = fact.mid(equals + 1).toLower();
        if (type == QLatin1String("cdir") || type == QLatin1String("pdir")) {
            return std::nullopt;
        }
        if (type == QLatin1String("dir")) {
            isDirectory = true;
        } else if (type.startsWith(QLatin1String("os.unix=slink")) ||
                   type.startsWith(QLatin1String("os.unix=symlink"))) {
            // "OS.unix=slink:/target"
            isLink = true;
            // Uses the same rule as LIST links: a trailing slash on the target marks a folder.
            isDirectory = type.endsWith(QLatin1Char('/'));
        }
    }
    // A line without a type fact becomes a plain, non-link entry.
    return NamedEntry(name, isDirectory, isLink);
}

std::optional<FtpEntry> ParseListLine(const QString& line) {
    const QList<Token> tokens = Tokenize(line);
    // Blank or whitespace-only lines give no tokens and so no entry.
    if (tokens.isEmpty()) {
        return std::nullopt;
    }
    const QStringView first =
        QStringView(line).mid(tokens[0].start, tokens[0].end - tokens[0].start);
    if (IsUnixModeString(first)) {
        return ParseUnixLine(line, tokens);
    }
    // Anything that is not a Unix mode string, including "total 12", goes to the DOS parser, which
    // rejects it unless it has the DOS date and time columns.
    return ParseDosLine(line, tokens);
}

FtpListing ParseFtpListing(const QByteArray& raw, FtpListFormat format) {
    FtpListing entries;
    qsizetype start = 0;
    while (start < raw.size()) {
        // Each line is cut at LF, with one trailing CR removed before decoding, so CRLF and LF
        // listings give the same text. A final line without LF is still parsed.
        qsizetype end = raw.indexOf('\n', start);
        if (end < 0) {
            end = raw.size();
        }
        qsizetype lineEnd = end;
        if (lineEnd > start && raw[lineEnd - 1] == '\r') {
            --lineEnd;
        }
        const QString line = QString::fromUtf8(raw.constData() + start, lineEnd - start);
        // Moves past the LF; when the last byte is LF, start reaches the size and no empty
        // trailing line is parsed.
        start = end + 1;
        std::optional<FtpEntry> entry =
            format == FtpListFormat::Mlsd ? ParseMlsdLine(line) : ParseListLine(line);
        if (entry) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}
