/*
 * Tests the local walk that gathers a folder's contents for sending. WalkAll drives Step(1) until
 * it returns false and then takes the gathered entries with Take, marking folders with a trailing
 * '/'. The cases cover the order of entries (level by level, and within each parent its folders
 * before its files), links and special files, names that cannot be sent, the entry limit,
 * unreadable folders, and the counts the walk keeps for each.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "core/trees/LocalFolderWalk.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

namespace {

QStringList WalkAll(LocalFolderWalk& walk) {
    QStringList entries;
    // One folder per step, so the steps are exercised as the window will use them.
    while (walk.Step(1)) {
    }
    for (const LocalFolderWalk::Entry& entry : walk.Take()) {
        // Entries carry paths relative to the start folder.
        entries << entry.relativePath + (entry.isFolder ? "/" : "");
    }
    return entries;
}

class LocalFolderWalkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    void MakeFolders(std::initializer_list<const char*> folders) {
        for (const char* folder : folders) {
            ASSERT_TRUE(QDir().mkpath(Path(QString::fromUtf8(folder))));
        }
    }
    void MakeFiles(std::initializer_list<const char*> files) {
        for (const char* file : files) {
            ASSERT_TRUE(WriteLocal(Path(QString::fromUtf8(file)), "x"));
        }
    }
    QTemporaryDir dir_;
};

// Traced: level one gives .hidden/, a/ and b/ then top.txt; level two gives, parent by parent,
// .hidden/h, a's files, then b's folder deep/ before its file two.
TEST_F(LocalFolderWalkTest, LevelByLevelFoldersBeforeFilesLinksToFoldersNotFollowed) {
    MakeFolders({"b/deep/deeper", "a", ".hidden"});
    MakeFiles({"top.txt", "a/one", "b/two", "b/deep/three", "b/deep/deeper/four", ".hidden/h"});
    // A loop back up the tree and a way out of it: neither is followed.
    ASSERT_TRUE(QFile::link(dir_.path(), Path("b/up")));
    // A link leading out of the tree; it relies on /usr being a folder.
    ASSERT_TRUE(QFile::link("/usr", Path("out")));
    // A link to a file is kept and counted as a file.
    ASSERT_TRUE(QFile::link(Path("top.txt"), Path("a/file-link")));
    // The broken link and the FIFO below are the two "other" entries skipped.
    ASSERT_TRUE(QFile::link(Path("gone"), Path("broken")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("a/fifo")).constData(), 0600), 0);

    // Given without a trailing slash here; the next test gives one, and both forms are accepted.
    LocalFolderWalk walk(dir_.path());
    EXPECT_EQ(WalkAll(walk), QStringList({".hidden/", "a/", "b/", "top.txt", ".hidden/h",
                                          "a/file-link", "a/one", "b/deep/", "b/two",
                                          "b/deep/deeper/", "b/deep/three", "b/deep/deeper/four"}));
    EXPECT_TRUE(walk.StartOk());
    const LocalFolderWalk::Counts& counts = walk.counts();
    // Folders: .hidden, a, b, b/deep, b/deep/deeper; files: the seven plain files and the file
    // link; links skipped: b/up and out.
    EXPECT_EQ(counts.folders, 5);
    EXPECT_EQ(counts.files, 7);
    EXPECT_EQ(counts.linksSkipped, 2);
    EXPECT_EQ(counts.otherSkipped, 2);  // the broken link and the FIFO
    EXPECT_EQ(counts.namesDropped, 0);
    EXPECT_FALSE(counts.stoppedAtLimit);
}

TEST_F(LocalFolderWalkTest, NamesThatCannotTravelAreCountedNotQueued) {
    MakeFiles({"fine"});
    // A line break cannot go into an FTP command; bytes that are not UTF-8 would come
    // back as another name.
    for (const QByteArray& raw : {QByteArray("line\nbreak"), QByteArray("latin\xE9name")}) {
        // Built as bytes and created with fopen so the raw name reaches the file system without
        // going through QString.
        const QByteArray path = QFile::encodeName(dir_.path()) + "/" + raw;
        FILE* file = std::fopen(path.constData(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    LocalFolderWalk walk(dir_.path() + "/");
    EXPECT_EQ(WalkAll(walk), QStringList({"fine"}));
    EXPECT_EQ(walk.counts().namesDropped, 2);
}

TEST_F(LocalFolderWalkTest, StopsAtTheEntryLimitAndSaysSo) {
    MakeFolders({"f1", "f2"});
    MakeFiles({"f1/a", "f1/b", "f2/c", "f2/d"});
    // The second argument is the entry limit, 4.
    LocalFolderWalk walk(dir_.path(), 4);
    const QStringList entries = WalkAll(walk);
    // The limit cuts the walk after f1's two files, so f2/c and f2/d are never gathered.
    EXPECT_EQ(entries, QStringList({"f1/", "f2/", "f1/a", "f1/b"}));
    EXPECT_TRUE(walk.counts().stoppedAtLimit);
    EXPECT_TRUE(walk.Done());
}

TEST_F(LocalFolderWalkTest, UnreadableStartAndSubFolders) {
    // A missing start folder gives no entries and StartOk false.
    LocalFolderWalk missing(Path("missing"));
    EXPECT_TRUE(WalkAll(missing).isEmpty());
    EXPECT_FALSE(missing.StartOk());

    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads folders whatever their mode";
    }
    MakeFolders({"locked"});
    MakeFiles({"locked/x"});
    ASSERT_EQ(::chmod(QFile::encodeName(Path("locked")).constData(), 0), 0);
    LocalFolderWalk walk(dir_.path());
    // The locked folder is itself listed, but its contents are not and it is counted as
    // unreadable.
    EXPECT_EQ(WalkAll(walk), QStringList({"locked/"}));
    EXPECT_EQ(walk.counts().unreadableFolders, 1);
    ::chmod(QFile::encodeName(Path("locked")).constData(), 0700);
}

}  // namespace
