#include "core/ftp/listing/MachineListing.h"

#include <QDateTime>

#include <algorithm>

#include "core/host/HostNames.h"

namespace FtpListLines {

QDateTime MachineTime(QStringView value) {
    const QStringView whole = value.left(
        value.indexOf(QLatin1Char('.')) < 0 ? value.size() : value.indexOf(QLatin1Char('.')));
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

namespace {

bool IsFactNameChar(QChar c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
           c == QLatin1Char('_');
}

// Where a fact name and its "=" end when one starts at i; -1 when none does.
qsizetype FactNameEnd(QStringView line, qsizetype i) {
    const qsizetype start = i;
    while (i < line.size() && IsFactNameChar(line[i])) {
        ++i;
    }
    return i > start && i < line.size() && line[i] == QLatin1Char('=') ? i + 1 : -1;
}

// Where the facts that start at from end: after the ";" that closes the last one
// ("type=file;size=12; name"), or at the blank after a last fact without one, as drafts
// of RFC 3659 had it ("type=file;size=12 name"). -1 when the line does not start with
// facts. Values have no blanks, except those of facts a system adds ("UNIX.groupname=
// domain users;"): such a blank belongs to the value where the text after it runs on to a
// ";" that closes the fact.
qsizetype FactsEnd(QStringView line, qsizetype from) {
    const qsizetype n = line.size();
    qsizetype i = from;
    bool anyFact = false;
    while (i < n) {
        const qsizetype nameEnd = FactNameEnd(line, i);
        if (nameEnd < 0) {
            // A word without a value ("perm;") or nothing (";;") between facts is passed
            // over; a blank before its ";" shows that the line does not start with facts.
            while (i < n && line[i] != QLatin1Char(';')) {
                if (Fields::IsBlank(line[i]) || line[i] == QLatin1Char('=')) {
                    return -1;
                }
                ++i;
            }
            if (i >= n) {
                return -1;
            }
            ++i;
        } else {
            const bool systemFact = line.mid(i, nameEnd - i).contains(QLatin1Char('.'));
            i = nameEnd;
            while (i < n && line[i] != QLatin1Char(';') && !Fields::IsBlank(line[i])) {
                ++i;
            }
            if (systemFact && i < n && Fields::IsBlank(line[i])) {
                qsizetype j = i;
                while (j < n && line[j] != QLatin1Char(';') && line[j] != QLatin1Char('=')) {
                    ++j;
                }
                if (j < n && line[j] == QLatin1Char(';') &&
                    (j + 1 == n || Fields::IsBlank(line[j + 1]) || FactNameEnd(line, j + 1) >= 0)) {
                    i = j;
                }
            }
            anyFact = true;
            if (i >= n || Fields::IsBlank(line[i])) {
                return i;  // no closing ";"
            }
            ++i;
        }
        if (i < n && Fields::IsBlank(line[i])) {
            return anyFact ? i : -1;
        }
    }
    return anyFact ? n : -1;
}

// The entry that facts describe, without its name; nullopt for the folder itself and its
// parent ("type=cdir", "type=pdir").
std::optional<HostEntry> EntryOfFacts(QStringView facts) {
    HostEntry entry;
    qsizetype i = 0;
    while (i < facts.size()) {
        qsizetype end = facts.indexOf(QLatin1Char(';'), i);
        if (end < 0) {
            end = facts.size();
        }
        const QStringView fact = facts.mid(i, end - i);
        i = end + 1;
        const qsizetype equals = fact.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QStringView key = fact.left(equals);
        const QStringView value = fact.mid(equals + 1);
        if (key.compare(QLatin1String("size"), Qt::CaseInsensitive) == 0) {
            entry.size = Number(value).value_or(-1);
        } else if (key.compare(QLatin1String("modify"), Qt::CaseInsensitive) == 0) {
            entry.modified = MachineTime(value);
        } else if (key.compare(QLatin1String("unique"), Qt::CaseInsensitive) == 0) {
            entry.unique = value.toString();
        } else if (key.compare(QLatin1String("type"), Qt::CaseInsensitive) == 0) {
            if (value.compare(QLatin1String("cdir"), Qt::CaseInsensitive) == 0 ||
                value.compare(QLatin1String("pdir"), Qt::CaseInsensitive) == 0) {
                return std::nullopt;
            }
            if (value.compare(QLatin1String("dir"), Qt::CaseInsensitive) == 0) {
                entry.isDirectory = true;
            } else if (value.startsWith(QLatin1String("os.unix=slink"), Qt::CaseInsensitive) ||
                       value.startsWith(QLatin1String("os.unix=symlink"), Qt::CaseInsensitive)) {
                // "OS.unix=slink:/target"
                entry.isLink = true;
                entry.isDirectory = value.endsWith(QLatin1Char('/'));
            }
        }
    }
    return entry;
}

}  // namespace

bool IsFactList(QStringView facts) {
    // Asked of the first field of every LIST line: most fail at the first character, since
    // fact names start with a letter.
    if (facts.isEmpty() || !IsAsciiLetter(facts.front()) || FactNameEnd(facts, 0) < 0 ||
        !facts.contains(QLatin1Char(';'))) {
        return false;
    }
    for (const QStringView fact : facts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = fact.indexOf(QLatin1Char('='));
        if (equals <= 0 || !std::all_of(fact.begin(), fact.begin() + equals, IsFactNameChar)) {
            return false;
        }
    }
    return true;
}

void FactLines::Read(QStringView line, HostListing& entries) {
    qsizetype from = 0;
    while (from < line.size() && Fields::IsBlank(line[from])) {
        ++from;  // the blank that starts a line of an MLST reply, sent in MLSD too
    }
    const qsizetype end = FactsEnd(line, from);
    if (end < 0) {
        return;
    }
    qsizetype blanks = 0;
    while (end + blanks < line.size() && Fields::IsBlank(line[end + blanks])) {
        ++blanks;
    }
    if (blanks == 0 || end + blanks >= line.size()) {
        return;  // no name, or only blanks where it would be
    }
    fewestBlanks_ = std::min(fewestBlanks_, blanks);
    std::optional<HostEntry> entry = EntryOfFacts(line.mid(from, end - from));
    if (!entry) {
        return;  // the folder itself or its parent
    }
    entry->name = line.mid(end + 1).toString();
    if (blanks > 1) {
        waiting_.push_back({entries.size(), blanks});
    } else if (!IsUsableEntryName(entry->name)) {
        return;
    }
    entries.push_back(std::move(*entry));
}

void FactLines::Finish(HostListing& entries) {
    if (waiting_.empty()) {
        return;
    }
    for (const Waiting& waiting : waiting_) {
        QString& name = entries[waiting.index].name;
        if (fewestBlanks_ > 1) {
            // Every line pads: the padding is the fewest blanks any line puts there. A
            // line with more may pad further or have a name that starts with blanks.
            if (waiting.blanks > fewestBlanks_) {
                name.clear();
            } else {
                name.remove(0, fewestBlanks_ - 1);
            }
        }
        if (!IsUsableEntryName(name)) {
            name.clear();
        }
    }
    std::erase_if(entries, [](const HostEntry& entry) { return entry.name.isEmpty(); });
    waiting_.clear();
}

std::optional<HostEntry> ParseFactLine(QStringView line) {
    FactLines lines;
    HostListing entries;
    lines.Read(line, entries);
    lines.Finish(entries);
    if (entries.empty()) {
        return std::nullopt;
    }
    return std::move(entries.front());
}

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

}  // namespace FtpListLines
