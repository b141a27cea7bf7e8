#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "gui/trees/ClientTree.h"
#include "gui/trees/FolderQueueing.h"
#include "gui/trees/HostTree.h"
#include "gui/trees/TreeDrops.h"
#include "gui/trees/TreeQueueing.h"

class CommandTable;
class Messenger;
class QIcon;
class QueueModel;
class WorkerPool;
struct MainControls;

// The main window's two trees and their commands: it owns the client tree, the host tree
// and the queueing between them, and enters their command ids in the window's command
// table (4002, 1180, 1130 for the client; 4001, 1310, 1280, 1270, 1290, 7007, 1260 for
// the host). The window keeps only the routing.
class TreeCommands : public QObject {
    Q_OBJECT
public:
    // Rows go to queue: host Delete, Open and Rename append theirs, queueing adds its rows
    // with the queue's duplicate rule.
    TreeCommands(const MainControls& controls, const std::vector<QIcon>& images,
                 const WorkerPool& workers, QueueModel& queue, Messenger& messenger,
                 CommandTable& commands, QWidget* dialogParent);
    ~TreeCommands() override;

    ClientTree& Client() { return *client_; }
    HostTree& Host() { return *host_; }
    TreeQueueing& Queueing() { return *queueing_; }
    TreeDrops& Drops() { return *drops_; }
    FolderQueueing& Folders() { return *folders_; }

    // The name question of host Rename and New Directory; a CRenameDlg unless set.
    void SetAskName(std::function<int(const QString& oldName, QString& newName)> askName);
    // Whether the text editors exist (host "Open" rows need them); the workers' existence
    // unless set, since both are built together.
    void SetEditorsExist(std::function<bool()> editorsExist);

private:
    void Register(CommandTable& commands);
    void ApplyHooks();

    std::unique_ptr<ClientTree> client_;
    std::unique_ptr<HostTree> host_;
    std::unique_ptr<TreeQueueing> queueing_;
    std::unique_ptr<TreeDrops> drops_;
    std::unique_ptr<FolderQueueing> folders_;
    HostTree::Hooks hostHooks_;
};
