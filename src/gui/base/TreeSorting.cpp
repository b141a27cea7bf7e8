/*
 * Keeps a tree in the order of the last clicked column head. A click goes through OnHeadClicked to
 * SortBy, which records column_ and order_ and sorts the whole tree. After that, each row
 * insertion queues its parent, and a single-shot timer, restarted by every insertion, sorts the
 * queued parents once insertions pause. While column_ is negative nothing is queued.
 */
#include "gui/base/TreeSorting.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

// Long enough for the slices of a large listing to come together.
constexpr int kSortDelayMs = 150;

}  // namespace

TreeSorting* TreeSorting::Attach(QTreeWidget* tree) {
    return new TreeSorting(tree);
}

TreeSorting::TreeSorting(QTreeWidget* tree) : QObject(tree), tree_(tree) {
    QHeaderView* head = tree_->header();
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(false);
    connect(head, &QHeaderView::sectionClicked, this, &TreeSorting::OnHeadClicked);
    connect(tree_->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent) { OnRowsInserted(parent); });
    sortTimer_.setSingleShot(true);
    sortTimer_.setInterval(kSortDelayMs);
    connect(&sortTimer_, &QTimer::timeout, this, &TreeSorting::SortPending);
}

void TreeSorting::OnHeadClicked(int column) {
    // Only a repeat click on a column already sorted up turns it down: with column 1 ascending, a
    // click on 1 gives descending, and a further click on 1, or any click on 2, gives ascending.
    const Qt::SortOrder order = column == column_ && order_ == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    SortBy(column, order);
}

void TreeSorting::SortBy(int column, Qt::SortOrder order) {
    column_ = column;
    order_ = order;
    tree_->header()->setSortIndicatorShown(true);
    // Sets the indicator the items read for the direction, then sorts every level.
    tree_->sortItems(column, order);
    // The full sort already reached every queued parent, so the queue and the timer are dropped.
    pending_.clear();
    pendingTop_ = false;
    sortTimer_.stop();
}

void TreeSorting::OnRowsInserted(const QModelIndex& parent) {
    if (!Active()) {
        return;
    }
    if (!parent.isValid()) {
        pendingTop_ = true;
    } else if (!pending_.contains(parent)) {
        pending_.append(QPersistentModelIndex(parent));
    }
    // start() restarts a running timer, so a steady stream of slices keeps putting the sort off.
    sortTimer_.start();
}

void TreeSorting::SortPending() {
    if (pendingTop_) {
        // A top-level insertion makes a full sort, which also covers every queued parent.
        tree_->sortItems(column_, order_);
    } else {
        for (const QPersistentModelIndex& parent : std::as_const(pending_)) {
            // A parent deleted since it was queued gives nullptr and is skipped.
            if (QTreeWidgetItem* item = tree_->itemFromIndex(parent)) {
                item->sortChildren(column_, order_);
            }
        }
    }
    pending_.clear();
    pendingTop_ = false;
}
