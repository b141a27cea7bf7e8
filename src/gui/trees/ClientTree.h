#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "core/trees/LocalPlaces.h"

class PressPosition;
class QIcon;
class QLabel;
class QProgressBar;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
struct LocalFolderListing;

// The client ("Client") tree: the root "My Computer", under it the places of this
// computer ("/", the home folder, mounted volumes), and the folders and files below them,
// listed one level at a time when the user clicks a folder. Folder texts end in "/", so
// an item's path is the texts below the root joined as they are.
//
// A folder is read on a thread of its own and its items are added in slices between
// which the window keeps answering, so a folder of 100,000 files freezes nothing. Every
// reader of the tree (toggling, queueing, walks) first completes a listing still in
// progress, so to them a listing is one step, as if it had been made at once.
class ClientTree : public QObject {
    Q_OBJECT
public:
    ClientTree(QTreeWidget* tree, QLabel* statusLine, QProgressBar* progressBar,
               const std::vector<QIcon>& images, QObject* parent = nullptr);
    ~ClientTree() override;

    // Where the mounted volumes are read from (the system's table unless set) and the
    // home folder (the user's unless set).
    void SetMountTable(const QString& path) { mountTable_ = path; }
    void SetHomePath(const QString& path) { homePath_ = path; }
    // What a double click runs after toggling its item: the client Queue command.
    void SetQueueCommand(std::function<void()> queue) { queue_ = std::move(queue); }

    QTreeWidget* Tree() const { return tree_; }

    // Command 4002 (Refresh): rebuilds the tree with the root and the places; all checks
    // are lost.
    void LoadDriveList();
    // Lists the current item's folder anew (the places when the root is current).
    void ListClientFolder();
    // Command 1180: inverts the current item's check box and gives its direct files the
    // same state.
    void ToggleClientSelection();

    // True while a listing is still being read or added.
    bool IsListing() const;
    // Finishes a listing in progress at once.
    void CompleteListing();

    // The item's texts below the root joined ("/home/u/a.txt"); the root's own text,
    // "My Computer", for the root.
    static QString ClientPath(const QTreeWidgetItem* item);
    // The local file or folder the item stands for: its ClientPath, or empty for the root
    // and for no item, since the root names no file.
    static QString LocalPath(const QTreeWidgetItem* item);
    // Places and folders (texts ending in "/"), and the root.
    static bool IsFolderOrRoot(const QTreeWidgetItem* item);

signals:
    void ListingFinished();

private:
    struct Listing;

    void OnClicked(QTreeWidgetItem* item);
    void OnDoubleClicked(QTreeWidgetItem* item);
    void StartListing(QTreeWidgetItem* folder);
    void OnListingRead();
    void AddSlice(bool all);
    void EndListing();
    void DropListing();

    QTreeWidget* tree_;
    QLabel* statusLine_;
    QProgressBar* progressBar_;
    const std::vector<QIcon>& images_;
    QString mountTable_ = QString::fromLatin1(kSystemMountTable);
    QString homePath_;
    std::function<void()> queue_;
    PressPosition* pressPosition_;  // a child of this object
    std::unique_ptr<Listing> listing_;
    QTimer sliceTimer_;
};
