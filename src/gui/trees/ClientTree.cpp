/*
 * Shows the local file tree. The root item lists the places found from the mount table and the
 * home folder, and clicking a folder lists its contents. The folder's names and file details are
 * read on a separate thread. Back on the user-interface thread, a zero-interval timer adds the
 * items in slices of about 15 ms, so the window keeps repainting. All state of the one running
 * listing lives in listing_, and a serial number tells which listing a finished thread belongs to.
 * CompleteListing finishes a running listing synchronously and is called before a new listing
 * starts or the selection is toggled. Every way out of a listing goes through DropListing, which
 * waits for the thread before freeing it, and a finished or abandoned listing emits
 * ListingFinished.
 */
#include "gui/trees/ClientTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTreeWidget>

#include "core/trees/LocalFolder.h"
#include "core/trees/TreeNames.h"
#include "gui/base/TreeItems.h"
#include "gui/trees/PressPosition.h"

namespace {

// A click this close to the tree's left edge lands on the root's expand button or check
// box rather than on an item's text: there it lists only the root.
constexpr int kEdgeWidth = 24;
// Items are added for at most this long before the window gets its turn again.
constexpr qint64 kSliceMs = 15;
// The clock is read only every 128 items, not after each one, so a timed slice holds a multiple of
// 128 items unless it reaches the end.
constexpr qsizetype kSliceCheckEvery = 128;

}  // namespace

// The thread writes through its own copies of the result and details pointers. The folder is held
// as a persistent index, which stops resolving once its item is removed, for example when the tree
// is rebuilt.
struct ClientTree::Listing {
    quint64 serial = 0;
    QPersistentModelIndex folder;
    std::shared_ptr<LocalFolderListing> result = std::make_shared<LocalFolderListing>();
    std::shared_ptr<std::vector<LocalFileDetails>> details =
        std::make_shared<std::vector<LocalFileDetails>>();
    std::unique_ptr<QThread> thread;
    // read turns true once the thread's output has been taken on the user-interface thread. next
    // is the running index over the folders first and then the files.
    bool read = false;
    qsizetype next = 0;
    std::unique_ptr<TreeItems::SteppedProgress> progress;

    // Folders come first. With 3 folders and 5 files the total is 8: indices 0-2 are folders and
    // 3-7 are files 0-4.
    qsizetype Total() const { return result->folders.size() + result->files.size(); }
};

ClientTree::ClientTree(QTreeWidget* tree, QLabel* statusLine, QProgressBar* progressBar,
                       const std::vector<QIcon>& images, QObject* parent)
    : QObject(parent),
      tree_(tree),
      statusLine_(statusLine),
      progressBar_(progressBar),
      images_(images) {
    // Double clicks are handled by OnDoubleClicked instead.
    tree_->setExpandsOnDoubleClick(false);
    // Every row has the same height; the view then lays out a folder of 100,000 files
    // without measuring each row.
    tree_->setUniformRowHeights(true);
    // Records where the last press happened, which OnClicked uses to tell the edge from an item's
    // text.
    pressPosition_ = new PressPosition(tree_, this);
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { OnClicked(item); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDoubleClicked(item); });
    // A zero interval fires on each turn of the event loop, so one AddSlice runs per turn until
    // the timer is stopped.
    sliceTimer_.setInterval(0);
    connect(&sliceTimer_, &QTimer::timeout, this, [this] { AddSlice(false); });
}

ClientTree::~ClientTree() {
    DropListing();
}

QString ClientTree::ClientPath(const QTreeWidgetItem* item) {
    if (item == nullptr) {
        return {};
    }
    return TreeItems::IsRoot(item) ? item->text(0) : TreeItems::PathBelowRoot(item);
}

QString ClientTree::LocalPath(const QTreeWidgetItem* item) {
    return item == nullptr || TreeItems::IsRoot(item) ? QString() : TreeItems::PathBelowRoot(item);
}

bool ClientTree::IsFolderOrRoot(const QTreeWidgetItem* item) {
    return TreeItems::IsRoot(item) || (item != nullptr && IsLocalFolderText(item->text(0)));
}

// The root always relists. A folder relists only when the press was more than 24 pixels from the
// left edge; a press at x=20 on a folder only makes it current.
void ClientTree::OnClicked(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    tree_->setCurrentItem(item);
    const bool nearEdge = pressPosition_->Last().x() <= kEdgeWidth;
    if (TreeItems::IsRoot(item) || (!nearEdge && IsFolderOrRoot(item))) {
        ListClientFolder();
    }
}

void ClientTree::OnDoubleClicked(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    tree_->setCurrentItem(item);
    // Listing the root rebuilds the tree, so item is not used past this point.
    if (IsFolderOrRoot(item)) {
        ListClientFolder();
    }
    ToggleClientSelection();
    if (queue_) {
        queue_();
    }
}

// clear() deletes every item, including one that a running listing would add to, so that listing
// is stopped and waited for first.
void ClientTree::LoadDriveList() {
    DropListing();
    tree_->clear();
    QTreeWidgetItem* root =
        TreeItems::NewItem(tr(kClientRootText), kImageComputer, images_);
    tree_->addTopLevelItem(root);
    tree_->setCurrentItem(root);
    TreeItems::ShowBusy(statusLine_, tr("Loading client drive list..."));
    const QStringList places =
        LocalPlaces(mountTable_, homePath_.isEmpty() ? QDir::homePath() : homePath_);
    TreeItems::SteppedProgress progress(progressBar_, static_cast<int>(places.size()));
    for (const QString& place : places) {
        root->addChild(TreeItems::NewItem(place, kImageDrive, images_));
        progress.Step();
    }
    root->setExpanded(true);
    TreeItems::ShowIdle(statusLine_, progressBar_);
}

// With no current item, the first top-level item is used. No item or the root rebuilds the whole
// tree, a non-folder item is only expanded, and a folder is listed.
void ClientTree::ListClientFolder() {
    TreeItems::ShowBusy(statusLine_, tr("Searching for client files..."));
    if (tree_->currentItem() == nullptr && tree_->topLevelItemCount() > 0) {
        tree_->setCurrentItem(tree_->topLevelItem(0));
    }
    QTreeWidgetItem* current = tree_->currentItem();
    if (current == nullptr || TreeItems::IsRoot(current)) {
        LoadDriveList();
        return;
    }
    if (!IsLocalFolderText(current->text(0))) {
        current->setExpanded(true);
        statusLine_->setText(QStringLiteral("..."));
        return;
    }
    StartListing(current);
}

void ClientTree::StartListing(QTreeWidgetItem* folder) {
    // One listing at a time: one still running is finished first, so its folder is
    // complete too.
    CompleteListing();
    // The old children are deleted only after any earlier listing has been completed into its own
    // folder.
    qDeleteAll(folder->takeChildren());
    // The counter is shared by every ClientTree and starts handing out 1, so a serial is never 0.
    static quint64 serials = 0;
    listing_ = std::make_unique<Listing>();
    listing_->serial = ++serials;
    listing_->folder = TreeItems::IndexOf(tree_, folder);
    const QString path = ClientPath(folder);
    std::shared_ptr<LocalFolderListing> result = listing_->result;
    std::shared_ptr<std::vector<LocalFileDetails>> details = listing_->details;
    listing_->thread.reset(QThread::create([path, result, details] {
        *result = ListLocalFolder(path);
        *details = ReadFileDetails(path, result->files);
    }));
    const quint64 serial = listing_->serial;
    // finished is delivered on this object's thread. A serial that no longer matches means the
    // listing was replaced. read already being true means CompleteListing waited for the thread
    // and took the result itself, and in both cases nothing happens.
    connect(listing_->thread.get(), &QThread::finished, this, [this, serial] {
        if (listing_ && listing_->serial == serial && !listing_->read) {
            OnListingRead();
            sliceTimer_.start();
        }
    });
    listing_->thread->start();
}

void ClientTree::OnListingRead() {
    listing_->read = true;
    listing_->progress = std::make_unique<TreeItems::SteppedProgress>(
        progressBar_, static_cast<int>(listing_->Total()));
}

bool ClientTree::IsListing() const {
    return listing_ != nullptr;
}

// Afterwards listing_ is always empty: AddSlice(true) either adds every remaining item and ends
// the listing, or drops it when the folder is gone.
void ClientTree::CompleteListing() {
    if (!listing_) {
        return;
    }
    if (!listing_->read) {
        listing_->thread->wait();
        OnListingRead();
    }
    AddSlice(true);
}

void ClientTree::AddSlice(bool all) {
    if (!listing_ || !listing_->read) {
        return;
    }
    QTreeWidgetItem* folder = TreeItems::ItemAt(tree_, listing_->folder);
    if (folder == nullptr) {
        // The folder went away (the tree was rebuilt): nothing to add to.
        DropListing();
        TreeItems::ShowIdle(statusLine_, progressBar_);
        emit ListingFinished();
        return;
    }
    const LocalFolderListing& result = *listing_->result;
    const std::vector<LocalFileDetails>& details = *listing_->details;
    const qsizetype folders = result.folders.size();
    const qsizetype total = listing_->Total();
    // Reached when a timed slice added the last items on the previous turn, or when the folder is
    // empty (a total of 0), so the folder is expanded in a turn of its own.
    if (listing_->next >= total) {
        EndListing();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QList<QTreeWidgetItem*> items;
    while (listing_->next < total) {
        const qsizetype i = listing_->next++;
        // Folder items get a '/' appended to their name.
        if (i < folders) {
            items.append(
                TreeItems::NewItem(result.folders[i] + QLatin1Char('/'), kImageFolder, images_));
        } else {
            const QString& name = result.files[i - folders];
            QTreeWidgetItem* item = TreeItems::NewItem(name, ImageForFileName(name), images_);
            const size_t file = static_cast<size_t>(i - folders);
            // Files beyond the end of details get an item without size or date.
            if (file < details.size()) {
                TreeItems::SetDetails(item, details[file].size, details[file].modified);
            }
            items.append(item);
        }
        listing_->progress->Step();
        // A timed slice stops only at 128, 256, ... items and only once 15 ms have passed; with
        // all set it never stops early.
        if (!all && items.size() % kSliceCheckEvery == 0 && clock.elapsed() >= kSliceMs) {
            break;
        }
    }
    // One call per slice inserts all of the slice's items at once instead of one at a time.
    folder->addChildren(items);
    // Opening the folder lays out all its rows at once; a slice's work is not added to
    // that, so the last step comes on the next turn.
    if (all && listing_->next >= total) {
        EndListing();
    }
}

// The folder is expanded only if it still exists. The thread has finished by now, so the wait in
// DropListing returns at once.
void ClientTree::EndListing() {
    if (QTreeWidgetItem* folder = TreeItems::ItemAt(tree_, listing_->folder)) {
        folder->setExpanded(true);
    }
    DropListing();
    TreeItems::ShowIdle(statusLine_, progressBar_);
    emit ListingFinished();
}

void ClientTree::DropListing() {
    // Stopping the timer first keeps a pending tick from calling AddSlice on a listing about to be
    // freed.
    sliceTimer_.stop();
    if (listing_ && listing_->thread) {
        // Destroying a QThread that is still running is not allowed, so the wait comes before the
        // reset.
        listing_->thread->wait();
    }
    listing_.reset();
}

void ClientTree::ToggleClientSelection() {
    // A running listing is finished first, so a folder's children exist before their check state
    // follows it.
    CompleteListing();
    TreeItems::ShowBusy(statusLine_, tr("Queuing client files..."));
    TreeItems::SteppedProgress progress(progressBar_, TreeItems::CountItems(tree_));
    if (QTreeWidgetItem* current = tree_->currentItem()) {
        // An item IsChecked reports becomes Unchecked, and any other becomes Checked. Its file
        // children take the same state, while sub-folders keep theirs.
        const Qt::CheckState state = TreeItems::IsChecked(current) ? Qt::Unchecked : Qt::Checked;
        current->setCheckState(0, state);
        // A folder's own files follow it; its sub-folders keep their state.
        if (IsLocalFolderText(current->text(0))) {
            for (int i = 0; i < current->childCount(); ++i) {
                QTreeWidgetItem* child = current->child(i);
                if (!IsLocalFolderText(child->text(0))) {
                    child->setCheckState(0, state);
                }
                progress.Step();
            }
        }
    }
    TreeItems::ShowIdle(statusLine_, progressBar_);
}
