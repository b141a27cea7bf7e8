/*
 * Keeps the transfer queue as a vector of rows and serves it to Qt views as a four-column table.
 * Rows enter through AddItems, which deduplicates them by action and both names with byKey_
 * mapping each key to its row ids, or through Append, and every insert goes through InsertRows.
 * Moves and removals go through Reorder, which rebuilds rows_ from a permutation and carries
 * persistent indexes along. rowById_ finds a row from its id; it is patched on single inserts, and
 * otherwise marked stale and rebuilt on the next RowOf. pendingCount_ follows inserts, status
 * changes and removals, and firstPending_ bounds where pending rows can start, so PendingRows
 * skips finished rows without reading status text.
 */
#include "core/queue/QueueModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

#include "core/queue/QueueOrder.h"

namespace {

// Marked with QT_TRANSLATE_NOOP so the strings are collected for translation under the
// "QueueModel" context but stay untranslated here; headerData translates them at call time with
// that same context, indexing the array by Column.
const char* const kHeaders[QueueModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("QueueModel", "Status"), QT_TRANSLATE_NOOP("QueueModel", "Action"),
    QT_TRANSLATE_NOOP("QueueModel", "Client File Name"),
    QT_TRANSLATE_NOOP("QueueModel", "Host File Name")};

// Any column other than the first three falls through to hostName, so callers check the range
// first.
const QString& Field(const QueueItem& item, int column) {
    switch (column) {
        case QueueModel::StatusColumn:
            return item.status;
        case QueueModel::ActionColumn:
            return item.action;
        case QueueModel::ClientNameColumn:
            return item.clientName;
        default:
            return item.hostName;
    }
}

}  // namespace

// Hashes the same three fields that Key's defaulted operator== compares; status is not part of a
// key, so a row's status can change without its byKey_ entry moving.
size_t qHash(const QueueModel::Key& key, size_t seed) {
    return qHashMulti(seed, key.action, key.clientName, key.hostName);
}

QueueModel::QueueModel(QObject* parent) : QAbstractTableModel(parent) {}

QueueModel::~QueueModel() = default;

QueueModel::Key QueueModel::KeyOf(const QueueItem& item) {
    return Key{item.action, item.clientName, item.hostName};
}

QueueModel::Row QueueModel::MakeRow(const QString& action, const QString& clientName,
                                    const QString& hostName) {
    Row row;
    // Pre-incrementing from kNoRow (0) makes the first id 1, so kNoRow never names a row; Clear
    // leaves lastId_ alone, so ids are not reused after a clear either.
    row.id = ++lastId_;
    row.item = QueueItem{QueueWords::kPending, action, clientName, hostName};
    row.pending = true;
    return row;
}

// Every insert lands at the end: with 3 rows and 2 new ones, beginInsertRows gets rows 3 to 4.
void QueueModel::InsertRows(std::vector<Row> rows) {
    if (rows.empty()) {
        return;
    }
    const int first = ItemCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    rows_.reserve(rows_.size() + rows.size());
    // One row is looked up by id at once; many are indexed when an id is next asked for.
    rowByIdStale_ = rowByIdStale_ || rows.size() > 1;
    // Once the map is stale it stays stale until RowOf rebuilds it, so a later single-row insert
    // does not patch a map that is already out of date.
    for (Row& row : rows) {
        if (!rowByIdStale_) {
            // ItemCount() is read before push_back, so it is the row number this row is about to
            // take.
            rowById_.insert(row.id, ItemCount());
        }
        pendingCount_ += row.pending ? 1 : 0;
        rows_.push_back(std::move(row));
    }
    endInsertRows();
}

// The empty status does not matter, since AddItems builds new rows through MakeRow, which sets
// "Pending".
void QueueModel::Add(const QString& action, const QString& clientName, const QString& hostName) {
    AddItems(std::span<const QueueItem>(
        std::array<QueueItem, 1>{QueueItem{QString(), action, clientName, hostName}}));
}

int QueueModel::AddItems(std::span<const QueueItem> items, std::span<const qint64> listedSizes) {
    std::vector<Row> fresh;
    for (size_t index = 0; index < items.size(); ++index) {
        const QueueItem& item = items[index];
        // A listedSizes shorter than items gives -1 for the remaining items.
        const qint64 listedSize = index < listedSizes.size() ? listedSizes[index] : -1;
        if (item.action.isEmpty() || (item.clientName.isEmpty() && item.hostName.isEmpty())) {
            continue;
        }
        const Key key = KeyOf(item);
        // One lookup: equal rows go back to "Pending" (rows of this batch, not in the
        // queue yet, are "Pending" already); a new key is indexed at once, so a second
        // equal item in the batch finds it.
        if (byKey_.constFind(key) != byKey_.cend()) {
            ResetRowsOf(key, listedSize);
            continue;
        }
        // The key is indexed before the row is inserted, which is what InsertRows expects.
        Row row = MakeRow(item.action, item.clientName, item.hostName);
        row.listedSize = listedSize;
        byKey_.insert(key, row.id);
        fresh.push_back(std::move(row));
    }
    const int added = static_cast<int>(fresh.size());
    InsertRows(std::move(fresh));
    // A batch that only reset existing rows emits dataChanged from SetStatus but no ItemsAdded.
    if (added > 0) {
        emit ItemsAdded();
    }
    return added;
}

// Skipping the key lookup means byKey_ may hold several ids under one key; that is why it is a
// multi-hash and ResetRowsOf walks every entry for the key.
QueueModel::RowId QueueModel::Append(const QString& action, const QString& clientName,
                                     const QString& hostName) {
    Row row = MakeRow(action, clientName, hostName);
    const RowId id = row.id;
    byKey_.insert(Key{action, clientName, hostName}, id);
    std::vector<Row> rows;
    rows.push_back(std::move(row));
    InsertRows(std::move(rows));
    return id;
}

// An id whose row is not in rows_ yet (a new row of the same AddItems batch) gives -1, which
// SetStatus ignores and the guard below skips.
void QueueModel::ResetRowsOf(const Key& key, qint64 listedSize) {
    for (auto it = byKey_.constFind(key); it != byKey_.cend() && it.key() == key; ++it) {
        const int row = RowOf(it.value());
        SetStatus(row, QueueWords::kPending);
        if (row >= 0) {
            rows_[static_cast<size_t>(row)].listedSize = listedSize;
        }
    }
}

qint64 QueueModel::ListedSize(int row) const {
    return row >= 0 && row < ItemCount() ? rows_[static_cast<size_t>(row)].listedSize : -1;
}

void QueueModel::SetItemStatus(int row, const QString& status) {
    SetStatus(row, status);
}

// Keeps pending and pendingCount_ in step with the status text. Example: a "Failed" row with a
// tooltip set back to "Pending" adds 1 to pendingCount_, lowers firstPending_ to at most this row
// and clears the tooltip.
void QueueModel::SetStatus(int row, const QString& status) {
    if (row < 0 || row >= ItemCount()) {
        return;
    }
    Row& target = rows_[static_cast<size_t>(row)];
    const bool pending = status == QueueWords::kPending;
    const bool dropTip = pending && !target.toolTip.isEmpty();
    // Rewriting the same status with no tooltip to drop sends no signal and changes no count.
    if (target.item.status == status && !dropTip) {
        return;
    }
    pendingCount_ += (pending ? 1 : 0) - (target.pending ? 1 : 0);
    target.pending = pending;
    if (pending) {
        // Lowering the mark keeps the rule that no pending row lies above firstPending_ when a row
        // above it becomes pending again.
        firstPending_ = std::min(firstPending_, row);
    }
    target.item.status = status;
    if (dropTip) {
        // The reason of an earlier failure says nothing about the next run.
        target.toolTip.clear();
        // The tooltip shows on every column, so clearing it repaints the whole row rather than
        // only column 0.
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    } else {
        emit dataChanged(index(row, StatusColumn), index(row, StatusColumn));
    }
}

QString QueueModel::ItemText(int row, int column) const {
    if (row < 0 || row >= ItemCount() || column < 0 || column >= ColumnCount) {
        return QString();
    }
    return Field(rows_[static_cast<size_t>(row)].item, column);
}

QueueItem QueueModel::Item(int row) const {
    return row >= 0 && row < ItemCount() ? rows_[static_cast<size_t>(row)].item : QueueItem{};
}

std::vector<QueueItem> QueueModel::Items() const {
    std::vector<QueueItem> items;
    items.reserve(rows_.size());
    for (const auto& row : rows_) {
        items.push_back(row.item);
    }
    return items;
}

QString QueueModel::ToolTip(int row) const {
    return row >= 0 && row < ItemCount() ? rows_[static_cast<size_t>(row)].toolTip : QString();
}

QueueModel::RowId QueueModel::IdOfRow(int row) const {
    return row >= 0 && row < ItemCount() ? rows_[static_cast<size_t>(row)].id : kNoRow;
}

void QueueModel::RebuildRowsById() const {
    rowById_.clear();
    rowById_.reserve(static_cast<qsizetype>(rows_.size()));
    for (int row = 0; row < ItemCount(); ++row) {
        rowById_.insert(rows_[static_cast<size_t>(row)].id, row);
    }
    rowByIdStale_ = false;
}

// Returns -1 for kNoRow, for an id never issued, and for a removed row, since the rebuild after a
// removal leaves no entry for it.
int QueueModel::RowOf(RowId id) const {
    if (rowByIdStale_) {
        RebuildRowsById();
    }
    return rowById_.value(id, -1);
}

QPersistentModelIndex QueueModel::Handle(int row) const {
    if (row < 0 || row >= ItemCount()) {
        return QPersistentModelIndex();
    }
    return QPersistentModelIndex(index(row, StatusColumn));
}

// Example: rows 0 and 1 done, rows 2, 4 and 5 pending (pendingCount_ 3), firstPending_ 0, max 2,
// from 3: the loop moves firstPending_ to 2, the scan passes row 2 (seen 1, below from), takes 4
// and 5 and stops at max, giving {4, 5}.
std::vector<int> QueueModel::PendingRows(int max, int from) const {
    std::vector<int> found;
    if (max <= 0 || pendingCount_ == 0) {
        return found;
    }
    // A run takes rows from the top, so the rows above the first pending one are done:
    // the scan starts below them rather than passing thousands of them on every call.
    while (firstPending_ < ItemCount() && !rows_[static_cast<size_t>(firstPending_)].pending) {
        ++firstPending_;
    }
    int seen = 0;  // pending rows passed, to stop once all of them are behind us
    for (int row = firstPending_; row < ItemCount(); ++row) {
        if (!rows_[static_cast<size_t>(row)].pending) {
            continue;
        }
        ++seen;
        if (row >= from) {
            found.push_back(row);
            if (static_cast<int>(found.size()) == max) {
                break;
            }
        }
        // Every pending row has been passed, so no row further down can be pending.
        if (seen == pendingCount_) {
            break;
        }
    }
    return found;
}

// order holds each row once, as QueueOrder builds it, and order[i] is the old row that lands at i.
// Example: order {2, 0, 1} gives newRowOf {1, 2, 0}, so a persistent index on old row 0 moves to
// row 1.
void QueueModel::Reorder(const std::vector<int>& order) {
    const size_t count = rows_.size();
    bool unchanged = true;
    for (size_t i = 0; i < count && unchanged; ++i) {
        unchanged = order[i] == static_cast<int>(i);
    }
    if (unchanged) {
        return;
    }
    // A layout change rather than remove and insert, so views keep their rows and selection.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> reordered(count);
    std::vector<int> newRowOf(count);
    for (size_t i = 0; i < count; ++i) {
        const auto old = static_cast<size_t>(order[i]);
        reordered[i] = std::move(rows_[old]);
        newRowOf[old] = static_cast<int>(i);
    }
    rows_ = std::move(reordered);
    // Pending rows may now sit anywhere, so the mark goes back to the top to keep its rule.
    firstPending_ = 0;
    // Persistent indexes (a worker's row, the view's selection and current row) follow
    // their rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from) {
        to.append(index(newRowOf[static_cast<size_t>(old.row())], old.column()));
    }
    changePersistentIndexList(from, to);
    // Most ids now have new row numbers; the map is rebuilt on the next RowOf instead of here.
    rowByIdStale_ = true;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void QueueModel::MoveToTop(const std::vector<int>& rows) {
    Reorder(QueueOrder::ToTop(ItemCount(), rows));
}

void QueueModel::MoveUp(const std::vector<int>& rows) {
    Reorder(QueueOrder::Up(ItemCount(), rows));
}

void QueueModel::MoveDown(const std::vector<int>& rows) {
    Reorder(QueueOrder::Down(ItemCount(), rows));
}

void QueueModel::MoveToBottom(const std::vector<int>& rows) {
    Reorder(QueueOrder::ToBottom(ItemCount(), rows));
}

void QueueModel::ForgetRow(const Row& row) {
    // Removes only this id's entry under its key, leaving other rows appended under the same key
    // in place.
    byKey_.remove(KeyOf(row.item), row.id);
    pendingCount_ -= row.pending ? 1 : 0;
}

// Example: 4 rows, removing {1}: Remaining gives {0, 2, 3}, kept is 3, and row 1 is appended to
// give {0, 2, 3, 1}; after Reorder the old row 1 sits at row 3, and rows 3 to 3 are removed.
void QueueModel::Remove(const std::vector<int>& rows) {
    const int count = ItemCount();
    std::vector<int> order = QueueOrder::Remaining(count, rows);
    const int kept = static_cast<int>(order.size());
    if (kept == count) {
        return;
    }
    // The rows to remove go to the end in one layout change, then leave in one block,
    // instead of one removal (and one shift of every row below) per row.
    std::vector<bool> stays(static_cast<size_t>(count), false);
    for (int row : order) {
        stays[static_cast<size_t>(row)] = true;
    }
    for (int row = 0; row < count; ++row) {
        if (!stays[static_cast<size_t>(row)]) {
            order.push_back(row);
        }
    }
    Reorder(order);
    beginRemoveRows(QModelIndex(), kept, count - 1);
    for (int row = kept; row < count; ++row) {
        ForgetRow(rows_[static_cast<size_t>(row)]);
    }
    rows_.resize(static_cast<size_t>(kept));
    // Keeps firstPending_ within the shorter queue, as its rule requires.
    firstPending_ = std::min(firstPending_, kept);
    rowByIdStale_ = true;
    endRemoveRows();
}

void QueueModel::ResetStatus(const std::vector<int>& rows) {
    for (int row : rows) {
        SetStatus(row, QueueWords::kPending);
    }
}

void QueueModel::Clear() {
    // An empty queue sends views no reset signal.
    if (rows_.empty()) {
        return;
    }
    beginResetModel();
    rows_.clear();
    byKey_.clear();
    rowById_.clear();
    rowByIdStale_ = false;
    pendingCount_ = 0;
    firstPending_ = 0;
    endResetModel();
}

// Every row shares one picture, so a change repaints column 0 of every row for DecorationRole
// only.
void QueueModel::SetRowImage(const QVariant& image) {
    rowImage_ = image;
    if (!rows_.empty()) {
        emit dataChanged(index(0, StatusColumn), index(ItemCount() - 1, StatusColumn),
                         {Qt::DecorationRole});
    }
}

int QueueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ItemCount();
}

int QueueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= ItemCount() || index.column() >= ColumnCount) {
        return QVariant();
    }
    const Row& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return Field(row.item, index.column());
        case Qt::ToolTipRole:
            // An empty tooltip returns a null QVariant, so the view shows none.
            return row.toolTip.isEmpty() ? QVariant() : QVariant(row.toolTip);
        case Qt::DecorationRole:
            return index.column() == StatusColumn ? rowImage_ : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant();
    }
}

// The tooltip role is accepted on any column because the tooltip belongs to the row; the status is
// written only through column 0, and any other column or role is refused.
bool QueueModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= ItemCount()) {
        return false;
    }
    if (role == Qt::ToolTipRole) {
        Row& row = rows_[static_cast<size_t>(index.row())];
        row.toolTip = value.toString();
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1),
                         {Qt::ToolTipRole});
        return true;
    }
    if ((role == Qt::EditRole || role == Qt::DisplayRole) && index.column() == StatusColumn) {
        SetStatus(index.row(), value.toString());
        return true;
    }
    return false;
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return QCoreApplication::translate("QueueModel", kHeaders[section]);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

// Without ItemIsEditable views open no editor, while setData still serves calls made in code.
Qt::ItemFlags QueueModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
