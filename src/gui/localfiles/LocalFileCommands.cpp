/*
 * Carries out the client tree's Delete, Open, Rename and New Directory commands on local files.
 * Register binds each command id to its method. Delete, Open and Rename first check the current
 * item, then walk every checked item under a stepped progress bar. Each item whose operation
 * succeeds is unchecked, so the ones left undone stay checked for another try. The status line
 * shows a busy text during the work and returns to idle afterwards.
 */
#include "gui/localfiles/LocalFileCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QTreeWidget>

#include "core/localfiles/LocalFileOps.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "gui/base/CommandTable.h"
#include "gui/base/TreeItems.h"
#include "gui/dialogs/CRenameDlg.h"
#include "gui/editor/CFileEditorDlg.h"
#include "gui/editor/EditorPool.h"
#include "gui/trees/ClientTree.h"

LocalFileCommands::LocalFileCommands(ClientTree& tree, EditorPool& editors,
                                     std::function<bool(const QString&)> open, Messenger& messenger,
                                     QLabel* statusLine, QProgressBar* progressBar)
    : tree_(tree),
      editors_(editors),
      open_(std::move(open)),
      messenger_(messenger),
      statusLine_(statusLine),
      progressBar_(progressBar) {
    // The rename and new-folder prompt: a dialog parented to the tree's window, returning its
    // result code, which callers compare with Ids::kIdOk.
    askName_ = [this](const QString& oldName, QString& newName) {
        CRenameDlg dialog(tree_.Tree()->window());
        return dialog.AskName(oldName, newName);
    };
}

void LocalFileCommands::Register(CommandTable& commands) {
    commands.Set(Ids::kClientDelete, [this] { DeleteClientItems(); });
    commands.Set(Ids::kClientOpen, [this] { OpenClientItems(); });
    commands.Set(Ids::kClientRename, [this] { RenameClientItems(); });
    commands.Set(Ids::kClientNewDirectory, [this] { NewClientDirectory(); });
}

void LocalFileCommands::CheckCurrentItem() {
    tree_.CompleteListing();
    // The current item is checked, so a command acts on it even when the user checked nothing;
    // with no current item, only items already checked are walked.
    if (QTreeWidgetItem* current = tree_.Tree()->currentItem()) {
        current->setCheckState(0, Qt::Checked);
    }
}

void LocalFileCommands::DeleteClientItems() {
    QTreeWidget* tree = tree_.Tree();
    TreeItems::ShowBusy(
        statusLine_, QCoreApplication::translate("LocalFileCommands", "Deleting client files..."));
    CheckCurrentItem();
    // Answering No skips the walk, but the selection move and relisting below still run.
    if (messenger_.AskYesNo(
            QCoreApplication::translate("LocalFileCommands", "Delete selected client file(s)?"))) {
        TreeItems::SteppedProgress progress(progressBar_, TreeItems::CountItems(tree));
        TreeItems::WalkCheckedItems(tree, progress, [](QTreeWidgetItem* item) {
            // A folder's path ends in "/": only an empty one goes. A folder is visited
            // before its files, so one whose files go in the same walk stays for now.
            if (DeleteLocalItem(ClientTree::LocalPath(item))) {
                item->setCheckState(0, Qt::Unchecked);
            }
        });
    }
    // Selection moves up to the current item's parent; when there is no current item or it has no
    // parent, the selection is cleared and the client folder is listed again.
    QTreeWidgetItem* current = tree->currentItem();
    QTreeWidgetItem* parent = current != nullptr ? current->parent() : nullptr;
    if (parent != nullptr) {
        tree->setCurrentItem(parent);
    } else {
        tree->setCurrentItem(nullptr);
        tree_.ListClientFolder();
    }
    TreeItems::ShowIdle(statusLine_, progressBar_);
}

void LocalFileCommands::OpenClientItems() {
    QTreeWidget* tree = tree_.Tree();
    TreeItems::ShowBusy(
        statusLine_, QCoreApplication::translate("LocalFileCommands", "Opening client files..."));
    CheckCurrentItem();
    // Without editors nothing is walked and every checked item stays checked.
    if (editors_.Exists()) {
        TreeItems::SteppedProgress progress(progressBar_, TreeItems::CountItems(tree));
        TreeItems::WalkCheckedItems(tree, progress, [this](QTreeWidgetItem* item) {
            const QString path = ClientTree::LocalPath(item);
            // A free editor is taken before the question is asked, so when every editor is in use,
            // an item is skipped even if the user would have chosen the desktop application.
            CFileEditorDlg* editor = editors_.FirstFree();
            if (path.isEmpty() || editor == nullptr) {
                return;  // stays checked
            }
            if (messenger_.AskYesNo(
                    QCoreApplication::translate(
                        "LocalFileCommands", "Open This File with the Default Local Appliation?"),
                    MessageIcon::Exclamation)) {
                open_(path);
            } else if (!path.endsWith(QLatin1Char('/'))) {
                // A folder has no text: only the desktop's application opens it.
                editor->LoadLocalFile(path);
            } else {
                // A folder answered No is neither opened nor unchecked.
                return;
            }
            item->setCheckState(0, Qt::Unchecked);
        });
    }
    TreeItems::ShowIdle(statusLine_, progressBar_);
}

void LocalFileCommands::RenameClientItems() {
    QTreeWidget* tree = tree_.Tree();
    TreeItems::ShowBusy(
        statusLine_, QCoreApplication::translate("LocalFileCommands", "Renaming client files..."));
    CheckCurrentItem();
    TreeItems::SteppedProgress progress(progressBar_, TreeItems::CountItems(tree));
    TreeItems::WalkCheckedItems(tree, progress, [this](QTreeWidgetItem* item) {
        const QString path = ClientTree::LocalPath(item);
        QString newName;
        // An empty path or a cancelled dialog leaves the item checked and untouched.
        if (path.isEmpty() || askName_(path, newName) != Ids::kIdOk) {
            return;
        }
        // Never over an existing file; a bare name stays in the item's folder.
        if (RenameNoReplace(path, RenameTarget(path, newName))) {
            item->setCheckState(0, Qt::Unchecked);
        }
    });
    // The folder is listed again after the walk, so renamed items show their new names.
    tree_.ListClientFolder();
    TreeItems::ShowIdle(statusLine_, progressBar_);
}

void LocalFileCommands::NewClientDirectory() {
    QString name;
    // The dialog starts from the current working directory, and the name typed is passed to
    // CreateLocalDirectory as it stands.
    if (askName_(QDir::currentPath(), name) == Ids::kIdOk) {
        CreateLocalDirectory(name);
    }
}
