#pragma once

#include <QIcon>
#include <QPersistentModelIndex>
#include <QStringList>

#include <vector>

class QAbstractItemView;
class QTreeWidget;
class QTreeWidgetItem;

// Host tree items as the workers make and find them. An item holds its text and its
// image: the picture, and the image index under kImageIndexRole so that the index can be
// read back. Items are named across time by persistent model
// indexes, which the tree invalidates when it deletes or rebuilds the item.
namespace HostTreeItems {

inline constexpr int kImageIndexRole = Qt::UserRole;

// A checkable item with text and image (picture from images, when it has that index).
QTreeWidgetItem* NewItem(const QString& text, int image, const std::vector<QIcon>& images);
void SetImage(QTreeWidgetItem* item, int image, const std::vector<QIcon>& images);
int Image(const QTreeWidgetItem* item);

// The texts of item and its ancestors below the top-level item, topmost first; empty
// for a top-level item.
QStringList TextsBelowRoot(const QTreeWidgetItem* item);

QPersistentModelIndex IndexOf(QTreeWidget* tree, QTreeWidgetItem* item);
// nullptr when the index no longer names an item of tree.
QTreeWidgetItem* ItemAt(QTreeWidget* tree, const QPersistentModelIndex& index);

// Column 0 of a list row, or an invalid index when the list has no such row.
QPersistentModelIndex RowIndex(QAbstractItemView* list, int row);

}  // namespace HostTreeItems
