#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class Messenger;
class PressPosition;
class QLabel;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
class WorkerPool;

// The host ("Host") tree: one root named after the server, under it the folders and
// files that the workers' host searches insert. Folder texts end in "/" (or "\\" from
// some servers); an item's host path is the texts below the root joined as they are,
// relative to the folder the root stands for, so the root's own path is empty.
//
// Delete, Open and Rename turn the checked items into queue rows and start the queue;
// New Directory has a worker create the folder at once.
class HostTree : public QObject {
    Q_OBJECT
public:
    // What the host commands reach outside the tree.
    struct Hooks {
        // Appends a queue row without the duplicate check.
        std::function<void(const QString& action, const QString& clientName,
                           const QString& hostName)>
            appendRow;
        // Starts running the queue (the transfer timer).
        std::function<void()> startTransfer;
        // Asks for a name starting from oldName; returns 1 (OK) or 2 (Cancel).
        std::function<int(const QString& oldName, QString& newName)> askName;
        // Whether the text editors that host "Open" rows need exist.
        std::function<bool()> editorsExist;
        // What a double click runs after toggling its item: the host Queue command.
        std::function<void()> queue;
    };

    HostTree(QTreeWidget* tree, QLabel* statusLine, QProgressBar* progressBar,
             const WorkerPool& workers, Messenger& messenger, QObject* parent = nullptr);

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    QTreeWidget* Tree() const { return tree_; }

    // Command 4001 (Refresh), clicks on folders, connecting: the first idle worker lists
    // the current item's folder (the root's when nothing is current).
    void ListHostFolder();
    // Command 1310.
    void ToggleHostSelection();
    // Commands 1270, 1280, 1290 and 7007.
    void DeleteHostItems();
    void OpenHostItems();
    void RenameHostItems();
    void NewHostDirectory();

    // Empty for the root; "pub/x/r.txt" for r.txt in folder x of folder pub.
    static QString HostPath(const QTreeWidgetItem* item);
    // Folders (texts ending in "/" or "\\") and the root.
    static bool IsFolderOrRoot(const QTreeWidgetItem* item);
    // The size the item's listing gave for its file, -1 when none. (A link's is its own;
    // a download whose size differs asks the server.)
    static qint64 ListedFileSize(const QTreeWidgetItem* item);

private:
    void OnClicked(QTreeWidgetItem* item);
    void OnDoubleClicked(QTreeWidgetItem* item);
    // The frame the queueing commands share: status and progress, the current item
    // checked, then step, then the idle display.
    void QueueingCommand(const QString& status, const std::function<void()>& step);
    void CheckCurrent();
    void StartRun();

    QTreeWidget* tree_;
    QLabel* statusLine_;
    QProgressBar* progressBar_;
    const WorkerPool& workers_;
    Messenger& messenger_;
    Hooks hooks_;
    PressPosition* pressPosition_;  // a child of this object
};
