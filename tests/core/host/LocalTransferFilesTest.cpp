#include "core/host/LocalTransferFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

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

INSTANTIATE_TEST_SUITE_P(BothWays, LocalDownloadFileTest,
                         ::testing::Values(Writes::Behind, Writes::Inline), [](const auto& info) {
                             return info.param == Writes::Behind ? "Behind" : "Inline";
                         });

}  // namespace
