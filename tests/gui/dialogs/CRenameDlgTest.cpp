/*
 * Tests CRenameDlg::AskName. The dialog shows the old name in a label, puts it in the edit field
 * already selected, and returns the id of the button that ended it. It writes the field's final
 * text into the caller's string whether the user accepts or cancels. With an empty old name it
 * returns kIdCancel without opening and leaves the caller's string as it was.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "support/ModalDriver.h"
#include "support/QStringPrinter.h"
#include "core/settings/Ids.h"
#include "gui/dialogs/CRenameDlg.h"

namespace {

// The field is handed back even on Cancel. For example, "edit then Cancel" returns kIdCancel with
// "notes.txt", and "clear then Enter" returns kIdOk with "".
TEST(CRenameDlgTest, AskNameHandsBackTheFieldWhateverTheResult) {
    const struct {
        const char* name;
        std::function<void(QDialog&)> act;
        int result;
        QString newName;
    } cases[] = {
        {"OK without editing", [](QDialog& d) { Child<QPushButton>(d, Ids::kIdOk)->click(); },
         Ids::kIdOk, "/home/user/report.txt"},
        {"edit then Cancel",
         [](QDialog& d) {
             auto* field = Child<QLineEdit>(d, Ids::kRenameNewName);
             field->clear();
             QTest::keyClicks(field, "notes.txt");
             Child<QPushButton>(d, Ids::kIdCancel)->click();
         },
         Ids::kIdCancel, "notes.txt"},
        {"clear then Enter",
         [](QDialog& d) {
             auto* field = Child<QLineEdit>(d, Ids::kRenameNewName);
             field->clear();
             QTest::keyClick(field, Qt::Key_Return);
         },
         Ids::kIdOk, ""},
        {"edit then Esc",
         [](QDialog& d) {
             auto* field = Child<QLineEdit>(d, Ids::kRenameNewName);
             // The name starts selected, so typing at once would replace it. End moves the cursor
             // past the selection first, which makes ".bak" append and gives
             // "/home/user/report.txt.bak".
             EXPECT_EQ(field->selectedText(), field->text()) << "the name starts selected";
             QTest::keyClick(field, Qt::Key_End);
             QTest::keyClicks(field, ".bak");
             QTest::keyClick(&d, Qt::Key_Escape);
         },
         Ids::kIdCancel, "/home/user/report.txt.bak"},
    };
    for (const auto& c : cases) {
        // Each case builds a new dialog, so nothing typed in one case carries into the next.
        CRenameDlg dlg;
        QString shownOld;
        QString startText;
        OnNextModal([&](QDialog& d) {
            EXPECT_EQ(&d, &dlg);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Ostrel - Rename File"));
            shownOld = Child<QLabel>(d, Ids::kRenameOldName)->text();
            startText = Child<QLineEdit>(d, Ids::kRenameNewName)->text();
            c.act(d);
        });
        // The string starts with text that no case expects, which proves AskName overwrote it.
        QString newName = "caller's text";
        EXPECT_EQ(dlg.AskName("/home/user/report.txt", newName), c.result) << c.name;
        EXPECT_EQ(newName, c.newName) << c.name;
        EXPECT_EQ(shownOld, QStringLiteral("/home/user/report.txt")) << c.name;
        EXPECT_EQ(startText, QStringLiteral("/home/user/report.txt")) << c.name;
    }
}

TEST(CRenameDlgTest, EmptyOldNameReturnsCancelWithoutAWindow) {
    CRenameDlg dlg;
    bool opened = false;
    // Closes the dialog should it open after all, so the test fails instead of hanging.
    QTimer::singleShot(0, &dlg, [&] {
        if (dlg.isVisible()) {
            opened = true;
            dlg.done(-1);
        }
    });
    QString newName = "untouched";
    // A null QString is the empty old name.
    EXPECT_EQ(dlg.AskName(QString(), newName), Ids::kIdCancel);
    EXPECT_EQ(newName, QStringLiteral("untouched"));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
