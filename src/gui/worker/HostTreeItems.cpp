/*
 * Makes host tree items and finds them again. An item carries its image index under
 * kImageIndexRole beside its icon. An item is named across changes by a QPersistentModelIndex:
 * IndexOf builds it from the row path up to the top level, and ItemAt walks that path back down.
 */
#include "gui/worker/HostTreeItems.h"

#include <QAbstractItemView>
#include <QTreeWidget>

namespace HostTreeItems {

QTreeWidgetItem* NewItem(const QString& text, int image, const std::vector<QIcon>& images) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting the check state is what makes the check box appear; the checkable flag alone shows
    // none.
    item->setCheckState(0, Qt::Unchecked);
    SetImage(item, image, images);
    return item;
}

void SetImage(QTreeWidgetItem* item, int image, const std::vector<QIcon>& images) {
    item->setData(0, kImageIndexRole, image);
    // The index is stored even when out of range, so Image still returns it; only an index inside
    // images gets a picture.
    if (image >= 0 && static_cast<size_t>(image) < images.size()) {
        item->setIcon(0, images[static_cast<size_t>(image)]);
    }
}

int Image(const QTreeWidgetItem* item) {
    const QVariant image = item->data(0, kImageIndexRole);
    return image.isValid() ? image.toInt() : -1;
}

QStringList TextsBelowRoot(const QTreeWidgetItem* item) {
    QStringList texts;
    // The loop stops before the top-level item, whose parent is null: for Root/a/b, item b gives
    // [a, b].
    for (const QTreeWidgetItem* at = item; at != nullptr && at->parent() != nullptr;
         at = at->parent()) {
        texts.prepend(at->text(0));
    }
    return texts;
}

QPersistentModelIndex IndexOf(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (tree == nullptr || item == nullptr) {
        return {};
    }
    QTreeWidgetItem* parent = item->parent();
    if (parent == nullptr) {
        const int row = tree->indexOfTopLevelItem(item);
        return row < 0 ? QPersistentModelIndex()
                       : QPersistentModelIndex(tree->model()->index(row, 0));
    }
    // Recurses up the parents; an item not reachable from a top-level item of tree gives an
    // invalid index.
    const QPersistentModelIndex parentIndex = IndexOf(tree, parent);
    if (!parentIndex.isValid()) {
        return {};
    }
    return QPersistentModelIndex(tree->model()->index(parent->indexOfChild(item), 0, parentIndex));
}

QTreeWidgetItem* ItemAt(QTreeWidget* tree, const QPersistentModelIndex& index) {
    if (tree == nullptr || !index.isValid() || index.model() != tree->model()) {
        return nullptr;
    }
    QList<int> rows;
    // Collects rows from the index up to its root, e.g. [2, 0, 5], then walks down through
    // top-level item 2, its child 0 and that item's child 5; a row that no longer exists ends the
    // walk with nullptr.
    for (QModelIndex at = index; at.isValid(); at = at.parent()) {
        rows.prepend(at.row());
    }
    QTreeWidgetItem* item = tree->topLevelItem(rows.front());
    for (qsizetype i = 1; i < rows.size() && item != nullptr; ++i) {
        item = item->child(rows[i]);
    }
    return item;
}

QPersistentModelIndex RowIndex(QAbstractItemView* list, int row) {
    if (list == nullptr || list->model() == nullptr || row < 0 ||
        row >= list->model()->rowCount()) {
        return {};
    }
    return QPersistentModelIndex(list->model()->index(row, 0));
}

}  // namespace HostTreeItems
