#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStringList>

#include "gui/trees/TreeQueueing.h"

class ClientTree;
class FolderQueueing;
class HostTree;
class QMimeData;
class QTreeWidgetItem;

// Drag and drop between the desktop and the trees. Files and folders dropped from a file
// manager (text/uri-list with file:// URLs) onto the host tree become "Send" rows into the
// folder dropped on, or the folder that holds the file dropped on; host items dragged
// onto the client tree become "Get" rows the same way. A folder goes whole, everything
// below it, through the same FolderQueueing a checked folder goes through. A drop queues
// exactly as the Queue commands do, with the same name rules and the queue's duplicate
// rule, and asks nothing: the place dropped on is always a folder. Nothing starts moving
// until Transfer.
class TreeDrops : public QObject {
    Q_OBJECT
public:
    // The type of a drag out of the host tree: host paths, one a line, UTF-8; a folder's
    // ends in its separator.
    static const char* const kHostPathsType;
    // Beside it, line for line, each path's unique fact where the listing gave one.
    static const char* const kHostUniquesType;
    // And each file's size as the listing gave it, empty where it gave none.
    static const char* const kHostSizesType;

    // Whole folders go to folders; without it a dropped folder brings no rows.
    TreeDrops(ClientTree& client, HostTree& host, TreeQueueing::AddRows addRows,
              FolderQueueing* folders, QObject* parent = nullptr);

    // What a drag of this host item carries: a file's or a folder's path; for the host
    // root, which has no name to fetch it into, its listed files.
    static QMimeData* HostDragData(const QTreeWidgetItem* item);

    // The drops themselves, at a point of the tree's viewport; true when rows were added
    // or a folder's queueing was started.
    bool DropOnHost(const QMimeData* data, const QPoint& position);
    bool DropOnClient(const QMimeData* data, const QPoint& position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* HostTargetFolder(const QPoint& position) const;
    QTreeWidgetItem* ClientTargetFolder(const QPoint& position) const;
    bool Accepts(QObject* viewport, const QMimeData* data, const QPoint& position) const;
    void StartHostDrag();

    ClientTree& client_;
    HostTree& host_;
    TreeQueueing::AddRows addRows_;
    FolderQueueing* folders_;
    QPoint pressPosition_;
    QPersistentModelIndex pressedItem_;  // the host item a drag would carry
};

// What a drop of these URLs stands for: the local files, and the local folders (each
// ending in "/"), in the order dropped; other URLs and what no longer exists are skipped.
struct LocalDrop {
    QStringList files;
    QStringList folders;
};
LocalDrop LocalDropOfUrls(const QList<QUrl>& urls);
