/*
 * Turns a desktop entry into a command. FindDesktopEntry locates the entry file for an id in the
 * data folders, and ReadExecLine takes the Exec value from its [Desktop Entry] group.
 * ExecArguments then splits that value with SplitExecLine, drops field codes with
 * WithoutFieldCodes and appends the file. Each step answers empty when it cannot go on, so an
 * empty result at any point means there is no command.
 */
#include "core/localfiles/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Splits an Exec line into words; false on an unterminated quote.
bool SplitExecLine(const QString& line, QStringList* words) {
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes a backslash escapes only a quote, backquote, dollar sign or backslash;
            // before any other character it is kept, so a backslash followed by n stays as two
            // characters.
            if (c == QLatin1Char('\\') && i + 1 < line.size() &&
                QStringLiteral("\"`$\\").contains(line[i + 1])) {
                word += line[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // An opening quote starts a word by itself, so an empty quoted pair still gives an
            // empty word: the line a "b c" "" gives the three words a, b c and an empty one.
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord) {
                words->append(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        return false;
    }
    if (inWord) {
        words->append(word);
    }
    return true;
}

// A word with its field codes removed; "%%" gives "%".
QString WithoutFieldCodes(const QString& word) {
    QString result;
    for (qsizetype i = 0; i < word.size(); ++i) {
        // A % takes the next character with it, so --file=%f becomes --file=; a % at the very end
        // has no code after it and is kept, so 50% stays 50%.
        if (word[i] == QLatin1Char('%') && i + 1 < word.size()) {
            if (word[i + 1] == QLatin1Char('%')) {
                result += QLatin1Char('%');
            }
            ++i;
        } else {
            result += word[i];
        }
    }
    return result;
}

}  // namespace

QStringList ExecArguments(const QString& execLine, const QString& file) {
    QStringList words;
    if (!SplitExecLine(execLine, &words)) {
        return {};
    }
    QStringList arguments;
    for (const QString& word : words) {
        const QString kept = WithoutFieldCodes(word);
        // A word that was only a field code goes; an empty quoted word stays.
        if (!kept.isEmpty() || !word.contains(QLatin1Char('%'))) {
            arguments.append(kept);
        }
    }
    // A line made only of field codes, or one whose program is an empty quoted word, has no
    // program to run.
    if (arguments.isEmpty() || arguments.front().isEmpty()) {
        return {};
    }
    arguments.append(file);
    return arguments;
}

QString FindDesktopEntry(const QString& desktopId, const QString& dataHome,
                         const QStringList& dataDirs) {
    // An id with a slash could name a file outside the applications folders, so only plain names
    // ending in .desktop are looked up.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')) ||
        !desktopId.endsWith(QLatin1String(".desktop"))) {
        return {};
    }
    QStringList roots;
    if (!dataHome.isEmpty()) {
        roots << dataHome;
    }
    roots << dataDirs;
    for (const QString& root : roots) {
        const QDir applications(root + QStringLiteral("/applications"));
        const QString direct = applications.filePath(desktopId);
        if (QFileInfo(direct).isFile()) {
            return direct;
        }
        // "vendor-name.desktop" may live in "vendor/name.desktop".
        QString nested = desktopId;
        // Each dash is tried on its own: a-b-c.desktop tries a/b-c.desktop, then a-b/c.desktop,
        // but never a/b/c.desktop. A dash at index 0 is never turned into a slash.
        for (qsizetype dash = nested.indexOf(QLatin1Char('-')); dash > 0;
             dash = nested.indexOf(QLatin1Char('-'), dash + 1)) {
            QString candidate = nested;
            candidate[dash] = QLatin1Char('/');
            if (QFileInfo(applications.filePath(candidate)).isFile()) {
                return applications.filePath(candidate);
            }
        }
    }
    return {};
}

QString ReadExecLine(const QString& desktopFile) {
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QTextStream in(&file);
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every group header switches the state, so Exec keys of other groups are ignored.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        } else if (inMainGroup && line.startsWith(QLatin1String("Exec"))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // The key must be exactly Exec, so localized keys such as Exec[de] are skipped; the
            // first match wins.
            if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Exec")) {
                return line.mid(equals + 1).trimmed();
            }
        }
    }
    return {};
}
