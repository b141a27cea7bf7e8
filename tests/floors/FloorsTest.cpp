#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <vector>

// The folders below src/ stand on floors: a folder includes only folders on lower floors.
// The floors are the table in docs/architecture.md, read from there so that the document
// and this check cannot drift apart.

namespace {

using Floors = std::map<QString, int>;

// One `#include "..."` below src/: the folder of the including file, the folder of the
// included one, and where it stands.
struct Include {
    QString from;
    QString to;
    QString where;
};

// The rows "| <floor> | `folder`, `folder` | ... |" of the floors table.
Floors ReadFloors(const QString& markdown) {
    Floors floors;
    static const QRegularExpression row(QStringLiteral("^\\|\\s*(\\d+)\\s*\\|([^|]*)\\|"));
    static const QRegularExpression folder(QStringLiteral("`([^`]+)`"));
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        const int floor = match.captured(1).toInt();
        auto folders = folder.globalMatch(match.captured(2));
        while (folders.hasNext()) {
            floors[folders.next().captured(1)] = floor;
        }
    }
    return floors;
}

// Every include that goes to a folder on the same or a higher floor, and every folder
// that has no floor (once). Two folders that include each other always give the first.
QStringList Violations(const Floors& floors, const std::vector<Include>& includes) {
    QStringList found;
    QStringList withoutFloor;
    for (const Include& include : includes) {
        const auto from = floors.find(include.from);
        const auto to = floors.find(include.to);
        const auto noteWithoutFloor = [&](const QString& place) {
            if (!floors.contains(place) && !withoutFloor.contains(place)) {
                withoutFloor << place;
                found << QStringLiteral("%1 has no floor in docs/architecture.md").arg(place);
            }
        };
        noteWithoutFloor(include.from);
        noteWithoutFloor(include.to);
        if (include.from == include.to || from == floors.end() || to == floors.end()) {
            continue;
        }
        if (to->second >= from->second) {
            found << QStringLiteral("%1: %2 (floor %3) includes %4 (floor %5)")
                         .arg(include.where, include.from)
                         .arg(from->second)
                         .arg(include.to)
                         .arg(to->second);
        }
    }
    return found;
}

// A file's place on the floors: its folder below src/, or its own name for the few files
// directly in src/ (main.cpp).
QString PlaceOf(const QString& pathBelowSrc) {
    const qsizetype slash = pathBelowSrc.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? pathBelowSrc : pathBelowSrc.left(slash);
}

std::vector<Include> IncludesBelow(const QString& srcDir) {
    std::vector<Include> includes;
    static const QRegularExpression directive(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    const QDir src(srcDir);
    QDirIterator files(srcDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = src.relativeFilePath(files.next());
        QFile file(files.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = directive.match(lines[i]);
            // A name without a folder ("X.moc") is the file's own folder.
            if (match.hasMatch() && match.captured(1).contains(QLatin1Char('/'))) {
                includes.push_back({PlaceOf(path), PlaceOf(match.captured(1)),
                                    QStringLiteral("src/%1:%2").arg(path).arg(i + 1)});
            }
        }
        // A folder with files must have a floor even when it includes nothing else.
        includes.push_back({PlaceOf(path), PlaceOf(path), QString()});
    }
    return includes;
}

TEST(FloorsTest, TheCheckFindsAnIncludeUpwardsACircleAndAFolderWithoutFloor) {
    const Floors floors = ReadFloors(
        QStringLiteral("| floor | folders | why |\n|---|---|---|\n| 1 | `core/a`, `core/b` | x |\n"
                       "| 2 | `gui/c` | y |\n"));
    ASSERT_EQ(floors.size(), 3u);
    EXPECT_EQ(floors.at(QStringLiteral("core/b")), 1);
    EXPECT_EQ(floors.at(QStringLiteral("gui/c")), 2);

    EXPECT_TRUE(
        Violations(floors, {{"gui/c", "core/a", "ok.cpp:1"}, {"core/a", "core/a", ""}}).isEmpty());
    EXPECT_EQ(Violations(floors, {{"core/a", "gui/c", "up.cpp:3"}}),
              QStringList{"up.cpp:3: core/a (floor 1) includes gui/c (floor 2)"});
    EXPECT_EQ(Violations(floors, {{"core/a", "core/b", "a.cpp:1"}, {"core/b", "core/a", "b.cpp:2"}})
                  .size(),
              2);
    EXPECT_EQ(Violations(floors, {{"gui/c", "core/z", "z.cpp:4"}, {"core/z", "core/z", ""}}),
              QStringList{"core/z has no floor in docs/architecture.md"});
}

TEST(FloorsTest, EveryIncludeBelowSrcGoesToALowerFloor) {
    const QString source = qEnvironmentVariable("OSTREL_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty()) << "OSTREL_SOURCE_DIR is not set";
    QFile architecture(source + QStringLiteral("/docs/architecture.md"));
    ASSERT_TRUE(architecture.open(QIODevice::ReadOnly));
    const Floors floors = ReadFloors(QString::fromUtf8(architecture.readAll()));
    ASSERT_FALSE(floors.empty()) << "docs/architecture.md shows no floors table";

    const std::vector<Include> includes = IncludesBelow(source + QStringLiteral("/src"));
    ASSERT_GT(includes.size(), 100u);
    const QStringList violations = Violations(floors, includes);
    EXPECT_TRUE(violations.isEmpty()) << violations.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
