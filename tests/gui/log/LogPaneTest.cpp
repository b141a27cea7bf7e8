/*
 * Tests LogPane, which keeps appended lines in a ring and shows them in a list view named
 * "LogText", with copy and save buttons. Lines builds numbered Received lines from worker 1.
 * Appended batches reach the view after Append returns, so the tests wait for the last expected
 * line with WaitUntil. Saving goes through a replaceable file dialog, and failures are reported
 * through the scripted messenger.
 */
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "gui/log/LogPane.h"
#include "support/EventWait.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"

namespace {

LogLines Lines(int from, int count) {
    LogLines lines;
    for (int i = from; i < from + count; ++i) {
        LogLine line;
        line.worker = 1;
        line.kind = LogLine::Kind::Received;
        line.text = QStringLiteral("line %1").arg(i);
        lines.append(line);
    }
    return lines;
}

class LogPaneTest : public ::testing::Test {
protected:
    ScriptedMessenger messenger;
    LogPane pane{messenger};
};

// Hidden, the pane only keeps lines; shown, it draws them, and later batches follow
// in the same view, which never holds more than the ring.
TEST_F(LogPaneTest, ShowsWhatArrivedWhileHiddenAndFollowsNewBatches) {
    pane.Append(Lines(0, 3));
    EXPECT_TRUE(pane.ShownText().isEmpty());
    pane.show();
    EXPECT_EQ(pane.ShownText().count(QLatin1Char('\n')), 2);
    // The newest line is drawn with a "< " marker in front of its text, so three lines show two
    // newlines.
    EXPECT_TRUE(pane.ShownText().endsWith(QStringLiteral("< line 2")));
    pane.Append(Lines(3, 2));
    ASSERT_TRUE(WaitUntil([&] { return pane.ShownText().endsWith(QStringLiteral("line 4")); }))
        << pane.ShownText().toStdString();
    pane.Append(Lines(5, 12'000));
    ASSERT_TRUE(
        WaitUntil([&] { return pane.ShownText().endsWith(QStringLiteral("line 12004")); }));
    auto* view = pane.findChild<QListView*>(QStringLiteral("LogText"));
    EXPECT_EQ(view->model()->rowCount(), 10'000);
    EXPECT_TRUE(pane.ShownText().startsWith(pane.Ring().Text().left(30)));
}

// Lines that arrive while a few rows are selected keep the selection on the same lines
// as the oldest give way; a user who scrolled back stays where he reads, one at the
// bottom follows the newest.
TEST_F(LogPaneTest, SelectionAndReadingPlaceSurviveNewLines) {
    pane.resize(600, 300);
    pane.show();
    // 9,990 lines leave room for 10 more before the 10,000-row limit.
    pane.Append(Lines(0, 9'990));
    ASSERT_TRUE(WaitUntil([&] { return pane.ShownText().endsWith(QStringLiteral("line 9989")); }));
    auto* view = pane.findChild<QListView*>(QStringLiteral("LogText"));
    QScrollBar* bar = view->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    view->selectionModel()->select(view->model()->index(100, 0), QItemSelectionModel::Select);

    pane.Append(Lines(9'990, 30));  // 20 of the oldest give way
    ASSERT_TRUE(WaitUntil([&] { return pane.ShownText().endsWith(QStringLiteral("line 10019")); }));
    EXPECT_EQ(bar->value(), bar->maximum());
    pane.Copy();
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QStringLiteral("line 100")))
        << QApplication::clipboard()->text().toStdString();

    // Scrolled halfway, the top row is recorded. Five more lines, with the ring already full, must
    // not move the reader or snap the bar to the bottom.
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    const QString reading = view->indexAt(QPoint(2, 2)).data().toString();
    pane.Append(Lines(10'020, 5));
    ASSERT_TRUE(WaitUntil([&] { return pane.ShownText().endsWith(QStringLiteral("line 10024")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->indexAt(QPoint(2, 2)).data().toString(), reading);
    EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(LogPaneTest, CopiesTheSelectionOrTheWholeLog) {
    pane.Append(Lines(0, 3));
    pane.show();
    // With nothing selected, the copy button copies the whole ring.
    pane.findChild<QPushButton*>(QStringLiteral("LogCopy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), pane.Ring().Text());
    auto* view = pane.findChild<QListView*>(QStringLiteral("LogText"));
    // Selecting rows 0 and 1 copies two lines joined by a single newline.
    view->selectionModel()->select(
        QItemSelection(view->model()->index(0, 0), view->model()->index(1, 0)),
        QItemSelectionModel::Select);
    pane.Copy();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied.count(QLatin1Char('\n')), 1) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(QStringLiteral("line 1")));
}

TEST_F(LogPaneTest, SavesTheWholeLogAndReportsAFileItCannotWrite) {
    QTemporaryDir dir;
    pane.Append(Lines(0, 3));
    const QString path = dir.filePath(QStringLiteral("ostrel.log"));
    pane.SetFileDialog([&] { return path; });
    pane.findChild<QPushButton*>(QStringLiteral("LogSave"))->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly the ring's text, read back as UTF-8.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), pane.Ring().Text());
    EXPECT_TRUE(messenger.Texts().isEmpty());

    pane.SetFileDialog([&] { return dir.filePath(QStringLiteral("no/such/folder/x.log")); });
    // A path under a folder that does not exist produces one message with the failure text and
    // code 2.
    pane.Save();
    ASSERT_EQ(messenger.Texts().size(), 1);
    EXPECT_TRUE(messenger.Texts().front().startsWith(
        QStringLiteral("Save file operation failed.\r\n\r\nCode:  2\r\n\r\n")));
    // Cancelling the dialog writes nothing and says nothing.
    pane.SetFileDialog([] { return QString(); });
    pane.Save();
    EXPECT_EQ(messenger.Texts().size(), 1);
}

}  // namespace
