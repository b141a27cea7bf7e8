/*
 * Helpers for the file trees and the queue list. Items are made as a private QTreeWidgetItem
 * subclass that formats size and time text only when a view asks for it, and sorts folders first.
 * Other helpers convert between items and persistent model indexes, format sizes and times, and
 * find where an item's text is drawn. SteppedProgress moves a progress bar in about a hundred
 * steps, for example while WalkCheckedItems first collects every checked row and only then visits
 * the items.
 */
#include "gui/base/TreeItems.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimeZone>
#include <QTreeWidget>

#include <cstdio>

#include "core/trees/TreeNames.h"

namespace TreeItems {

namespace {

// Sizes are right-aligned so that digits line up.
constexpr auto kSizeAlignment = Qt::AlignRight | Qt::AlignVCenter;

// Every item can be checked, but screen readers announce only a checked item as checked:
// the description says so of the others.
const QString& CheckableDescription() {
    // Built once and shared by every item.
    static const QString text = QStringLiteral("can be checked with Space");
    return text;
}

// The items of both trees. A listing makes tens of thousands of them at once, so what
// every item has alike (unchecked, its description, its picture), and the size and time
// columns, are kept as plain members and turned into the model's values only when asked
// for: only the rows on screen are ever formatted, and no item stores eight values.
//
// It sorts as a file manager does: folders before files whichever way a column is
// sorted, then by the sorted column: names without regard to case (then by case, so the
// order is total), sizes and times by value, unknown ones first.
class SortedItem : public QTreeWidgetItem {
public:
    // Only the first column's text is given here; details come from SetDetails.
    explicit SortedItem(const QString& text) : QTreeWidgetItem(QStringList{text}) {}

    void SetDetails(qint64 size, const QDateTime& modified) {
        // Any negative size is stored as -1, meaning unknown. emitDataChanged makes the views
        // fetch the values again.
        size_ = size < 0 ? -1 : size;
        modified_ = modified;
        hasDetails_ = true;
        emitDataChanged();
    }

    QVariant data(int column, int role) const override {
        // Column 0 answers image index, description, icon and check state from members. The size
        // and time columns are computed from members, but only once SetDetails has run. Everything
        // else falls back to the base item.
        if (column == 0) {
            switch (role) {
                case kImageIndexRole:
                    return image_;
                case Qt::AccessibleDescriptionRole:
                    return CheckableDescription();
                // With no icon stored, the base item's decoration is used.
                case Qt::DecorationRole:
                    if (!icon_.isNull()) {
                        return icon_;
                    }
                    break;
                case Qt::CheckStateRole: {
                    // Unchecked until the user (or a command) says otherwise.
                    const QVariant state = QTreeWidgetItem::data(column, role);
                    // An item whose check state was never set reports Unchecked rather than no
                    // value.
                    return state.isValid() ? state : QVariant(int(Qt::Unchecked));
                }
                default:
                    break;
            }
        } else if (hasDetails_ && (column == kSizeColumn || column == kModifiedColumn)) {
            const bool size = column == kSizeColumn;
            switch (role) {
                case Qt::DisplayRole:
                    return size ? SizeText(size_) : TimeText(modified_);
                case kSortRole:
                    if (size) {
                        // Unknown values sort as invalid variants, which operator< places first.
                        return size_ < 0 ? QVariant() : QVariant(size_);
                    }
                    return modified_.isValid() ? QVariant(modified_) : QVariant();
                case Qt::TextAlignmentRole:
                    // The time column gets no alignment of its own.
                    return size ? QVariant(int(kSizeAlignment)) : QVariant();
                default:
                    break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override {
        // Image indexes and QIcon decorations are kept in members, which also catches setIcon.
        // Other decoration types go to the base item.
        if (column == 0 && role == kImageIndexRole) {
            image_ = value.toInt();
            emitDataChanged();
            return;
        }
        if (column == 0 && role == Qt::DecorationRole && value.userType() == QMetaType::QIcon) {
            icon_ = value.value<QIcon>();
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    bool operator<(const QTreeWidgetItem& other) const override {
        const QTreeWidget* tree = treeWidget();
        const int column = tree != nullptr ? tree->sortColumn() : 0;
        const bool descending =
            tree != nullptr && tree->header()->sortIndicatorOrder() == Qt::DescendingOrder;
        // Folder or not is decided by IsHostFolderText on each item's first-column text.
        const bool folder = IsHostFolderText(text(0));
        if (folder != IsHostFolderText(other.text(0))) {
            // Qt reverses the comparison for a descending sort; folders stay first.
            return descending ? !folder : folder;
        }
        // Size and time decide only when the values differ; equal values fall through to the name.
        if (column == kSizeColumn || column == kModifiedColumn) {
            const QVariant mine = data(column, kSortRole);
            const QVariant theirs = other.data(column, kSortRole);
            if (mine != theirs) {
                if (!mine.isValid() || !theirs.isValid()) {
                    // An unknown value sorts before any known one. An unknown size comes before
                    // size 0 in ascending order.
                    return !mine.isValid();
                }
                return column == kSizeColumn ? mine.toLongLong() < theirs.toLongLong()
                                             : mine.toDateTime() < theirs.toDateTime();
            }
        }
        // Case is ignored first, then used to break ties. "readme" and "README" tie without case,
        // and UTF-16 order then puts "README" first.
        const int byName = text(0).compare(other.text(0), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : text(0) < other.text(0);
    }

private:
    // -1 means no image.
    int image_ = -1;
    QIcon icon_;
    bool hasDetails_ = false;
    qint64 size_ = -1;
    QDateTime modified_;
};

}  // namespace

// The new item has no parent or tree; the caller inserts it.
QTreeWidgetItem* NewItem(const QString& text, int image, const std::vector<QIcon>& images) {
    auto* item = new SortedItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    SetImage(item, image, images);
    return item;
}

void SetImage(QTreeWidgetItem* item, int image, const std::vector<QIcon>& images) {
    // The index is always recorded. The icon changes only for an index inside images, so -1 or an
    // out-of-range index keeps the previous icon.
    item->setData(0, kImageIndexRole, image);
    if (image >= 0 && static_cast<size_t>(image) < images.size()) {
        item->setIcon(0, images[static_cast<size_t>(image)]);
    }
}

QString SizeText(qint64 size) {
    // English grouping is used whatever the system locale: 1234567 gives "1,234,567". Negative
    // sizes, meaning unknown, give empty text.
    static const QLocale kEnglish(QLocale::English);
    return size < 0 ? QString() : kEnglish.toString(size);
}

// A listing of 20,000 entries formats 20,000 times. Local time through the C library
// looks at /etc/localtime again for each one (glibc does when TZ is not set), and a
// format string is read anew each time: the zone is taken once, the text put together.
QString TimeText(const QDateTime& modified) {
    if (!modified.isValid()) {
        return QString();
    }
    // The zone is read on the first call only, so later changes to the system zone are not seen.
    static const QTimeZone kZone = QTimeZone::systemTimeZone();
    const QDateTime local = modified.toTimeZone(kZone);
    const QDate date = local.date();
    const QTime time = local.time();
    char text[32];
    // Zero-padded year-month-day hour:minute. snprintf never writes past the 32 bytes.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year(), date.month(),
                  date.day(), time.hour(), time.minute());
    return QString::fromLatin1(text);
}

void SetDetails(QTreeWidgetItem* item, qint64 size, const QDateTime& modified) {
    // Debug builds stop on a foreign item; release builds ignore it.
    auto* sorted = dynamic_cast<SortedItem*>(item);
    Q_ASSERT_X(sorted != nullptr, "TreeItems::SetDetails", "the item was not made by NewItem");
    if (sorted != nullptr) {
        sorted->SetDetails(size, modified);
    }
}

int Image(const QTreeWidgetItem* item) {
    const QVariant image = item->data(0, kImageIndexRole);
    // Items with no image index give -1.
    return image.isValid() ? image.toInt() : -1;
}

QStringList TextsBelowRoot(const QTreeWidgetItem* item) {
    QStringList texts;
    // The walk stops before the top-level item, so the root's own text is left out. A root with
    // child "home/" and grandchild "me" gives {"home/", "me"} for the grandchild, and an empty
    // list for the root.
    for (const QTreeWidgetItem* at = item; at != nullptr && at->parent() != nullptr;
         at = at->parent()) {
        texts.prepend(at->text(0));
    }
    return texts;
}

QString PathBelowRoot(const QTreeWidgetItem* item) {
    // The texts are joined with nothing between them; the example above gives "home/me".
    return TextsBelowRoot(item).join(QString());
}

bool IsRoot(const QTreeWidgetItem* item) {
    // Only top-level items have no parent.
    return item != nullptr && item->parent() == nullptr;
}

bool IsChecked(const QTreeWidgetItem* item) {
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

namespace {

int CountBelow(const QTreeWidgetItem* item) {
    // Counts every descendant at every depth. CountItems does not count the invisible root itself.
    int count = item->childCount();
    for (int i = 0; i < item->childCount(); ++i) {
        count += CountBelow(item->child(i));
    }
    return count;
}

}  // namespace

int CountItems(const QTreeWidget* tree) {
    return tree == nullptr ? 0 : CountBelow(tree->invisibleRootItem());
}

// Built from the top-level row downwards. An item not found in this tree gives an invalid index.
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
    const QPersistentModelIndex parentIndex = IndexOf(tree, parent);
    if (!parentIndex.isValid()) {
        return {};
    }
    return QPersistentModelIndex(tree->model()->index(parent->indexOfChild(item), 0, parentIndex));
}

QTreeWidgetItem* ItemAt(QTreeWidget* tree, const QPersistentModelIndex& index) {
    // Indexes of another model are rejected. A valid index always yields at least one row.
    if (tree == nullptr || !index.isValid() || index.model() != tree->model()) {
        return nullptr;
    }
    QList<int> rows;
    // Rows are collected from the item up to the top, then followed back down through the item
    // children.
    for (QModelIndex at = index; at.isValid(); at = at.parent()) {
        rows.prepend(at.row());
    }
    QTreeWidgetItem* item = tree->topLevelItem(rows.front());
    for (qsizetype i = 1; i < rows.size() && item != nullptr; ++i) {
        item = item->child(rows[i]);
    }
    return item;
}

// Only top-level rows inside the model's row count give an index.
QPersistentModelIndex RowIndex(QAbstractItemView* list, int row) {
    if (list == nullptr || list->model() == nullptr || row < 0 ||
        row >= list->model()->rowCount()) {
        return {};
    }
    return QPersistentModelIndex(list->model()->index(row, 0));
}

QRect TextRect(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (tree == nullptr || item == nullptr) {
        return {};
    }
    // The option the view's delegate paints the item with, filled from the item: the
    // style places check box, image and text from exactly these fields.
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.widget = tree;
    option.rect = tree->visualItemRect(item);
    option.font = tree->font();
    option.text = item->text(0);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    if (!item->icon(0).isNull()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.icon = item->icon(0);
        option.decorationSize = tree->iconSize();
    }
    if (item->flags() & Qt::ItemIsUserCheckable) {
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = item->checkState(0);
    }
    // The style's text rectangle for the item, inside the item's row.
    return tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
}

SteppedProgress::SteppedProgress(QProgressBar* bar, int total) : bar_(bar) {
    // Stride is a hundredth of the total, at least 1. A total of 20000 updates the bar every 200
    // steps, while a total of 50 updates it every step.
    stride_ = std::max(1, total / 100);
    next_ = stride_;
    if (bar_ != nullptr) {
        // A negative total gives an empty range.
        bar_->setRange(0, std::max(0, total));
        bar_->setValue(0);
    }
}

void SteppedProgress::Step() {
    if (++count_ >= next_) {
        next_ = count_ + stride_;
        if (bar_ != nullptr) {
            // Capped so that more steps than the total leave the bar full.
            bar_->setValue(std::min(count_, bar_->maximum()));
        }
    }
}

void ShowBusy(QLabel* statusLine, const QString& text) {
    if (statusLine != nullptr) {
        statusLine->setText(text);
    }
}

void ShowIdle(QLabel* statusLine, QProgressBar* bar) {
    if (statusLine != nullptr) {
        statusLine->setText(QStringLiteral("..."));
    }
    if (bar != nullptr) {
        // The idle bar gets a 0 to 100 range at zero.
        bar->setRange(0, 100);
        bar->setValue(0);
    }
}

namespace {

// Depth-first with each row before its children, stepping the progress once for every row, checked
// or not. Only column 0's check state counts.
void CollectChecked(const QAbstractItemModel* model, const QModelIndex& parent,
                    SteppedProgress& progress, std::vector<QPersistentModelIndex>& checked) {
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        progress.Step();
        if (model->data(index, Qt::CheckStateRole).toInt() == Qt::Checked) {
            checked.emplace_back(index);
        }
        if (model->hasChildren(index)) {
            CollectChecked(model, index, progress, checked);
        }
    }
}

}  // namespace

// Checked rows are all collected before any visit, so visit can change the tree without disturbing
// the walk. A row removed in the meantime has an invalid persistent index, and ItemAt then returns
// nothing, so it is skipped.
void WalkCheckedItems(QTreeWidget* tree, SteppedProgress& progress,
                      const std::function<void(QTreeWidgetItem*)>& visit) {
    if (tree == nullptr) {
        return;
    }
    std::vector<QPersistentModelIndex> checked;
    CollectChecked(tree->model(), QModelIndex(), progress, checked);
    for (const QPersistentModelIndex& index : checked) {
        if (QTreeWidgetItem* item = ItemAt(tree, index)) {
            visit(item);
        }
    }
}

}  // namespace TreeItems
