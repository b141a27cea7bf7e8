/*
 * Maps list rows to the absolute numbers of the lines a LogRing has received, and from there to
 * ring slots. Only CatchUp moves that mapping, and it announces each move to the view as a reset,
 * a removal at the top or an insertion at the bottom.
 */
#include "gui/log/LogLinesModel.h"

LogLinesModel::LogLinesModel(const LogRing& ring, QObject* parent)
    : QAbstractListModel(parent), ring_(ring) {}

int LogLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QVariant LogLinesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) {
        return {};
    }
    return LineText(index.row());
}

QString LogLinesModel::LineText(int row) const {
    const qint64 ringFirst = ring_.TotalAppended() - ring_.Count();
    // Example: 120 lines appended and 100 kept gives ringFirst 20; with firstLine_ 15, row 10 is
    // ring slot 5, while row 3 would be slot -2 and shows empty.
    const qint64 index = firstLine_ + row - ringFirst;
    // A line the ring has given way to since the last catch-up shows empty until then.
    return row >= 0 && row < rows_ && index >= 0 && index < ring_.Count()
               ? FormatLogLine(ring_.At(static_cast<int>(index)))
               : QString();
}

bool LogLinesModel::CatchUp(int* removed) {
    *removed = 0;
    const qint64 ringFirst = ring_.TotalAppended() - ring_.Count();
    // Equal counts mean no line has arrived since the last catch-up.
    if (ring_.TotalAppended() == firstLine_ + rows_) {
        return false;
    }
    if (ringFirst >= firstLine_ + rows_) {
        // No row is still in the ring: start afresh.
        *removed = rows_;
        beginResetModel();
        firstLine_ = ringFirst;
        rows_ = ring_.Count();
        endResetModel();
        return true;
    }
    if (ringFirst > firstLine_) {
        const int gone = static_cast<int>(ringFirst - firstLine_);
        *removed = gone;
        beginRemoveRows(QModelIndex(), 0, gone - 1);
        firstLine_ = ringFirst;
        rows_ -= gone;
        endRemoveRows();
    }
    beginInsertRows(QModelIndex(), rows_, ring_.Count() - 1);
    rows_ = ring_.Count();
    endInsertRows();
    return true;
}
