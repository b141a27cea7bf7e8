#pragma once

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QTimer>

class QTreeWidget;

// Sorting a tree by clicking a column head: the first click on a column sorts it up, the
// next down. Until the first click the tree keeps the order its listings give. Items
// added later (a folder listed after the click) are put in the chosen order shortly
// after they arrive, a folder at a time, so a listing added in slices is sorted once per
// pause rather than at every slice. Folders stay before files (TreeItems' items).
class TreeSorting : public QObject {
    Q_OBJECT
public:
    // Shows the tree's head and makes it clickable; the object is a child of tree.
    static TreeSorting* Attach(QTreeWidget* tree);

    bool Active() const { return column_ >= 0; }
    // Sorts by column, as a click on its head does.
    void SortBy(int column, Qt::SortOrder order);

private:
    explicit TreeSorting(QTreeWidget* tree);
    void OnHeadClicked(int column);
    void OnRowsInserted(const QModelIndex& parent);
    void SortPending();

    QTreeWidget* tree_;
    int column_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    QList<QPersistentModelIndex> pending_;
    bool pendingTop_ = false;
    QTimer sortTimer_;
};
