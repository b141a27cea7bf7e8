#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QVariant>

#include <span>
#include <vector>

#include "core/queue/QueueItem.h"

// The transfer queue: the ordered rows of the current session, the only store of the
// queue. A view shows it as the queue list; the queue commands, the queueing from the
// trees, the session files and the queue execution all work on it.
//
// Columns: 0 status, 1 action, 2 client file name, 3 host file name.
//
// Row identity: every row gets a RowId when it is added, which it keeps until it is
// removed and which is never reused. Moves are layout changes that carry persistent
// indexes along with their rows, so a QPersistentModelIndex taken on a row (a worker
// holds one while it runs the row's operation) follows the row when it, or rows around
// it, move, and becomes invalid when the row is removed. Either handle works:
// RowOf(id) returns -1, and a persistent index turns invalid, once the row is gone.
//
// Writing from outside: setData on column 0 (EditRole or DisplayRole) sets the status,
// which is how a worker marks its row "Success" or "Failed" through the view's model;
// setData with Qt::ToolTipRole on any column sets the row's tooltip (why a row failed),
// shown on every column of the row. A row sent back to "Pending" loses its tooltip.
//
// Every member runs on the user-interface thread; worker threads reach rows only through
// queued calls that hold a persistent index.
class QueueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { StatusColumn = 0, ActionColumn, ClientNameColumn, HostNameColumn, ColumnCount };
    using RowId = quint64;
    static constexpr RowId kNoRow = 0;

    explicit QueueModel(QObject* parent = nullptr);
    ~QueueModel() override;

    // AddQueueItem: ignored when action is empty or both names are; every row with the
    // same action, client name and host name (compared exactly: on Linux "a.txt" and
    // "A.txt" are different files) goes back to "Pending"; when there is none, a
    // "Pending" row is appended. Costs the same whatever the queue's length.
    void Add(const QString& action, const QString& clientName, const QString& hostName);
    // Add for many rows at once (a session file): the rows that are new are inserted in
    // one go at the end, in order. Returns the number of rows appended. listedSizes, when
    // given, holds one entry per item: the size a listing gave for the host file of a
    // "Get" (-1 when unknown), which the row keeps while the program runs (ListedSize);
    // an equal row already queued takes the new size.
    int AddItems(std::span<const QueueItem> items, std::span<const qint64> listedSizes = {});
    // AppendQueueItem: appends a "Pending" row without any check and returns its id.
    RowId Append(const QString& action, const QString& clientName, const QString& hostName);

    // SetItemStatus: ignored when row is not a row.
    void SetItemStatus(int row, const QString& status);
    // ItemCount, ItemText: the number of rows; one cell's text (empty outside the rows).
    int ItemCount() const { return static_cast<int>(rows_.size()); }
    QString ItemText(int row, int column) const;
    QueueItem Item(int row) const;
    // Every row, top to bottom.
    std::vector<QueueItem> Items() const;
    QString ToolTip(int row) const;
    // The host file's size as the listing the row was queued from gave it; -1 when
    // unknown. Never saved: a session file's rows have none.
    qint64 ListedSize(int row) const;

    // Row handles. IdOfRow gives kNoRow outside the rows; RowOf gives -1 for a removed row.
    RowId IdOfRow(int row) const;
    int RowOf(RowId id) const;
    // A persistent index on column 0 of row (invalid outside the rows).
    QPersistentModelIndex Handle(int row) const;

    // "Pending" rows, found without reading every row's status text.
    int PendingCount() const { return pendingCount_; }
    // The first rows at or after from whose status is "Pending", top down, at most max.
    std::vector<int> PendingRows(int max, int from = 0) const;

    // The queue commands on a set of rows (any order; rows outside the queue are
    // ignored). Moves keep every row's identity and selection; see QueueOrder.h for the
    // resulting orders.
    void MoveToTop(const std::vector<int>& rows);
    void MoveUp(const std::vector<int>& rows);
    void MoveDown(const std::vector<int>& rows);
    void MoveToBottom(const std::vector<int>& rows);
    void Remove(const std::vector<int>& rows);
    void ResetStatus(const std::vector<int>& rows);
    void Clear();

    // What column 0 shows as its picture (a QIcon from the user interface; the core
    // keeps it as an opaque value).
    void SetRowImage(const QVariant& image);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Add or AddItems appended rows (the list then scrolls to its end; Append does not).
    void ItemsAdded();

private:
    struct Row {
        RowId id = kNoRow;
        QueueItem item;
        QString toolTip;
        bool pending = false;  // item.status == "Pending", kept for quick scans
        qint64 listedSize = -1;
    };
    struct Key {
        QString action;
        QString clientName;
        QString hostName;
        friend bool operator==(const Key&, const Key&) = default;
    };
    friend size_t qHash(const Key& key, size_t seed);

    static Key KeyOf(const QueueItem& item);
    Row MakeRow(const QString& action, const QString& clientName, const QString& hostName);
    // Appends rows whose keys are already indexed.
    void InsertRows(std::vector<Row> rows);
    void ResetRowsOf(const Key& key, qint64 listedSize);
    void SetStatus(int row, const QString& status);
    void Reorder(const std::vector<int>& order);
    void ForgetRow(const Row& row);
    void RebuildRowsById() const;

    std::vector<Row> rows_;
    QMultiHash<Key, RowId> byKey_;
    // Row number of each id; rebuilt lazily after a move or removal.
    mutable QHash<RowId, int> rowById_;
    mutable bool rowByIdStale_ = false;
    RowId lastId_ = kNoRow;
    int pendingCount_ = 0;
    // No row above this one is pending. It may itself be a row that is done already; the
    // next scan moves it down past those. It never goes past the end of the queue, so
    // appended rows lie at or below it.
    mutable int firstPending_ = 0;
    QVariant rowImage_;
};
