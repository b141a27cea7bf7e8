/*
 * Checks where data files are searched for: the order of the folders that DataFiles offers, and
 * that Find returns the path in the first listed folder holding a regular file of that name. The
 * lookup tests pass temporary folders as the search list. They create or remove tips.txt in each
 * folder before every case.
 */
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/settings/DataFiles.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

namespace {

TEST(DataFilesTest, FoldersAreTheCurrentOneThenTheProgramsThenTheInstalledOne) {
    const QStringList folders = DataFiles::SearchFolders();
    ASSERT_EQ(folders.size(), 4);
    EXPECT_EQ(folders[0], QDir::currentPath());
    EXPECT_EQ(folders[1], QCoreApplication::applicationDirPath());
    // The data folder as an install lays it out beside the program's folder, wherever the
    // prefix is, then the configured prefix's own.
    EXPECT_EQ(folders[2], QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/../share/ostrel")));
    // The fourth folder comes from the configured install prefix, so only its form is checked: it
    // must be absolute and end in /share/ostrel.
    EXPECT_TRUE(QDir::isAbsolutePath(folders[3])) << folders[3].toStdString();
    EXPECT_TRUE(folders[3].endsWith("/share/ostrel")) << folders[3].toStdString();
}

TEST(DataFilesTest, TheFirstFolderHoldingTheFileWins) {
    QTemporaryDir current, program, installed;
    const QStringList folders{current.path(), program.path(), installed.path()};
    const struct {
        bool inCurrent, inProgram, inInstalled;
        int found;  // index into folders, -1 for none
    } cases[] = {
        {true, true, true, 0},  {false, true, true, 1},    {false, false, true, 2},
        {true, false, true, 0}, {false, false, false, -1},
    };
    for (const auto& c : cases) {
        const bool holds[] = {c.inCurrent, c.inProgram, c.inInstalled};
        for (int i = 0; i < 3; ++i) {
            const QString path = QDir(folders[i]).filePath("tips.txt");
            // Every folder is cleared first, so a file left by the previous case cannot decide the
            // result.
            QFile::remove(path);
            if (holds[i]) {
                ASSERT_TRUE(WriteLocal(path, "tip\n"));
            }
        }
        const QString expected =
            c.found < 0 ? QString() : QDir(folders[c.found]).filePath("tips.txt");
        // "&c - cases" is the case's index, printed in the failure message.
        EXPECT_EQ(DataFiles::Find("tips.txt", folders), expected) << "case " << &c - cases;
    }
}

TEST(DataFilesTest, AFolderOfTheSameNameOrAMissingFolderIsPassedOver) {
    QTemporaryDir current, installed;
    // A folder named tips.txt sits in the first place and a missing folder in the second. Find
    // must pass over both and return the installed file.
    ASSERT_TRUE(QDir(current.path()).mkdir("tips.txt"));
    ASSERT_TRUE(WriteLocal(installed.filePath("tips.txt"), "tip\n"));
    const QStringList folders{current.path(), current.filePath("no-such-folder"), installed.path()};
    EXPECT_EQ(DataFiles::Find("tips.txt", folders), installed.filePath("tips.txt"));
}

}  // namespace
