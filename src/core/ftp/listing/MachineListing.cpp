#include "core/ftp/listing/MachineListing.h"

#include <QDateTime>

namespace FtpListLines {
namespace {

// A machine listing's time, "YYYYMMDDHHMMSS" in UTC with optional fractions of a
// second; invalid when it is not one.
QDateTime FactTime(QStringView value) {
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

}  // namespace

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
