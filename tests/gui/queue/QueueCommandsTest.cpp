/*
 * Tests QueueCommands on a real tree view and queue model, running each command by id through a
 * CommandTable it registered with. SetUp adds four rows whose host names are A to D, shows the
 * view and zeroes the change counter. Letters and SelectedLetters read the resulting order and
 * selection as strings. ScriptedMessenger supplies the answers to the delete and clear questions
 * and keeps every question shown. changes_ counts calls of the callback handed to QueueCommands.
 */
#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "gui/base/CommandTable.h"
#include "gui/queue/QueueCommands.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"

// The queue list's commands on real widgets: selection follows moved rows, the two
// questions, the double click, and what counts as a change of the session.

namespace {

class QueueCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        commands_ =
            std::make_unique<QueueCommands>(&view_, model_, messenger_, [this] { ++changes_; });
        commands_->Register(table_);
        for (const char* letter : {"A", "B", "C", "D"}) {
            model_.Append("Send", QStringLiteral("/l/") + letter, letter);
        }
        view_.resize(400, 300);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        // Rows and the selection made while setting up count as changes, so the counter is zeroed
        // to count only the test's own changes.
        changes_ = 0;
    }

    void Select(std::initializer_list<int> rows) {
        view_.clearSelection();
        for (int row : rows) {
            // Select|Rows adds whole rows without dropping earlier ones; clearSelection above
            // starts afresh.
            view_.selectionModel()->select(model_.index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    QString Letters() const {
        QString letters;
        // After SetUp this reads "ABCD".
        for (int row = 0; row < model_.ItemCount(); ++row) {
            letters += model_.ItemText(row, QueueModel::HostNameColumn);
        }
        return letters;
    }
    QString SelectedLetters() const {
        QString letters;
        for (int row : commands_->SelectedRows()) {
            letters += model_.ItemText(row, QueueModel::HostNameColumn);
        }
        return letters;
    }

    // Members are destroyed in reverse order, so commands_ goes before the table, messenger, view
    // and model.
    QueueModel model_;
    QTreeView view_;
    ScriptedMessenger messenger_;
    CommandTable table_;
    std::unique_ptr<QueueCommands> commands_;
    int changes_ = 0;
};

TEST_F(QueueCommandsTest, MovesKeepTheSelectionOnTheMovedRows) {
    Select({1, 3});
    EXPECT_GT(changes_, 0);  // a change of the selection changes the session
    // B and D selected in ABCD: Top gives DBAC, and the selection stays on D and B.
    table_.Run(Ids::kQueueTop);
    EXPECT_EQ(Letters(), "DBAC");
    EXPECT_EQ(SelectedLetters(), "DB");
    // Bottom then gives ACBD, with B and D still selected.
    table_.Run(Ids::kQueueBottom);
    EXPECT_EQ(Letters(), "ACBD");
    EXPECT_EQ(SelectedLetters(), "BD");
    table_.Run(Ids::kQueueUp);
    table_.Run(Ids::kQueueDown);
    EXPECT_EQ(Letters(), "ACBD");
    // Moves ask nothing.
    EXPECT_TRUE(messenger_.Texts().isEmpty());

    table_.Run(Ids::kQueueSelectAll);
    EXPECT_EQ(SelectedLetters(), "ACBD");
}

TEST_F(QueueCommandsTest, DeleteAndClearAskFirst) {
    Select({0, 2});
    // The first Delete is answered No and changes nothing; the second is answered Yes and removes
    // A and C.
    messenger_.Script({kResultNo, kResultYes});
    table_.Run(Ids::kQueueDelete);
    EXPECT_EQ(Letters(), "ABCD");
    table_.Run(Ids::kQueueDelete);
    EXPECT_EQ(Letters(), "BD");
    messenger_.Script({kResultNo, kResultYes});
    table_.Run(Ids::kQueueClear);
    EXPECT_EQ(Letters(), "BD");
    // Zeroed so that the change is shown to come from the clear itself.
    changes_ = 0;
    table_.Run(Ids::kQueueClear);
    EXPECT_EQ(Letters(), "");
    EXPECT_GT(changes_, 0);
    const QString remove = "Delete all selected items from the Ostrel transaction queue?";
    const QString clear = "Remove all items from the Ostrel transaction queue?";
    // Each run asks once, also when the answer is No.
    EXPECT_EQ(messenger_.Texts(), (QStringList{remove, remove, clear, clear}));
    for (const auto& shown : messenger_.Messages()) {
        EXPECT_EQ(shown.buttons, MessageButtons::YesNo);
        EXPECT_EQ(shown.icon, MessageIcon::Question);
    }
}

TEST_F(QueueCommandsTest, DoubleClickMovesToTopAndResets) {
    model_.SetItemStatus(2, "Failed");
    Select({0});
    changes_ = 0;
    const QRect cell = view_.visualRect(model_.index(2, 1));
    // What a user's double click sends: a click, then the double-click event.
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Row 2 (C) is double-clicked: it moves to the top, becomes the only selected row and goes
    // from Failed back to Pending.
    QTest::mouseDClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(Letters(), "CABD");
    EXPECT_EQ(SelectedLetters(), "C");
    EXPECT_EQ(model_.ItemText(0, 0), "Pending");
    EXPECT_GT(changes_, 0);

    // A status change alone changes the session too.
    changes_ = 0;
    model_.SetItemStatus(3, "Failed");
    // One status change reports exactly one change.
    EXPECT_EQ(changes_, 1);
}

}  // namespace
