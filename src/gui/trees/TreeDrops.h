#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStringList>

#include "gui/trees/TreeQueueing.h"

class ClientTree;
class HostTree;
class QMimeData;
class QTreeWidgetItem;

// Drag and drop between the desktop and the trees. Files and folders dropped from a file
// manager (text/uri-list with file:// URLs) onto the host tree become "Send" rows into the
// folder dropped on, or the folder that holds the file dropped on; host items dragged
// onto the client tree become "Get" rows the same way. A folder brings its own files,
// as toggling it does. A drop queues exactly as the Queue commands do, with the same name
// rules and the queue's duplicate rule, and asks nothing: the place dropped on is always
// a folder. Nothing starts moving until Transfer.
class TreeDrops : public QObject {
    Q_OBJECT
public:
    // The type of a drag out of the host tree: host paths, one a line, UTF-8.
    static const char* const kHostPathsType;

    TreeDrops(ClientTree& client, HostTree& host, TreeQueueing::AddRows addRows,
              QObject* parent = nullptr);

    // What a drag of this host item carries: a file's path, or a folder's listed files.
    static QMimeData* HostDragData(const QTreeWidgetItem* item);

    // The drops themselves, at a point of the tree's viewport; true when rows were added.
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
    QPoint pressPosition_;
    QPersistentModelIndex pressedItem_;  // the host item a drag would carry
};

// The local files a drop of these URLs stands for: each local file itself, each local
// folder's own files (not its subfolders); other URLs are skipped.
QStringList LocalFilesOfUrls(const QList<QUrl>& urls);
