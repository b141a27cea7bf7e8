#pragma once

#include <QAbstractListModel>

#include "core/log/LogRing.h"

// The Log pane's rows: the lines of a LogRing as the view last caught up with them, one
// row per line, formatted only when asked for. User-interface thread only.
class LogLinesModel : public QAbstractListModel {
public:
    LogLinesModel(const LogRing& ring, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Brings the rows up to the ring: the lines the ring gave way to leave from the top,
    // the new ones come in at the bottom, so a selection of lines still there stays on
    // them. False when nothing was new; removed is how many rows left from the top (all
    // of them when the view started afresh).
    bool CatchUp(int* removed);
    QString LineText(int row) const;

private:
    const LogRing& ring_;
    // The rows are the lines numbered firstLine_ to firstLine_ + rows_ - 1, counting
    // every line the ring was ever given: between two catch-ups the ring moves on, the
    // rows do not.
    qint64 firstLine_ = 0;
    int rows_ = 0;
};
