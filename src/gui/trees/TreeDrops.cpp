/*
 * Handles drag and drop on both trees' viewports through one event filter. Local files and folders
 * dropped on the host tree become Send rows or whole-folder sends. A drag started from a host item
 * carries its paths, unique values and listed sizes as three parallel line lists, and dropping
 * that on the client tree gives Get rows or whole-folder fetches. The target folder is found from
 * the drop point; rows go to the shared AddRows function and folders to FolderQueueing. Host drags
 * are started here by hand from press, move and release events, and the pressed item is kept as a
 * persistent index.
 */
#include "gui/trees/TreeDrops.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QUrl>

#include "core/trees/FolderRows.h"
#include "core/trees/TreeNames.h"
#include "gui/base/TreeItems.h"
#include "gui/trees/ClientTree.h"
#include "gui/trees/FolderQueueing.h"
#include "gui/trees/HostTree.h"

// HostDragData writes these three formats together, and DropOnClient reads them back by index, so
// line i of each belongs to the same item.
const char* const TreeDrops::kHostPathsType = "application/x-ostrel-host-paths";
const char* const TreeDrops::kHostUniquesType = "application/x-ostrel-host-uniques";
const char* const TreeDrops::kHostSizesType = "application/x-ostrel-host-sizes";

namespace {

QString HostPathsType() {
    return QString::fromLatin1(TreeDrops::kHostPathsType);
}

// Empty parts are kept so that an empty unique or size line holds its place and the three lists
// stay aligned. For example, sizes "12\n\n7" give three entries, the middle one empty.
QStringList LinesOf(const QMimeData* data, const char* type) {
    return QString::fromUtf8(data->data(QString::fromLatin1(type)))
        .split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

}  // namespace

// Only local file URLs count. A directory gets one trailing slash: /tmp/a and /tmp/a/ both become
// /tmp/a/. A path that is neither an existing directory nor an existing file is dropped.
LocalDrop LocalDropOfUrls(const QList<QUrl>& urls) {
    LocalDrop drop;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (info.isDir()) {
            if (!path.endsWith(QLatin1Char('/'))) {
                path += QLatin1Char('/');
            }
            drop.folders.append(path);
        } else if (info.isFile()) {
            drop.files.append(path);
        }
    }
    return drop;
}

TreeDrops::TreeDrops(ClientTree& client, HostTree& host, TreeQueueing::AddRows addRows,
                     FolderQueueing* folders, QObject* parent)
    : QObject(parent),
      client_(client),
      host_(host),
      addRows_(std::move(addRows)),
      folders_(folders) {
    // Drag and mouse events arrive at the viewport, not the tree. A viewport that accepts drops is
    // what lets DragEnter reach this filter at all.
    for (QTreeWidget* tree : {client_.Tree(), host_.Tree()}) {
        tree->viewport()->setAcceptDrops(true);
        tree->viewport()->installEventFilter(this);
    }
}

QMimeData* TreeDrops::HostDragData(const QTreeWidgetItem* item) {
    QStringList paths;
    QStringList uniques;
    QStringList sizes;
    const auto sizeText = [](const QTreeWidgetItem* file) {
        const qint64 size = HostTree::ListedFileSize(file);
        return size >= 0 ? QString::number(size) : QString();
    };
    // For the root, only its direct children that are not folders are carried, each with an empty
    // unique line; folders below the root are left out.
    if (item != nullptr && TreeItems::IsRoot(item)) {
        for (int i = 0; i < item->childCount(); ++i) {
            const QTreeWidgetItem* child = item->child(i);
            if (!HostTree::IsFolderOrRoot(child)) {
                paths.append(HostTree::HostPath(child));
                uniques.append(QString());
                sizes.append(sizeText(child));
            }
        }
    } else if (item != nullptr) {
        paths.append(HostTree::HostPath(item));
        uniques.append(item->data(0, TreeItems::kUniqueRole).toString());
        // A folder carries an empty size line, so every path keeps one line in each list.
        sizes.append(HostTree::IsFolderOrRoot(item) ? QString() : sizeText(item));
    }
    // The caller owns the returned data; StartHostDrag passes it to QDrag, which takes it over.
    auto* data = new QMimeData;
    data->setData(HostPathsType(), paths.join(QLatin1Char('\n')).toUtf8());
    data->setData(QString::fromLatin1(kHostUniquesType), uniques.join(QLatin1Char('\n')).toUtf8());
    data->setData(QString::fromLatin1(kHostSizesType), sizes.join(QLatin1Char('\n')).toUtf8());
    return data;
}

QTreeWidgetItem* TreeDrops::HostTargetFolder(const QPoint& position) const {
    QTreeWidget* tree = host_.Tree();
    QTreeWidgetItem* item = tree->itemAt(position);
    if (item == nullptr) {
        return tree->topLevelItem(0);  // below the items: the root's folder
    }
    // A drop on a file targets the folder that holds it.
    return HostTree::IsFolderOrRoot(item) ? item : item->parent();
}

QTreeWidgetItem* TreeDrops::ClientTargetFolder(const QPoint& position) const {
    QTreeWidgetItem* item = client_.Tree()->itemAt(position);
    // A file maps to its parent. A null item, or one that ends at the root, gives no target.
    if (item != nullptr && !ClientTree::IsFolderOrRoot(item)) {
        item = item->parent();
    }
    // The root names no local folder.
    return item != nullptr && !TreeItems::IsRoot(item) ? item : nullptr;
}

// Drag enter and move only show whether a drop would land. The host viewport needs URLs, and the
// other viewport needs the host paths format; both need a folder under the point. Drop checks
// everything again.
bool TreeDrops::Accepts(QObject* viewport, const QMimeData* data, const QPoint& position) const {
    if (data == nullptr) {
        return false;
    }
    if (viewport == host_.Tree()->viewport()) {
        return data->hasUrls() && HostTargetFolder(position) != nullptr;
    }
    return data->hasFormat(HostPathsType()) && ClientTargetFolder(position) != nullptr;
}

bool TreeDrops::DropOnHost(const QMimeData* data, const QPoint& position) {
    QTreeWidgetItem* folder = HostTargetFolder(position);
    if (data == nullptr || folder == nullptr || !data->hasUrls()) {
        return false;
    }
    const TransferEnd target{HostTree::HostPath(folder), TreeItems::IsRoot(folder)};
    const LocalDrop drop = LocalDropOfUrls(data->urls());
    bool queued = false;
    // All the dropped files go to AddRows in one call, while the folders below go to
    // FolderQueueing one at a time.
    const std::vector<TransferRow> rows = MakeDropRows(TransferDirection::Send, drop.files, target);
    if (!rows.empty() && addRows_) {
        addRows_(rows);
        queued = true;
    }
    for (const QString& local : drop.folders) {
        // A folder with no host folder to name is skipped silently, and without folders_ no folder
        // is queued.
        const std::optional<QString> hostFolder = HostFolderForSend({local, false}, target);
        if (hostFolder && folders_ != nullptr) {
            folders_->SendFolder(local, *hostFolder);
            queued = true;
        }
    }
    return queued;
}

bool TreeDrops::DropOnClient(const QMimeData* data, const QPoint& position) {
    QTreeWidgetItem* folder = ClientTargetFolder(position);
    if (data == nullptr || folder == nullptr || !data->hasFormat(HostPathsType())) {
        return false;
    }
    const TransferEnd target{ClientTree::ClientPath(folder), false};
    std::vector<TransferRow> rows;
    const QStringList paths = LinesOf(data, kHostPathsType);
    const QStringList uniques = LinesOf(data, kHostUniquesType);
    const QStringList sizes = LinesOf(data, kHostSizesType);
    // Worked out once for the whole drop, since every folder in it goes into the same client
    // folder.
    const std::optional<QString> local = LocalFolderForGet(target);
    bool queued = false;
    // The lists are walked by index, so sizes[i] and uniques[i] belong to paths[i]; a missing line
    // reads as an empty string.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        // A path that is not in host-folder form is a file and becomes a row; a folder path goes
        // to folder queueing.
        if (!IsHostFolderText(path)) {
            std::optional<TransferRow> row =
                MakeTransferRow(TransferDirection::Get, target, {path, false});
            if (row) {
                bool known = false;
                // A size line of "2048" gives 2048. An empty line, a non-number or a negative
                // number gives -1, the same as a file with no listed size.
                const qint64 size = sizes.value(i).toLongLong(&known);
                row->listedSize = known && size >= 0 ? size : -1;
                rows.push_back(*row);
            }
            continue;
        }
        if (local && folders_ != nullptr) {
            folders_->GetFolder(path, *local, i < uniques.size() ? uniques[i] : QString());
            queued = true;
        }
    }
    if (!rows.empty() && addRows_) {
        addRows_(rows);
        queued = true;
    }
    return queued;
}

void TreeDrops::StartHostDrag() {
    // The item may have gone with a listing since the press.
    QTreeWidgetItem* item = TreeItems::ItemAt(host_.Tree(), pressedItem_);
    // Cleared before exec, so no later move can start a second drag from the same press.
    pressedItem_ = QPersistentModelIndex();
    if (item == nullptr) {
        return;
    }
    auto* drag = new QDrag(host_.Tree());
    drag->setMimeData(HostDragData(item));
    // exec runs its own event loop until the drop ends. Only copy is offered, matching the
    // CopyAction the drop side sets.
    drag->exec(Qt::CopyAction);
}

bool TreeDrops::eventFilter(QObject* watched, QEvent* event) {
    QWidget* hostViewport = host_.Tree()->viewport();
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (Accepts(watched, drag->mimeData(), drag->position().toPoint())) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            // Drag events on both viewports are consumed here, so the trees' own drag handling
            // never sees them.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QPoint position = drop->position().toPoint();
            // Only the two viewports are filtered, so any viewport that is not the host's is the
            // client's.
            const bool added = watched == hostViewport ? DropOnHost(drop->mimeData(), position)
                                                       : DropOnClient(drop->mimeData(), position);
            if (added) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        case QEvent::MouseButtonPress:
            if (watched == hostViewport) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                pressPosition_ = mouse->position().toPoint();
                QTreeWidgetItem* item = host_.Tree()->itemAt(pressPosition_);
                // Only a left press on an item arms a drag; any other press disarms it.
                pressedItem_ = mouse->button() == Qt::LeftButton && item != nullptr
                                   ? TreeItems::IndexOf(host_.Tree(), item)
                                   : QPersistentModelIndex();
            }
            // The press still reaches the tree, so selection and clicks work as usual.
            break;
        case QEvent::MouseButtonRelease:
            pressedItem_ = QPersistentModelIndex();
            break;
        case QEvent::MouseMove:
            // If startDragDistance is 10, a move 6 right and 4 down from the press (Manhattan
            // length 10) starts the drag, while 5 and 4 does not.
            if (watched == hostViewport && pressedItem_.isValid()) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if ((mouse->buttons() & Qt::LeftButton) &&
                    (mouse->position().toPoint() - pressPosition_).manhattanLength() >=
                        QApplication::startDragDistance()) {
                    StartHostDrag();
                    // The move that starts the drag is not passed on to the tree.
                    return true;
                }
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
