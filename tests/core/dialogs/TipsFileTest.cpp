/*
 * Tests how tips are read from a text file. The fixture writes the file into a temporary folder
 * and opens it through a new TipsFile for each showing, just as the dialog would. Between showings
 * only the settings store carries state: Tip/FilePos holds the byte offset after the last tip
 * shown, and Tip/TimeStamp holds the file's change time. Together they decide whether reading
 * resumes or starts again, and the tests cover wrapping, skipped lines, long lines, empty files, a
 * missing file and an offset that cannot be reached.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <sys/stat.h>

#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"
#include "core/dialogs/TipsFile.h"

namespace {

class TipsFileTest : public ::testing::Test {
protected:
    // Always writes to the same path, truncating it, so each test can rewrite the file between
    // showings.
    QString Write(const QByteArray& content) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    // Reads the file's change time with stat() and formats it the way TipsFile stores it, so the
    // two can be compared as text.
    QString StampOfFile() const {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        return TipsFile::TimeStampText(st.st_ctime);
    }
    // Opens the file as a new showing would and reads `count` tips.
    QStringList Show(int count) {
        // A new TipsFile for each call means only the settings store links one showing to the
        // next.
        TipsFile tips(temp.Store(), messenger);
        EXPECT_EQ(tips.Open(path), TipsFile::OpenResult::Ready);
        QStringList shown;
        for (int i = 0; i < count; ++i) {
            QString tip;
            EXPECT_TRUE(tips.ReadNextTip(tip));
            shown << tip;
        }
        return shown;
    }
    // The default of -1 tells "never stored" apart from an offset of 0.
    int FilePos() { return temp.Store().ReadInt("Tip", "FilePos", -1); }

    TempSettings temp;
    ScriptedMessenger messenger;
    QTemporaryDir dir;
    // The path member is declared after dir, so dir already exists when filePath runs.
    QString path = dir.filePath("tips.txt");
};

// Only "First tip." and "Second tip." can be shown; the comment, blank, space-indented and
// tab-indented lines are all skipped.
const QByteArray kTips =
    "; Comment lines, blank lines and indented lines are never shown\n"
    "\n"
    "First tip.\n"
    " indented\n"
    "\tafter a tab\n"
    "; between\n"
    "Second tip.\n"
    "\n";

TEST_F(TipsFileTest, FirstStartShowsTheFirstTipAndStoresTheOffsetAfterIt) {
    Write(kTips);
    EXPECT_EQ(Show(1), QStringList{"First tip.\n"});
    // "First tip.\n" is 11 bytes long, so the stored offset is the first byte after its newline.
    EXPECT_EQ(FilePos(), kTips.indexOf("First tip.\n") + 11);
    EXPECT_EQ(temp.Store().ReadString("Tip", "TimeStamp", ""), StampOfFile());
    EXPECT_TRUE(messenger.Texts().isEmpty());
}

TEST_F(TipsFileTest, ShowingsContinueSkipLinesAndWrapAfterTheLastTip) {
    Write(kTips);
    EXPECT_EQ(Show(1), QStringList{"First tip.\n"});
    EXPECT_EQ(Show(1), QStringList{"Second tip.\n"});
    // The third call continues after "Second tip.", finds no more tips before the end, and starts
    // again at the top.
    EXPECT_EQ(Show(3), (QStringList{"First tip.\n", "Second tip.\n", "First tip.\n"}));
}

TEST_F(TipsFileTest, TimeStampIsTheChangeTimeAsCtimeWritesIt) {
    // Like "Thu Jan  1 00:00:00 1970": weekday, month, padded day, time, year, no line end.
    const QString stamp = TipsFile::TimeStampText(0);
    EXPECT_TRUE(
        QRegularExpression("^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$")
            .match(stamp)
            .hasMatch())
        << stamp.toStdString();
}

TEST_F(TipsFileTest, ReplacedFileStartsAgainAtTheFirstTip) {
    Write(kTips);
    // What a showing of an older file left behind: another time stamp, a later offset.
    temp.Store().WriteString("Tip", "TimeStamp", "Mon Jan  2 03:04:05 2006");
    // The stored offset is valid but the stamp belongs to another file, so reading starts from the
    // beginning instead of jumping to "Second tip.".
    temp.Store().WriteInt("Tip", "FilePos", kTips.indexOf("Second tip."));
    EXPECT_EQ(Show(1), QStringList{"First tip.\n"});
    EXPECT_EQ(temp.Store().ReadString("Tip", "TimeStamp", ""), StampOfFile());
}

TEST_F(TipsFileTest, OffsetBeyondTheEndWrapsToTheFirstTip) {
    Write(kTips);
    Show(1);
    // 100000 lies past the end of the small file, so the read finds nothing and wraps to the first
    // tip.
    temp.Store().WriteInt("Tip", "FilePos", 100000);
    EXPECT_EQ(Show(1), QStringList{"First tip.\n"});
}

TEST_F(TipsFileTest, LongLinesAreReadInPiecesOf999Bytes) {
    // The line of 999 'a' bytes fills one piece exactly. The 998 'b' bytes plus a two-byte UTF-8
    // character would need 1000 bytes, so the character goes into the next piece with the newline.
    const QByteArray a(999, 'a');
    const QByteArray b(998, 'b');
    // The piece after a full one begins with a blank, so it is skipped like any such line;
    // a character cut by the boundary moves whole into the next piece.
    Write(a + " continued\n" + b + "\xc3\xa9" + "\n" + "Short.\n");
    // Split pieces come back without a newline, and the " continued" piece is skipped because it
    // starts with a blank.
    EXPECT_EQ(Show(4), (QStringList{QString::fromLatin1(a), QString::fromLatin1(b),
                                    QString::fromUtf8("\xc3\xa9\n"), "Short.\n"}));
}

TEST_F(TipsFileTest, FileWithoutTipLinesReturnsInsteadOfSearchingForever) {
    for (const QByteArray& content :
         {QByteArray(), QByteArray("; only a comment\n\n"), QByteArray(" \n\t\n;x")}) {
        Write(content);
        TipsFile tips(temp.Store(), messenger);
        ASSERT_EQ(tips.Open(path), TipsFile::OpenResult::Ready);
        QString tip = "unchanged";
        EXPECT_FALSE(tips.ReadNextTip(tip)) << content.toStdString();
        // A failed read must leave the caller's string untouched.
        EXPECT_EQ(tip, QStringLiteral("unchanged"));
    }
    EXPECT_TRUE(messenger.Texts().isEmpty());
}

TEST_F(TipsFileTest, MissingFileLeavesTheStoredPositionAlone) {
    {
        TipsFile tips(temp.Store(), messenger);
        // A missing file is a normal result, and no message is shown for it.
        EXPECT_EQ(tips.Open(dir.filePath("absent.txt")), TipsFile::OpenResult::NoFile);
        QString tip;
        EXPECT_FALSE(tips.ReadNextTip(tip));
    }
    // The settings file is never created, so nothing was written for a missing tips file.
    EXPECT_FALSE(QFile::exists(temp.Path()));
}

TEST_F(TipsFileTest, UnreachableStoredOffsetIsReportedOnce) {
    Write(kTips);
    Show(1);  // stores the current time stamp
    // The stamp still matches the file, so the stored offset of -5 is used and the seek fails.
    temp.Store().WriteInt("Tip", "FilePos", -5);
    TipsFile tips(temp.Store(), messenger);
    EXPECT_EQ(tips.Open(path), TipsFile::OpenResult::SeekFailed);
    // SeekFailed comes with exactly one message.
    EXPECT_EQ(messenger.Texts(), QStringList{"Trouble reading the tips file"});
}

TEST(ShippedTipsTest, EveryLineIsAShowableTipOrSkipped) {
    // The source folder comes from an environment variable that the test runner must set; without
    // it the test fails rather than passes.
    const QString source = qEnvironmentVariable("OSTREL_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    QFile file(source + "/data/tips.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int tips = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // Every shipped line stays under the 999-byte piece size, so none is ever split.
        EXPECT_LT(line.size(), 999) << line.toStdString();
        EXPECT_FALSE(line.contains('\r'));
        // Comment lines and empty lines are skipped; every other line must be a tip that can be
        // shown, so it may not start with a blank or a tab.
        if (!line.startsWith(';') && line != "\n") {
            EXPECT_FALSE(line.startsWith(' ') || line.startsWith('\t')) << line.toStdString();
            ++tips;
        }
    }
    EXPECT_GE(tips, 20);
}

}  // namespace
