#include "core/host/LocalTransferFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "support/FileSizeLimit.h"
#include "support/LocalFiles.h"

namespace {

using Writes = LocalDownloadFile::Writes;

class LocalDownloadFileTest : public ::testing::TestWithParam<Writes> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        target_ = dir_.filePath(QStringLiteral("file.bin"));
        ASSERT_TRUE(WriteLocal(target_, "old content"));
        ASSERT_TRUE(QFile::setPermissions(target_, QFile::ReadOwner | QFile::WriteOwner));
    }

    QStringList FolderEntries() const {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    }
    // The temporary file a download of target cut after bytes leaves.
    QString CutDownload(const QString& target, const QByteArray& bytes) const {
        LocalDownloadFile file(target, GetParam());
        EXPECT_TRUE(file.Open(nullptr));
        EXPECT_TRUE(file.Write(bytes.constData(), size_t(bytes.size())));
        return file.KeepPartial();
    }

    QTemporaryDir dir_;
    QString target_;
};

// Pieces smaller and larger than any internal chunk, so the bytes cross every boundary.
TEST_P(LocalDownloadFileTest, PiecesArriveWholeAndReplaceTheTargetKeepingItsMode) {
    QByteArray expected;
    LocalDownloadFile file(target_, GetParam());
    ASSERT_TRUE(file.Open(nullptr));
    for (const int size : {1, 4096, 300 * 1024, 3 * 1024 * 1024 + 7, 17}) {
        QByteArray piece(size, '\0');
        for (int i = 0; i < size; ++i) {
            piece[i] = static_cast<char>((expected.size() + i) * 7 % 251);
        }
        ASSERT_TRUE(file.Write(piece.constData(), static_cast<size_t>(piece.size())));
        expected += piece;
    }
    EXPECT_EQ(ReadLocal(target_), "old content") << "replaced before the commit";
    ASSERT_TRUE(file.Commit(nullptr));
    EXPECT_EQ(ReadLocal(target_), expected);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target_).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("file.bin")});
}

// A full disk, as a file size limit makes it: the failure is reported with its reason
// (at the write or, when the bytes go to disk behind it, at the latest at the commit),
// and the old file stays as it was.
TEST_P(LocalDownloadFileTest, AFailedWriteIsReportedAndLeavesTheTargetUntouched) {
    bool written = true;
    bool committed = false;
    HostError error;
    {
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Ok());
        LocalDownloadFile file(target_, GetParam());
        if (file.Open(&error)) {
            const QByteArray piece(256 * 1024, 'x');
            for (int i = 0; i < 8 && written; ++i) {
                written = file.Write(piece.constData(), static_cast<size_t>(piece.size()));
            }
            committed = written && file.Commit(&error);
            if (!written) {
                EXPECT_EQ(file.ErrorCode(), EFBIG);
            }
        }
    }

    EXPECT_FALSE(committed);
    if (written) {
        EXPECT_EQ(error.code, EFBIG) << error.text.toStdString();
    }
    EXPECT_EQ(ReadLocal(target_), "old content");
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("file.bin")});
}

// A cut download leaves its temporary file; the next download of the same target goes on
// from it and, once whole, it replaces the target like any other.
TEST_P(LocalDownloadFileTest, ACutDownloadLeavesItsPartForTheNextToGoOn) {
    const QString partial = CutDownload(target_, "part one");
    ASSERT_FALSE(partial.isEmpty());
    EXPECT_EQ(ReadLocal(partial), "part one");
    EXPECT_EQ(ReadLocal(target_), "old content");

    LocalDownloadFile file(target_, GetParam());
    ASSERT_TRUE(file.OpenPartial(partial, nullptr));
    EXPECT_EQ(file.Written(), 8);
    ASSERT_TRUE(file.Write(" and two", 8));
    ASSERT_TRUE(file.Commit(nullptr));
    EXPECT_EQ(ReadLocal(target_), "part one and two");
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("file.bin")});

    // Nothing written, nothing kept.
    LocalDownloadFile empty(target_, GetParam());
    ASSERT_TRUE(empty.Open(nullptr));
    EXPECT_EQ(empty.KeepPartial(), QString());
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("file.bin")});
}

// Only a temporary file made for this very target is gone on from: any other name opens
// a fresh file and leaves the named one as it was.
TEST_P(LocalDownloadFileTest, APartFromElsewhereIsNotGoneOnFrom) {
    const QString kept = CutDownload(dir_.filePath("other.bin"), "other");
    const QString ownStem = QStringLiteral(".file.bin.ostrel-");
    QTemporaryDir elsewhere;
    ASSERT_TRUE(WriteLocal(elsewhere.filePath(ownStem + "abcdef"), "elsewhere"));
    ASSERT_TRUE(QFile::link(kept, dir_.filePath(ownStem + "linked")));
    ASSERT_EQ(::link(QFile::encodeName(kept).constData(),
                     QFile::encodeName(dir_.filePath(ownStem + "hardln")).constData()),
              0);
    for (const QString& partial :
         {QString(), kept, target_, elsewhere.filePath(ownStem + "abcdef"),
          dir_.filePath(ownStem + "linked"), dir_.filePath(ownStem + "hardln"),
          dir_.filePath(ownStem + "gone00")}) {
        SCOPED_TRACE(partial.toStdString());
        LocalDownloadFile file(target_, GetParam());
        ASSERT_TRUE(file.OpenPartial(partial, nullptr));
        EXPECT_EQ(file.Written(), 0);
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Commit(nullptr));
        EXPECT_EQ(ReadLocal(target_), "new");
        EXPECT_EQ(ReadLocal(kept), "other");
        EXPECT_EQ(ReadLocal(elsewhere.filePath(ownStem + "abcdef")), "elsewhere");
        ASSERT_TRUE(WriteLocal(target_, "old content"));
    }
}

// A partial file is removed only while it still is one: a link at its name, a second
// name of it or the target itself stays.
TEST_P(LocalDownloadFileTest, OnlyAPartialFileItselfIsRemovedAsLeftOver) {
    const QString kept = CutDownload(target_, "part");
    const QString stem = QStringLiteral(".file.bin.ostrel-");
    const QString linked = dir_.filePath(stem + "linked");
    const QString second = dir_.filePath(stem + "second");
    ASSERT_TRUE(QFile::link(target_, linked));
    ASSERT_TRUE(WriteLocal(dir_.filePath("plain"), "plain"));
    ASSERT_EQ(::link(QFile::encodeName(dir_.filePath("plain")).constData(),
                     QFile::encodeName(second).constData()),
              0);
    for (const QString& notPartial : {QString(), target_, linked, second,
                                      dir_.filePath(stem + "gone00"), dir_.filePath("plain")}) {
        EXPECT_FALSE(LocalTargetFile::RemoveLeftPartial(notPartial)) << notPartial.toStdString();
    }
    EXPECT_EQ(ReadLocal(target_), "old content");
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(ReadLocal(second), "plain");
    EXPECT_TRUE(LocalTargetFile::RemoveLeftPartial(kept));
    EXPECT_FALSE(QFileInfo::exists(kept));
}

// A resume whose partial file has gone meanwhile goes on from the target's end, as asked.
TEST_P(LocalDownloadFileTest, AResumeWithoutItsPartialFileContinuesTheTarget) {
    LocalDownloadFile file(target_, GetParam());
    ASSERT_TRUE(file.OpenForResume(dir_.filePath(".file.bin.ostrel-gone00"), true, nullptr));
    EXPECT_EQ(file.Written(), 11);
    ASSERT_TRUE(file.Write("!", 1));
    ASSERT_TRUE(file.Commit(nullptr));
    EXPECT_EQ(ReadLocal(target_), "old content!");
}

// Resuming the target itself: it grows from its own end, keeps what arrived when the
// download is cut, and keeps its permissions.
TEST_P(LocalDownloadFileTest, ContinuingTheTargetAddsToItsEndAndKeepsWhatArrived) {
    {
        LocalDownloadFile file(target_, GetParam());
        ASSERT_TRUE(file.OpenToContinue(nullptr));
        EXPECT_EQ(file.Written(), 11);
        ASSERT_TRUE(file.Write(", more", 6));
        EXPECT_EQ(file.KeepPartial(), QString()) << "no temporary file";
    }
    EXPECT_EQ(ReadLocal(target_), "old content, more");
    {
        LocalDownloadFile file(target_, GetParam());
        ASSERT_TRUE(file.OpenToContinue(nullptr));
        ASSERT_TRUE(file.Write(" and the end", 12));
        ASSERT_TRUE(file.Commit(nullptr));
    }
    EXPECT_EQ(ReadLocal(target_), "old content, more and the end");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target_).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("file.bin")});
}

INSTANTIATE_TEST_SUITE_P(BothWays, LocalDownloadFileTest,
                         ::testing::Values(Writes::Behind, Writes::Inline), [](const auto& info) {
                             return info.param == Writes::Behind ? "Behind" : "Inline";
                         });

}  // namespace
