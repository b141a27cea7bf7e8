#pragma once

#include <functional>
#include <vector>

#include "core/trees/TransferRows.h"

class ClientTree;
class FolderQueueing;
class HostTree;
class Messenger;
class QAbstractButton;
class QLabel;
class QProgressBar;
class QTreeWidgetItem;
class QWidget;

// Queueing from the trees: the checked items of one tree become "Send" or "Get" rows,
// with the current item of the other tree as their target. A checked folder brings
// everything below it (FolderQueueing, which goes on after the command has returned);
// items checked below it are covered by it. Nothing moves here; the rows wait as
// "Pending" until the queue runs.
class TreeQueueing {
public:
    struct Controls {
        QAbstractButton* sendButton = nullptr;
        QAbstractButton* getButton = nullptr;
        QLabel* directionLabel = nullptr;
        QWidget* connectButton = nullptr;
        QLabel* statusLine = nullptr;
        QProgressBar* progressBar = nullptr;
    };
    // Adds the rows of one queueing to the queue in one go, in order, each with the
    // queue's duplicate rule (an equal row goes back to "Pending" instead).
    using AddRows = std::function<void(const std::vector<TransferRow>& rows)>;

    TreeQueueing(ClientTree& client, HostTree& host, const Controls& controls,
                 Messenger& messenger);

    void SetAddRows(AddRows addRows) { addRows_ = std::move(addRows); }
    // Who queues whole folders; without it a checked folder brings no rows.
    void SetFolderQueueing(FolderQueueing* folders) { folders_ = folders; }

    // Command 1130: the checked client items are sent to the current host item.
    void QueueClientItems();
    // Command 1260: the checked host items are fetched into the current client item.
    void QueueHostItems();

    // The texts of the checks that can stop a queueing.
    static const char* const kClientEmpty;
    static const char* const kNoClientTarget;
    static const char* const kHostEmpty;
    static const char* const kNoHostTarget;
    static const char* const kHostTargetNotFolder;
    static const char* const kClientTargetNotFolder;

private:
    void Queue(TransferDirection direction);
    void SetDirection(TransferDirection direction);
    bool Checked(TransferDirection direction);
    // A checked folder is queued whole; false for an item that is no folder.
    bool QueueFolder(TransferDirection direction, const QTreeWidgetItem* item,
                     const TransferEnd& clientEnd, const TransferEnd& hostEnd);

    ClientTree& client_;
    HostTree& host_;
    Controls controls_;
    Messenger& messenger_;
    AddRows addRows_;
    FolderQueueing* folders_ = nullptr;
};
