#pragma once

#include <QDateTime>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QRect>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractItemView;
class QLabel;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

// Items of the client and the host tree, as the trees and the workers make and find
// them. An item holds its text, its check box and its image: the picture, and the image
// index under kImageIndexRole so that the index can be read back. Items are named across
// time by persistent model indexes, which the tree invalidates when it deletes or
// rebuilds the item.
namespace TreeItems {

inline constexpr int kImageIndexRole = Qt::UserRole;
// A host item's "unique" fact, where its listing gave one (HostEntry::unique).
inline constexpr int kUniqueRole = Qt::UserRole + 1;
// Columns beside the name: a file's size in bytes and its modification time, shown as
// text and kept under kSortRole (qint64, QDateTime) for sorting.
inline constexpr int kSizeColumn = 1;
inline constexpr int kModifiedColumn = 2;
inline constexpr int kSortRole = Qt::UserRole + 2;

// A checkable, unchecked item with text and image (picture from images, when it has
// that index).
QTreeWidgetItem* NewItem(const QString& text, int image, const std::vector<QIcon>& images);
void SetImage(QTreeWidgetItem* item, int image, const std::vector<QIcon>& images);
// The size (negative: not known, left empty) and modification time (invalid: left empty)
// columns of an item made by NewItem.
void SetDetails(QTreeWidgetItem* item, qint64 size, const QDateTime& modified);
// What the size and time columns show.
QString SizeText(qint64 size);
QString TimeText(const QDateTime& modified);
int Image(const QTreeWidgetItem* item);

// The texts of item and its ancestors below the top-level item, topmost first; empty
// for a top-level item.
QStringList TextsBelowRoot(const QTreeWidgetItem* item);
// Those texts joined as they are: folder texts carry their separator.
QString PathBelowRoot(const QTreeWidgetItem* item);

// The top-level item: "My Computer" in the client tree, the server in the host tree.
bool IsRoot(const QTreeWidgetItem* item);
bool IsChecked(const QTreeWidgetItem* item);
// Every item of the tree, the root included.
int CountItems(const QTreeWidget* tree);

QPersistentModelIndex IndexOf(QTreeWidget* tree, QTreeWidgetItem* item);
// nullptr when the index no longer names an item of tree.
QTreeWidgetItem* ItemAt(QTreeWidget* tree, const QPersistentModelIndex& index);

// Column 0 of a list row, or an invalid index when the list has no such row.
QPersistentModelIndex RowIndex(QAbstractItemView* list, int row);

// Where the item's text is drawn, in viewport coordinates (right of its check box and
// image).
QRect TextRect(QTreeWidget* tree, QTreeWidgetItem* item);

// A progress bar that counts to a total, redrawn only when the count has moved by a
// hundredth of the total: a bar redrawn for every one of 20,000 items costs seconds.
class SteppedProgress {
public:
    SteppedProgress(QProgressBar* bar, int total);
    void Step();

private:
    QProgressBar* bar_;
    int count_ = 0;
    int next_ = 0;
    int stride_ = 1;
};

// What a long tree operation shows while it runs: its status text, and the bar counting
// its items; both go back to "..." and an empty bar afterwards.
void ShowBusy(QLabel* statusLine, const QString& text);
void ShowIdle(QLabel* statusLine, QProgressBar* bar);

// Visits every item of tree in pre-order (an item before its children, the root
// included), stepping progress once per item, then runs visit on each item that was
// checked, in the same order. The checked items are held as persistent indexes, so a
// visit that opens a dialog, during which a listing may rebuild part of the tree, never
// meets a deleted item: one that is gone by its turn is skipped.
void WalkCheckedItems(QTreeWidget* tree, SteppedProgress& progress,
                      const std::function<void(QTreeWidgetItem*)>& visit);

}  // namespace TreeItems
