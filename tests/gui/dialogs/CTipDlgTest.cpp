/*
 * Drives the tip-of-the-day dialog against a tips.txt written into a temporary folder. Settings
 * are kept in a TempSettings store, and any message box text is caught by a ScriptedMessenger.
 * Widgets are reached through Child by their Ids, and modal runs are steered with OnNextModal. The
 * checks cover how the tips file is parsed, how the Tip/StartUp and Tip/FilePos settings are read
 * and written, and how the application command opens the dialog.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/settings/Ids.h"
#include "gui/app/CTransferApp.h"
#include "gui/dialogs/CTipDlg.h"
#include "support/ModalDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

class TipDlgTest : public ::testing::Test {
protected:
    // Each call truncates the fixture's single tips.txt, so a loop can reuse one path. The file is
    // closed when the QFile leaves scope, before the dialog reads it.
    QString WriteTips(const QByteArray& content) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    static QString Shown(QDialog& d) { return Child<QLabel>(d, Ids::kTipText)->text(); }
    static QPushButton* Next(QDialog& d) { return Child<QPushButton>(d, Ids::kTipNext); }

    TempSettings temp;
    ScriptedMessenger messenger;
    QTemporaryDir dir;
    // This is built after dir because members are initialised in declaration order. It points
    // inside the temporary folder, which QTemporaryDir removes with the fixture.
    QString path = dir.filePath("tips.txt");
};

TEST_F(TipDlgTest, NextTipGoesOnAndWrapsToTheFirstTip) {
    // The line starting with ';' and the blank line are not tips. That leaves two tips, so the
    // second Next wraps back to the first.
    WriteTips("; tips\nAlpha tip.\n\nBeta tip.\n");
    CTipDlg dlg(temp.Store(), messenger, path);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tip of the Day"));
    EXPECT_EQ(Shown(dlg), QStringLiteral("Alpha tip."));
    EXPECT_TRUE(Next(dlg)->isEnabled());
    Next(dlg)->click();
    EXPECT_EQ(Shown(dlg), QStringLiteral("Beta tip."));
    Next(dlg)->click();
    EXPECT_EQ(Shown(dlg), QStringLiteral("Alpha tip."));
    // Stepping through good tips must not raise any message box.
    EXPECT_TRUE(messenger.Texts().isEmpty());
}

// The tip area and the heading band take a text field's colours from the palette, so a
// dark theme gives a dark area with light text.
TEST_F(TipDlgTest, TipAreaTakesThePaletteColours) {
    WriteTips("Alpha tip.\n");
    CTipDlg dlg(temp.Store(), messenger, path);
    QPalette dark = dlg.palette();
    const QColor base(0x20, 0x20, 0x20);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dlg.setPalette(dark);
    dlg.show();
    const QImage picture = dlg.grab().toImage();
    QLabel* tip = Child<QLabel>(dlg, Ids::kTipText);
    // Takes a point 2 pixels inside the label's bottom-right corner and maps it into dialog
    // coordinates, so it can index the grabbed image of the whole dialog.
    const QPoint tipCorner = tip->mapTo(&dlg, tip->rect().bottomRight() - QPoint(2, 2));
    EXPECT_EQ(QColor(picture.pixel(tipCorner)), base);
    QWidget* heading = Child<QWidget>(dlg, Ids::kTipPicture);
    const QPoint headingCorner = heading->mapTo(&dlg, heading->rect().topRight() + QPoint(-2, 2));
    EXPECT_EQ(QColor(picture.pixel(headingCorner)), base);
    EXPECT_EQ(tip->palette().color(tip->foregroundRole()), QColor(0xe0, 0xe0, 0xe0));
}

TEST_F(TipDlgTest, TipsFileWithCrLfLineEndsShowsItsTipsAndSkipsItsBlankLines) {
    // The trailing empty CR LF line is skipped like the blank line between tips. Three Next clicks
    // therefore show Beta, Alpha, Beta.
    WriteTips("; tips\r\nAlpha tip.\r\n\r\nBeta tip.\r\n\r\n");
    CTipDlg dlg(temp.Store(), messenger, path);
    QStringList shown{Shown(dlg)};
    for (int i = 0; i < 3; ++i) {
        Next(dlg)->click();
        shown << Shown(dlg);
    }
    EXPECT_EQ(shown, (QStringList{"Alpha tip.", "Beta tip.", "Alpha tip.", "Beta tip."}));
}

TEST_F(TipDlgTest, WithoutAUsableFileNextTipIsDisabled) {
    const struct {
        bool createFile;
        QByteArray content;
        QString shown;
    } cases[] = {
        {false, {}, "Tips file does not exist in the prescribed directory"},
        {true, "; nothing but comments\n\n \n", "Trouble reading the tips file"},
        {true, "", "Trouble reading the tips file"},
    };
    for (const auto& c : cases) {
        // Removing the file first makes the missing-file case real and keeps an earlier case's
        // file out of the next case.
        QFile::remove(path);
        if (c.createFile) {
            WriteTips(c.content);
        }
        CTipDlg dlg(temp.Store(), messenger, path);
        EXPECT_EQ(Shown(dlg), c.shown);
        // TipText must give the same error wording as the label.
        EXPECT_EQ(dlg.TipText(), c.shown);
        EXPECT_FALSE(Next(dlg)->isEnabled());
    }
    // These errors are shown in the tip area, never as message boxes.
    EXPECT_TRUE(messenger.Texts().isEmpty());
}

TEST_F(TipDlgTest, CloseStoresTheStartUpChoiceAndEscKeepsIt) {
    WriteTips("Alpha tip.\n");
    const struct {
        int stored;  // -1: no value yet
        bool check;
        bool close;  // false: Esc
        int result;
        int after;  // -1: still no value
    } cases[] = {
        {-1, false, true, Ids::kIdOk, 1},     {-1, true, true, Ids::kIdOk, 0},
        {1, true, true, Ids::kIdOk, 0},       {-1, false, false, Ids::kIdCancel, -1},
        {0, false, false, Ids::kIdCancel, 0}, {1, true, false, Ids::kIdCancel, 1},
    };
    for (const auto& c : cases) {
        // A fresh store for each case stops a value written by one case from being read by the
        // next.
        TempSettings fresh;
        if (c.stored >= 0) {
            fresh.Store().WriteInt("Tip", "StartUp", c.stored);
        }
        CTipDlg dlg(fresh.Store(), messenger, path);
        bool startedChecked = false;
        OnNextModal([&](QDialog& d) {
            auto* box = Child<QCheckBox>(d, Ids::kTipShowOnStartUp);
            startedChecked = box->isChecked();
            box->setChecked(c.check);
            if (c.close) {
                Child<QPushButton>(d, Ids::kIdOk)->click();
            } else {
                QTest::keyClick(&d, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(dlg.exec(), c.result);
        // The box starts checked when nothing or 0 is stored. Closing stores the inverse of the
        // box, so checked gives 0 and clear gives 1, while Esc writes nothing, as the rows with -1
        // show.
        EXPECT_EQ(startedChecked, c.stored <= 0);
        EXPECT_EQ(fresh.Store().ReadInt("Tip", "StartUp", -1), c.after)
            << c.stored << " " << c.check << " " << c.close;
    }
}

TEST_F(TipDlgTest, ReadPositionIsStoredWhenTheDialogGoes) {
    WriteTips("Alpha tip.\nBeta tip.\nGamma tip.\n");
    {
        // The inner scope destroys the dialog, and only then must the position be written.
        CTipDlg dlg(temp.Store(), messenger, path);
        Next(dlg)->click();
        EXPECT_EQ(Shown(dlg), QStringLiteral("Beta tip."));
        EXPECT_EQ(temp.Store().ReadInt("Tip", "FilePos", -1), -1) << "not before it goes";
    }
    // 21 is the byte offset just past the second line: "Alpha tip.\n" is 11 bytes and "Beta
    // tip.\n" is 10. The next dialog therefore starts at Gamma.
    EXPECT_EQ(temp.Store().ReadInt("Tip", "FilePos", -1), 21);
    CTipDlg next(temp.Store(), messenger, path);
    EXPECT_EQ(Shown(next), QStringLiteral("Gamma tip."));
}

TEST_F(TipDlgTest, TipOfTheDayCommandReadsTipsFromTheCurrentFolder) {
    WriteTips("Alpha tip.\n");
    const QString before = QDir::currentPath();
    // The command reads tips.txt from the working folder, so the test switches to the temporary
    // folder and switches back afterwards.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    CTransferApp app(temp.Store(), messenger, [] { return true; });
    QString shown;
    bool parentless = false;
    OnNextModal([&](QDialog& d) {
        shown = Shown(d);
        // The dialog must be opened without a parent widget.
        parentless = d.parentWidget() == nullptr;
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    app.ShowTipOfTheDay();
    QDir::setCurrent(before);
    EXPECT_EQ(shown, QStringLiteral("Alpha tip."));
    EXPECT_TRUE(parentless);
}

}  // namespace
