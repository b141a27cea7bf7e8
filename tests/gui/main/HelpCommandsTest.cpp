/*
 * Tests HelpCommands, which registers four ids in a CommandTable. Each id looks for
 * guide/index.html in the folders it is given and hands the guide to the FileOpener returned by
 * its factory. RecordingOpener records each target and returns a settable answer, so a test can
 * imitate a desktop with no program to show the page. The guide sits only in the second of two
 * folders. A missing guide and a refusing opener each end in one message. The last test goes
 * through the main window's Help menu, with the window's own opener replaced.
 */
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MainDlgFixture.h"
#include "core/settings/Ids.h"
#include "gui/base/CommandTable.h"
#include "gui/main/HelpCommands.h"
#include "gui/opener/FileOpener.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"

namespace {

class RecordingOpener : public FileOpener {
public:
    // Records the target and returns answer, which a test sets to false to imitate a missing
    // browser.
    bool OpenWithDefaultApplication(const QString& target) override {
        opened << target;
        return answer;
    }
    QStringList opened;
    bool answer = true;
};

// A guide in the second of two folders, found by each of Help's four commands.
class HelpCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(withGuide_.path()).mkdir(QStringLiteral("guide")));
        guide_ = withGuide_.filePath(QStringLiteral("guide/index.html"));
        ASSERT_TRUE(WriteLocal(guide_, "<html></html>"));
        help_.Register(commands_);
    }

    QTemporaryDir empty_, withGuide_;
    QString guide_;
    // The empty folder is listed first, so a guide is found only after that folder is passed over.
    QStringList folders_{empty_.path(), withGuide_.path()};
    ScriptedMessenger messenger_;
    RecordingOpener opener_;
    CommandTable commands_;
    HelpCommands help_{messenger_, [this]() -> FileOpener& { return opener_; },
                       [this] { return folders_; }};
};

TEST_F(HelpCommandsTest, TopicsFinderIndexAndSupportOpenTheGuide) {
    for (const int id : {Ids::kHelpTopics, Ids::kHelpFinder, Ids::kHelpIndex, Ids::kHelpSupport}) {
        opener_.opened.clear();
        // Run returns true for each of the four registered ids.
        ASSERT_TRUE(commands_.Run(id)) << id;
        EXPECT_EQ(opener_.opened, QStringList{guide_}) << id;
    }
    EXPECT_TRUE(messenger_.Texts().isEmpty());
}

TEST_F(HelpCommandsTest, AMissingGuideOrNoBrowserIsSaidInAMessage) {
    // With the guide removed, the message lists every candidate path in search order, joined by
    // "\r\n".
    QFile::remove(guide_);
    commands_.Run(Ids::kHelpTopics);
    EXPECT_TRUE(opener_.opened.isEmpty());
    EXPECT_EQ(messenger_.Texts(),
              QStringList{QStringLiteral("The user guide could not be found.\r\n\r\nOstrel looked "
                                         "for it in:\r\n%1/guide/index.html\r\n%2/guide/index.html")
                              .arg(empty_.path(), withGuide_.path())});

    ASSERT_TRUE(WriteLocal(guide_, "<html></html>"));
    messenger_.Clear();
    // The guide is restored and the message log cleared, so the only message left comes from the
    // refusing opener and names the guide's path.
    opener_.answer = false;
    commands_.Run(Ids::kHelpSupport);
    EXPECT_EQ(messenger_.Texts(),
              QStringList{QStringLiteral("The user guide could not be opened: no program to show "
                                         "web pages was found.\r\n\r\nThe guide is ") +
                          guide_});
}

// The main window's Help menu reaches the guide through the window's own opener.
using HelpMenuTest = MainDlgFixture;

TEST_F(HelpMenuTest, TheHelpMenuOpensTheGuideNextToTheProgram) {
    Open("1");
    auto opener = std::make_unique<RecordingOpener>();
    RecordingOpener* recorded = opener.get();
    // The window takes ownership of the opener, so the raw pointer taken before the move is the
    // test's only way to read what was opened.
    dlg_->SetFileOpener(std::move(opener));
    // The build keeps the guide beside the program; the test program stands elsewhere,
    // so a guide is put in its current folder, which is searched first.
    QTemporaryDir here;
    ASSERT_TRUE(QDir(here.path()).mkdir(QStringLiteral("guide")));
    ASSERT_TRUE(WriteLocal(here.filePath(QStringLiteral("guide/index.html")), "<html></html>"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(here.path());
    FindAction(dlg_->MenuBar(), Ids::kHelpTopics)->trigger();
    // The current folder is restored right after the trigger so later tests start from the same
    // place.
    QDir::setCurrent(before);
    EXPECT_EQ(recorded->opened,
              QStringList{QDir(here.path()).filePath(QStringLiteral("guide/index.html"))});
}

}  // namespace
