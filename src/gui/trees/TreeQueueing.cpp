/*
 * Turns the checked items of one tree into transfer rows aimed at the current item of the other
 * tree. Queue first shows the direction and completes the client listing, then runs Checked, which
 * stops on a missing target or asks before using a target that is no folder. It then walks the
 * source tree's checked items and unchecks each one. Folders go to FolderQueueing; other items
 * become rows that are collected and passed to AddRows in one call. Items below a folder already
 * handed on are skipped. The message texts are only marked for translation here and are translated
 * when shown.
 */
#include "gui/trees/TreeQueueing.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTreeWidget>

#include "core/settings/Messenger.h"
#include "core/trees/FolderRows.h"
#include "core/trees/TreeNames.h"
#include "gui/base/TreeItems.h"
#include "gui/trees/ClientTree.h"
#include "gui/trees/FolderQueueing.h"
#include "gui/trees/HostTree.h"

// QT_TRANSLATE_NOOP keeps the source text here; Checked translates it in the "TreeQueueing"
// context when a check fails.
const char* const TreeQueueing::kClientEmpty = QT_TRANSLATE_NOOP(
    "TreeQueueing", "Client file list is empty.\r\n\r\nRefresh the file list first.");
const char* const TreeQueueing::kNoClientTarget =
    QT_TRANSLATE_NOOP("TreeQueueing", "Select a client target directory or file first.");
const char* const TreeQueueing::kHostEmpty =
    QT_TRANSLATE_NOOP("TreeQueueing", "Host file list is empty.\r\n\r\nConnect first.");
const char* const TreeQueueing::kNoHostTarget =
    QT_TRANSLATE_NOOP("TreeQueueing", "Select a host target directory or file first.");
const char* const TreeQueueing::kHostTargetNotFolder = QT_TRANSLATE_NOOP(
    "TreeQueueing",
    "Host target object is not a directory.  Transfering the selected objects to a target "
    "other than a folder will result in the repeated overwrite of the target file (or "
    "object).\r\n\r\nProceed anyway?");
const char* const TreeQueueing::kClientTargetNotFolder = QT_TRANSLATE_NOOP(
    "TreeQueueing",
    "Client target object is not a directory.  Transfering the selected objects to a target "
    "other than a folder will result in the repeated overwrite of the target file (or "
    "object).\r\n\r\nProceed anyway?");

TreeQueueing::TreeQueueing(ClientTree& client, HostTree& host, const Controls& controls,
                           Messenger& messenger)
    : client_(client), host_(host), controls_(controls), messenger_(messenger) {}

void TreeQueueing::QueueClientItems() {
    Queue(TransferDirection::Send);
}

void TreeQueueing::QueueHostItems() {
    Queue(TransferDirection::Get);
}

void TreeQueueing::SetDirection(TransferDirection direction) {
    const bool send = direction == TransferDirection::Send;
    // Set from code, the buttons send no click, so the label is set here as well.
    controls_.sendButton->setChecked(send);
    controls_.getButton->setChecked(!send);
    controls_.directionLabel->setText(
        send ? QCoreApplication::translate("TreeQueueing", "Send Files")
             : QCoreApplication::translate("TreeQueueing", "Get Files"));
}

// Client checks come before host ones. Each failure warns and moves focus to where it can be put
// right, which is the connect button when the host list is empty. A target that is no folder asks
// instead, and the answer is the result.
bool TreeQueueing::Checked(TransferDirection direction) {
    QTreeWidget* clientTree = client_.Tree();
    QTreeWidget* hostTree = host_.Tree();
    auto fail = [this](const char* text, QWidget* focus) {
        messenger_.Warn(QCoreApplication::translate("TreeQueueing", text));
        focus->setFocus();
        return false;
    };
    if (clientTree->topLevelItemCount() == 0) {
        return fail(kClientEmpty, clientTree);
    }
    QTreeWidgetItem* clientItem = clientTree->currentItem();
    // The client root cannot be a target, while the host root can.
    if (clientItem == nullptr || TreeItems::IsRoot(clientItem)) {
        return fail(kNoClientTarget, clientTree);
    }
    if (hostTree->topLevelItemCount() == 0) {
        return fail(kHostEmpty, controls_.connectButton);
    }
    QTreeWidgetItem* hostItem = hostTree->currentItem();
    if (hostItem == nullptr) {
        return fail(kNoHostTarget, hostTree);
    }
    if (direction == TransferDirection::Send && !HostTree::IsFolderOrRoot(hostItem)) {
        return messenger_.AskYesNo(
            QCoreApplication::translate("TreeQueueing", kHostTargetNotFolder),
            MessageIcon::Exclamation);
    }
    // For Get the client target is judged by its text alone, not by IsFolderOrRoot.
    if (direction == TransferDirection::Get && !IsLocalFolderText(clientItem->text(0))) {
        return messenger_.AskYesNo(
            QCoreApplication::translate("TreeQueueing", kClientTargetNotFolder),
            MessageIcon::Exclamation);
    }
    return true;
}

// True means the item was a folder and has been dealt with, even when no target folder could be
// named and nothing was queued; false lets Queue make a row for it. The root always gives false.
bool TreeQueueing::QueueFolder(TransferDirection direction, const QTreeWidgetItem* item,
                               const TransferEnd& clientEnd, const TransferEnd& hostEnd) {
    if (folders_ == nullptr || TreeItems::IsRoot(item)) {
        return false;
    }
    if (direction == TransferDirection::Send) {
        if (!IsLocalFolderText(item->text(0))) {
            return false;
        }
        const QString local = ClientTree::LocalPath(item);
        if (const std::optional<QString> host = HostFolderForSend({local, false}, hostEnd)) {
            folders_->SendFolder(local, *host);
        }
        return true;
    }
    if (!IsHostFolderText(item->text(0))) {
        return false;
    }
    if (const std::optional<QString> local = LocalFolderForGet(clientEnd)) {
        folders_->GetFolder(HostTree::HostPath(item), *local,
                            item->data(0, TreeItems::kUniqueRole).toString());
    }
    return true;
}

void TreeQueueing::Queue(TransferDirection direction) {
    // The direction controls change even when a check then stops the queueing.
    SetDirection(direction);
    // A client listing still being added would otherwise be seen half done.
    client_.CompleteListing();
    if (!Checked(direction)) {
        return;
    }
    const bool send = direction == TransferDirection::Send;
    QTreeWidget* source = send ? client_.Tree() : host_.Tree();
    QTreeWidgetItem* clientTarget = client_.Tree()->currentItem();
    QTreeWidgetItem* hostTarget = host_.Tree()->currentItem();
    // Checked made sure this current item exists. Checking it means it is queued even if it was
    // not ticked.
    source->currentItem()->setCheckState(0, Qt::Checked);

    TreeItems::ShowBusy(controls_.statusLine,
                        send
                            ? QCoreApplication::translate("TreeQueueing", "Queuing client files...")
                            : QCoreApplication::translate("TreeQueueing", "Queuing host files..."));
    // Progress steps over every item in the source tree, not only the checked ones.
    TreeItems::SteppedProgress progress(controls_.progressBar, TreeItems::CountItems(source));
    const TransferEnd clientEnd{ClientTree::ClientPath(clientTarget), false};
    const TransferEnd hostEnd{HostTree::HostPath(hostTarget), TreeItems::IsRoot(hostTarget)};
    std::vector<TransferRow> rows;
    QSet<const QTreeWidgetItem*> walked;
    // Climbs the parents of an item. For example, once folder A has been handed on, a checked A/b
    // finds A in walked and is skipped.
    const auto belowWalked = [&walked](const QTreeWidgetItem* item) {
        for (const QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) {
            if (walked.contains(up)) {
                return true;
            }
        }
        return false;
    };
    TreeItems::WalkCheckedItems(source, progress, [&](QTreeWidgetItem* item) {
        // Unchecked first, so every walked item ends unchecked, skipped ones included.
        item->setCheckState(0, Qt::Unchecked);
        if (belowWalked(item)) {
            return;
        }
        if (QueueFolder(direction, item, clientEnd, hostEnd)) {
            walked.insert(item);
            return;
        }
        std::optional<TransferRow> row =
            send ? MakeTransferRow(direction,
                                   {ClientTree::ClientPath(item), TreeItems::IsRoot(item)}, hostEnd)
                 : MakeTransferRow(direction, clientEnd,
                                   {HostTree::HostPath(item), TreeItems::IsRoot(item)});
        if (row) {
            if (!send) {
                // Only Get rows take a listed size, which comes from the host listing.
                row->listedSize = HostTree::ListedFileSize(item);
            }
            rows.push_back(*row);
        }
    });
    // Nothing is added when every checked item was a folder or gave no row.
    if (addRows_ && !rows.empty()) {
        addRows_(rows);
    }
    TreeItems::ShowIdle(controls_.statusLine, controls_.progressBar);
}
