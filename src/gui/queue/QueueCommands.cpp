/*
 * Shows the queue model in the list view and turns each queue command into one call on the model
 * with the rows selected at that moment. The constructor wires the model's and the selection's
 * change signals to the modified callback, and the model's ItemsAdded signal to a scroll that runs
 * at most once per pass of the event loop. Every command reads SelectedRows first, then hands the
 * rows to the model. Clear and Delete ask through the messenger first and change nothing unless
 * the answer is Yes.
 */
#include "gui/queue/QueueCommands.h"

#include <QItemSelectionModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "gui/base/CommandTable.h"

QueueCommands::QueueCommands(QTreeView* view, QueueModel& model, Messenger& messenger,
                             std::function<void()> modified, QObject* parent)
    : QObject(parent),
      view_(view),
      model_(model),
      messenger_(messenger),
      modified_(std::move(modified)) {
    // The view creates its selection model when it is given a model, so this must come before the
    // selectionModel() connection below, or that connection would follow a selection model the
    // view then replaces.
    view_->setModel(&model_);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAllColumnsShowFocus(true);

    // modified_ may be empty. A change of selection alone also calls it, as does any insert,
    // removal, edit, reset or re-layout of the model.
    auto changed = [this] {
        if (modified_) {
            modified_();
        }
    };
    connect(&model_, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&model_, &QAbstractItemModel::dataChanged, this, changed);
    connect(&model_, &QAbstractItemModel::modelReset, this, changed);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, changed);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
    connect(&model_, &QueueModel::ItemsAdded, this, &QueueCommands::ScrollToEnd);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this] {
        MoveToTop();
        ResetStatus();
    });
}

void QueueCommands::Register(CommandTable& commands) {
    commands.Set(Ids::kQueueTop, [this] { MoveToTop(); });
    commands.Set(Ids::kQueueUp, [this] { MoveUp(); });
    commands.Set(Ids::kQueueDown, [this] { MoveDown(); });
    commands.Set(Ids::kQueueBottom, [this] { MoveToBottom(); });
    commands.Set(Ids::kQueueClear, [this] { Clear(); });
    commands.Set(Ids::kQueueDelete, [this] { DeleteSelected(); });
    commands.Set(Ids::kQueueResetStatus, [this] { ResetStatus(); });
    commands.Set(Ids::kQueueSelectAll, [this] { SelectAll(); });
}

// Ranges can overlap and come in any order. For example, ranges 8-9 and 2-3 give 8,9,2,3, which
// becomes 2,3,8,9 after the sort, and unique drops any row that two ranges share.
std::vector<int> QueueCommands::SelectedRows() const {
    // Ranges rather than selectedRows(): a few thousand selected rows make a handful of
    // ranges, not one index per cell.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : view_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void QueueCommands::MoveToTop() {
    model_.MoveToTop(SelectedRows());
}

void QueueCommands::MoveUp() {
    model_.MoveUp(SelectedRows());
}

void QueueCommands::MoveDown() {
    model_.MoveDown(SelectedRows());
}

void QueueCommands::MoveToBottom() {
    model_.MoveToBottom(SelectedRows());
}

void QueueCommands::ResetStatus() {
    model_.ResetStatus(SelectedRows());
}

void QueueCommands::SelectAll() {
    view_->selectAll();
}

void QueueCommands::Clear() {
    if (!messenger_.AskYesNo(tr("Remove all items from the Ostrel transaction queue?"))) {
        return;
    }
    model_.Clear();
}

void QueueCommands::DeleteSelected() {
    if (!messenger_.AskYesNo(tr("Delete all selected items from the Ostrel transaction queue?"))) {
        return;
    }
    model_.Remove(SelectedRows());
}

// Once per batch of additions, when control returns to the event loop, so queueing
// thousands of files does not scroll thousands of times.
void QueueCommands::ScrollToEnd() {
    // The flag is set by the first ItemsAdded signal, and later ones return here until the
    // zero-delay timer runs. The flag is cleared before the scroll, so the next batch queues a
    // scroll of its own.
    if (scrollQueued_) {
        return;
    }
    scrollQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        scrollQueued_ = false;
        view_->scrollToBottom();
    });
}
