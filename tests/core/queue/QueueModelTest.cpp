#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/queue/QueueModel.h"
#include "support/QStringPrinter.h"

// The queue model: the duplicate rule, the move orders, row handles across moves and
// removals, and what a worker writes through setData.

namespace {

// "status action client host" of each row, one text per row.
QStringList Rows(const QueueModel& model) {
    QStringList rows;
    for (int row = 0; row < model.ItemCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < QueueModel::ColumnCount; ++column) {
            cells << model.ItemText(row, column);
        }
        rows << cells.join(' ');
    }
    return rows;
}

// The host names, which the move cases use as row letters.
QString Letters(const QueueModel& model) {
    QString letters;
    for (int row = 0; row < model.ItemCount(); ++row) {
        letters += model.ItemText(row, QueueModel::HostNameColumn);
    }
    return letters;
}

TEST(QueueModelTest, AddResetsEqualRowsAndAppendsTheRest) {
    QueueModel model;
    QSignalSpy added(&model, &QueueModel::ItemsAdded);
    model.Append("Send", "/d/a.txt", "a.txt");
    model.Append("Send", "/d/a.txt", "a.txt");  // Append does not check
    model.SetItemStatus(0, "Failed");
    model.SetItemStatus(1, "Success");
    model.Add("Send", "/d/a.txt", "a.txt");  // both equal rows go back to "Pending"
    model.Add("Send", "/d/A.txt", "a.txt");  // another file on Linux
    model.Add("Send", "/d/a.txt", "A.TXT");  // another host file
    model.Add("send", "/d/a.txt", "a.txt");  // actions are compared exactly too
    model.Add("Get", "", "x.txt");           // one name is enough
    model.Add("Get", "", "");                // none is not
    model.Add("", "/d/b", "b");              // nor is an empty action
    model.SetItemStatus(7, "Failed");        // not a row: ignored
    EXPECT_EQ(Rows(model), (QStringList{
                               "Pending Send /d/a.txt a.txt",
                               "Pending Send /d/a.txt a.txt",
                               "Pending Send /d/A.txt a.txt",
                               "Pending Send /d/a.txt A.TXT",
                               "Pending send /d/a.txt a.txt",
                               "Pending Get  x.txt",
                           }));
    EXPECT_EQ(added.count(), 4);

    // A batch (a session file) dedupes against the queue and against itself.
    model.SetItemStatus(5, "Failed");
    const std::vector<QueueItem> batch{{"", "Get", "", "x.txt"},
                                       {"", "Get", "/l/n", "n"},
                                       {"", "Get", "/l/n", "n"},
                                       {"", "Get", "", ""}};
    const int appended = model.AddItems(batch);
    EXPECT_EQ(appended, 1);
    EXPECT_EQ(model.ItemText(5, 0), "Pending");
    EXPECT_EQ(Rows(model).last(), "Pending Get /l/n n");
    EXPECT_EQ(model.ItemCount(), 7);

    // Sizes from a listing stay with their rows; an equal row takes the newer one, and a
    // batch without sizes (a session file) leaves them unknown.
    EXPECT_EQ(model.AddItems(std::vector<QueueItem>{{"", "Get", "/l/m", "m"}, batch[1]},
                             std::vector<qint64>{7, 9}),
              1);
    EXPECT_EQ(model.ListedSize(7), 7);
    EXPECT_EQ(model.ListedSize(6), 9);
    model.AddItems(batch);
    EXPECT_EQ(model.ListedSize(6), -1);
    EXPECT_EQ(model.ListedSize(0), -1);
    EXPECT_EQ(model.ListedSize(8), -1);  // not a row
    model.Remove({7});

    // Removed rows leave the index: adding one again appends it.
    model.Remove({0, 1});
    model.Add("Send", "/d/a.txt", "a.txt");
    EXPECT_EQ(Rows(model).last(), "Pending Send /d/a.txt a.txt");
}

TEST(QueueModelTest, MovesAndRemovalsGiveTheDesignedOrder) {
    enum Op { Top, Up, Down, Bottom, Delete };
    const struct {
        Op op;
        std::vector<int> selected;
        const char* result;
    } cases[] = {
        {Top, {1, 3}, "DBAC"},  {Bottom, {1, 3}, "ACDB"}, {Up, {1, 3}, "BADC"},
        {Down, {0, 2}, "BADC"}, {Up, {0}, "ABCD"},        {Down, {3}, "ABCD"},
        {Up, {0, 1}, "BACD"},  // two selected at the top trade places
        {Down, {2, 3}, "ABDC"}, {Up, {1, 2}, "BCAD"},     {Top, {0, 1, 2, 3}, "DCBA"},
        {Top, {}, "ABCD"},      {Delete, {0, 2}, "BD"},   {Delete, {3, 9, -1}, "ABC"},
    };
    for (const auto& c : cases) {
        QueueModel model;
        for (const char* letter : {"A", "B", "C", "D"}) {
            model.Append("Send", QStringLiteral("/l/") + letter, letter);
        }
        // Every row keeps its identity: its persistent index and id follow it.
        std::vector<QPersistentModelIndex> handles;
        std::vector<QueueModel::RowId> ids;
        for (int row = 0; row < 4; ++row) {
            handles.push_back(model.Handle(row));
            ids.push_back(model.IdOfRow(row));
        }
        switch (c.op) {
            case Top:
                model.MoveToTop(c.selected);
                break;
            case Up:
                model.MoveUp(c.selected);
                break;
            case Down:
                model.MoveDown(c.selected);
                break;
            case Bottom:
                model.MoveToBottom(c.selected);
                break;
            case Delete:
                model.Remove(c.selected);
                break;
        }
        const QString context = QStringLiteral("op %1 -> %2").arg(c.op).arg(c.result);
        EXPECT_EQ(Letters(model), QString::fromLatin1(c.result)) << context.toStdString();
        for (int old = 0; old < 4; ++old) {
            const QString letter(QChar('A' + old));
            const int now = Letters(model).indexOf(letter);
            EXPECT_EQ(model.RowOf(ids[old]), now)
                << context.toStdString() << " " << letter.toStdString();
            EXPECT_EQ(handles[old].isValid() ? handles[old].row() : -1, now)
                << context.toStdString() << " " << letter.toStdString();
        }
        EXPECT_EQ(model.PendingCount(), model.ItemCount());
    }
}

TEST(QueueModelTest, WorkerMarksStatusesAndReasonsThroughTheModel) {
    QueueModel model;
    for (const char* name : {"a", "b", "c"}) {
        model.Append("Get", QStringLiteral("/l/") + name, name);
    }
    EXPECT_EQ(model.PendingRows(5), (std::vector<int>{0, 1, 2}));
    model.SetItemStatus(0, "Transfer of Files...");
    EXPECT_EQ(model.PendingRows(1), (std::vector<int>{1}));
    EXPECT_EQ(model.PendingRows(5, 2), (std::vector<int>{2}));

    // What a worker does: setData on column 0 of its persistent index; a reason as tooltip.
    const QPersistentModelIndex running = model.Handle(0);
    model.MoveToBottom({0});
    ASSERT_TRUE(model.setData(running, "Failed"));
    ASSERT_TRUE(model.setData(running, "550 No such file", Qt::ToolTipRole));
    EXPECT_EQ(model.ItemText(2, 0), "Failed");
    for (int column = 0; column < QueueModel::ColumnCount; ++column) {
        EXPECT_EQ(model.index(2, column).data(Qt::ToolTipRole).toString(), "550 No such file");
    }
    EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.setData(model.index(2, 1), "Send"));  // only the status is written
    EXPECT_EQ(model.PendingCount(), 2);

    // Back to "Pending": the old reason goes.
    model.ResetStatus({2});
    EXPECT_EQ(model.ToolTip(2), QString());
    EXPECT_EQ(model.PendingCount(), 3);

    // A removed row's handle is invalid, and its id is gone.
    const QueueModel::RowId id = model.IdOfRow(2);
    model.Remove({2});
    EXPECT_FALSE(running.isValid());
    EXPECT_EQ(model.RowOf(id), -1);
    model.Clear();
    EXPECT_EQ(model.ItemCount(), 0);
    EXPECT_EQ(model.PendingCount(), 0);
    EXPECT_TRUE(model.PendingRows(5).empty());
}

// A run asks for pending rows after every file; the answers must match a plain scan of
// the statuses whatever happened to the rows before: starts, resets, moves, removals at
// the top, in the middle and at the end, and rows appended after removals.
TEST(QueueModelTest, PendingRowsMatchTheStatusesThroughRunsMovesAndRemovals) {
    QueueModel model;
    int serial = 0;
    const auto append = [&](int count) {
        for (int i = 0; i < count; ++i) {
            model.Append("Get", QStringLiteral("/l/%1").arg(serial), QString::number(serial));
            ++serial;
        }
    };
    const auto expected = [&](int max, int from) {
        std::vector<int> rows;
        for (int row = from; row < model.ItemCount() && int(rows.size()) < max; ++row) {
            if (model.ItemText(row, QueueModel::StatusColumn) == QLatin1String("Pending")) {
                rows.push_back(row);
            }
        }
        return rows;
    };
    const auto check = [&](const char* step) {
        for (const int from : {0, 1, 5, model.ItemCount() / 2, model.ItemCount() - 1}) {
            for (const int max : {1, 3, 64}) {
                EXPECT_EQ(model.PendingRows(max, std::max(from, 0)),
                          expected(max, std::max(from, 0)))
                    << step << " from " << from << " max " << max;
            }
        }
    };
    append(20);
    for (int row = 0; row < 12; ++row) {  // a run works through the top rows
        model.SetItemStatus(row, "Success");
    }
    check("after the first rows ran");
    model.ResetStatus({3});
    check("a row at the top pending again");
    model.SetItemStatus(3, "Failed");
    model.MoveToTop({15});
    check("a pending row moved to the top");
    model.SetItemStatus(0, "Success");
    check("the moved row ran");
    model.Remove({19, 18, 17, 16});
    check("the last rows removed");
    for (int row = 0; row + 1 < model.ItemCount(); ++row) {
        model.SetItemStatus(row, "Success");
    }
    check("all but the last row ran");
    model.SetItemStatus(model.ItemCount() - 1, "Success");
    model.Remove({model.ItemCount() - 1, model.ItemCount() - 2, model.ItemCount() - 3});
    check("everything ran, then rows went from the end");
    append(3);  // new rows where removed rows were
    check("rows appended after removals");
    model.Remove({0, 1, 2});
    check("rows removed from the top");
    model.Clear();
    append(2);
    check("after a clear");
}

}  // namespace
