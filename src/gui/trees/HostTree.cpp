#include "gui/trees/HostTree.h"

#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "core/trees/TreeNames.h"
#include "gui/base/TreeItems.h"
#include "gui/trees/PressPosition.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "gui/worker/WorkerPool.h"

HostTree::HostTree(QTreeWidget* tree, QLabel* statusLine, QProgressBar* progressBar,
                   const WorkerPool& workers, Messenger& messenger, QObject* parent)
    : QObject(parent),
      tree_(tree),
      statusLine_(statusLine),
      progressBar_(progressBar),
      workers_(workers),
      messenger_(messenger) {
    tree_->setExpandsOnDoubleClick(false);
    // Every row has the same height; the view then lays out a folder of 100,000 files
    // without measuring each row.
    tree_->setUniformRowHeights(true);
    pressPosition_ = new PressPosition(tree_, this);
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { OnClicked(item); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDoubleClicked(item); });
}

QString HostTree::HostPath(const QTreeWidgetItem* item) {
    return TreeItems::PathBelowRoot(item);
}

bool HostTree::IsFolderOrRoot(const QTreeWidgetItem* item) {
    return TreeItems::IsRoot(item) || (item != nullptr && IsHostFolderText(item->text(0)));
}

qint64 HostTree::ListedFileSize(const QTreeWidgetItem* item) {
    const QVariant size =
        item != nullptr ? item->data(TreeItems::kSizeColumn, TreeItems::kSortRole) : QVariant();
    return size.isValid() ? size.toLongLong() : -1;
}

void HostTree::OnClicked(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    tree_->setCurrentItem(item);
    // A click on the check box or the image marks or selects; only a click on the text
    // opens a folder. (Qt reports no click at all for the expand button.)
    if (pressPosition_->Last().x() < TreeItems::TextRect(tree_, item).left()) {
        return;
    }
    if (IsFolderOrRoot(item)) {
        ListHostFolder();
    }
}

void HostTree::OnDoubleClicked(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    tree_->setCurrentItem(item);
    if (IsFolderOrRoot(item)) {
        ListHostFolder();
    }
    ToggleHostSelection();
    if (hooks_.queue) {
        hooks_.queue();
    }
}

void HostTree::ListHostFolder() {
    TreeItems::ShowBusy(statusLine_, tr("Searching for host files..."));
    if (tree_->currentItem() == nullptr && tree_->topLevelItemCount() > 0) {
        tree_->setCurrentItem(tree_->topLevelItem(0));
    }
    if (workers_.Exists() && tree_->currentItem() != nullptr) {
        if (CFtpWorkerDlg* worker = workers_.Worker(workers_.FirstIdle())) {
            worker->StartHostSearch(tree_, tree_->currentItem());
        }
    }
    statusLine_->setText(QStringLiteral("..."));
}

void HostTree::ToggleHostSelection() {
    TreeItems::ShowBusy(statusLine_, tr("Selecting host files..."));
    TreeItems::SteppedProgress progress(progressBar_, TreeItems::CountItems(tree_));
    if (QTreeWidgetItem* current = tree_->currentItem()) {
        const Qt::CheckState state = TreeItems::IsChecked(current) ? Qt::Unchecked : Qt::Checked;
        current->setCheckState(0, state);
        if (IsFolderOrRoot(current)) {
            for (int i = 0; i < current->childCount(); ++i) {
                QTreeWidgetItem* child = current->child(i);
                if (!IsHostFolderText(child->text(0))) {
                    child->setCheckState(0, state);
                }
                progress.Step();
            }
        }
    }
    TreeItems::ShowIdle(statusLine_, progressBar_);
}

void HostTree::CheckCurrent() {
    if (QTreeWidgetItem* current = tree_->currentItem()) {
        current->setCheckState(0, Qt::Checked);
    }
}

void HostTree::QueueingCommand(const QString& status, const std::function<void()>& step) {
    TreeItems::ShowBusy(statusLine_, status);
    progressBar_->setRange(0, TreeItems::CountItems(tree_));
    progressBar_->setValue(0);
    CheckCurrent();
    step();
    TreeItems::ShowIdle(statusLine_, progressBar_);
}

// After the rows are queued, never before: the timer ticks inside a question's event loop,
// and a tick that finds nothing pending ends the run, leaving the rows waiting.
void HostTree::StartRun() {
    if (hooks_.startTransfer) {
        hooks_.startTransfer();
    }
}

void HostTree::DeleteHostItems() {
    QueueingCommand(tr("Deleting host files..."), [this] {
        if (!messenger_.AskYesNo(tr("Delete selected host file(s)?"))) {
            return;
        }
        TreeItems::SteppedProgress progress(progressBar_, TreeItems::CountItems(tree_));
        TreeItems::WalkCheckedItems(tree_, progress, [this](QTreeWidgetItem* item) {
            if (hooks_.appendRow) {
                hooks_.appendRow(QStringLiteral("Delete"), QString(), HostPath(item));
            }
            item->setCheckState(0, Qt::Unchecked);
        });
        StartRun();
    });
}

void HostTree::OpenHostItems() {
    QueueingCommand(tr("Opening host files..."), [this] {
        const bool editors = hooks_.editorsExist ? hooks_.editorsExist() : workers_.Exists();
        TreeItems::SteppedProgress progress(progressBar_, TreeItems::CountItems(tree_));
        TreeItems::WalkCheckedItems(tree_, progress, [this, editors](QTreeWidgetItem* item) {
            // Only files can be opened: a row for a folder or the root could never run.
            if (editors && !IsFolderOrRoot(item) && hooks_.appendRow) {
                hooks_.appendRow(QStringLiteral("Open"), QString(), HostPath(item));
            }
            item->setCheckState(0, Qt::Unchecked);
        });
        StartRun();
    });
}

void HostTree::RenameHostItems() {
    QueueingCommand(tr("Renaming host files..."), [this] {
        TreeItems::SteppedProgress progress(progressBar_, TreeItems::CountItems(tree_));
        TreeItems::WalkCheckedItems(tree_, progress, [this](QTreeWidgetItem* item) {
            const QString oldName = HostPath(item);
            // The question runs its own event loop, in which a listing may delete the
            // item; it is found again afterwards by its index.
            const QPersistentModelIndex index = TreeItems::IndexOf(tree_, item);
            QString newName;
            // The root's path is empty: there is nothing to rename.
            if (!oldName.isEmpty() && hooks_.askName &&
                hooks_.askName(oldName, newName) == Ids::kIdOk && hooks_.appendRow) {
                hooks_.appendRow(QStringLiteral("Rename"), oldName, newName);
            }
            if (QTreeWidgetItem* still = TreeItems::ItemAt(tree_, index)) {
                still->setCheckState(0, Qt::Unchecked);
            }
        });
        StartRun();
    });
}

void HostTree::NewHostDirectory() {
    const QString path = HostPath(tree_->currentItem());
    if (!workers_.Exists() || path.isEmpty() || !hooks_.askName) {
        return;
    }
    QString name;
    if (hooks_.askName(path, name) != Ids::kIdOk) {
        return;
    }
    if (CFtpWorkerDlg* worker = workers_.Worker(workers_.FirstIdle())) {
        worker->StartNewHostDirectory(name);
    }
}
