/*
 * Builds the client tree, the host tree, tree queueing, folder queueing and drop handling from the
 * main window's controls, wires them to one another and enters the trees' commands in the command
 * table. Host actions that need outside services go through hostHooks_, whose lambdas hold the
 * command table, the queue model and the dialog parent by reference or pointer, so those must
 * outlive this object. The two setters change one hook and hand the whole set to the host tree
 * again. Queueing, drops and folder queueing share one AddRows function that turns transfer rows
 * into pending queue items.
 */
#include "gui/trees/TreeCommands.h"

#include <QPushButton>

#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "gui/base/CommandTable.h"
#include "gui/base/MainControls.h"
#include "gui/dialogs/CRenameDlg.h"
#include "gui/worker/WorkerPool.h"

TreeCommands::TreeCommands(const MainControls& controls, const std::vector<QIcon>& images,
                           const WorkerPool& workers, QueueModel& queue, Messenger& messenger,
                           CommandTable& commands, QWidget* dialogParent)
    : client_(std::make_unique<ClientTree>(controls.clientTree, controls.statusLine,
                                           controls.progressBar, images)),
      host_(std::make_unique<HostTree>(controls.hostTree, controls.statusLine, controls.progressBar,
                                       workers, messenger)) {
    // Copies only the six controls that queueing touches out of the window's controls.
    TreeQueueing::Controls queueingControls;
    queueingControls.sendButton = controls.sendButton;
    queueingControls.getButton = controls.getButton;
    queueingControls.directionLabel = controls.directionLabel;
    queueingControls.connectButton = controls.connectButton;
    queueingControls.statusLine = controls.statusLine;
    queueingControls.progressBar = controls.progressBar;
    queueing_ = std::make_unique<TreeQueueing>(*client_, *host_, queueingControls, messenger);

    // A double click toggles its item and then queues, as the Queue command does.
    client_->SetQueueCommand([&commands] { commands.Run(Ids::kClientQueue); });
    // Host actions run their commands by id through the table, so they behave exactly like the
    // matching menu command.
    hostHooks_.queue = [&commands] { commands.Run(Ids::kHostQueue); };
    // The host commands start the queue as the Transfer command does.
    hostHooks_.startTransfer = [&commands] { commands.Run(Ids::kQueueTransfer); };
    // Each call builds a fresh dialog on dialogParent, and the dialog's answer becomes the hook's
    // result.
    hostHooks_.askName = [dialogParent](const QString& oldName, QString& newName) {
        CRenameDlg dialog(dialogParent);
        return dialog.AskName(oldName, newName);
    };
    hostHooks_.appendRow = [&queue](const QString& action, const QString& clientName,
                                    const QString& hostName) {
        queue.Append(action, clientName, hostName);
    };
    // Each row becomes a Pending item, and its listed size goes into a parallel vector at the same
    // index, so AddItems gets both in one call. For example, two rows give two items and two
    // sizes.
    const TreeQueueing::AddRows addRows = [&queue](const std::vector<TransferRow>& rows) {
        std::vector<QueueItem> items;
        std::vector<qint64> listedSizes;
        items.reserve(rows.size());
        listedSizes.reserve(rows.size());
        for (const TransferRow& row : rows) {
            items.push_back({QueueWords::kPending, row.action, row.clientName, row.hostName});
            listedSizes.push_back(row.listedSize);
        }
        queue.AddItems(items, listedSizes);
    };
    queueing_->SetAddRows(addRows);
    folders_ = std::make_unique<FolderQueueing>(workers, messenger, controls.statusLine);
    folders_->SetAddRows(addRows);
    queueing_->SetFolderQueueing(folders_.get());
    drops_ = std::make_unique<TreeDrops>(*client_, *host_, addRows, folders_.get());
    // Hands the hooks set above to the host tree; the two setters below change hostHooks_ and hand
    // it over again.
    ApplyHooks();
    // Each command lambda captures this and reaches the owned parts only when it runs.
    Register(commands);
}

TreeCommands::~TreeCommands() = default;

void TreeCommands::Register(CommandTable& commands) {
    commands.Set(Ids::kClientRefresh, [this] { client_->LoadDriveList(); });
    commands.Set(Ids::kClientToggleSelect, [this] { client_->ToggleClientSelection(); });
    commands.Set(Ids::kClientQueue, [this] { queueing_->QueueClientItems(); });
    commands.Set(Ids::kHostRefresh, [this] { host_->ListHostFolder(); });
    commands.Set(Ids::kHostToggleSelect, [this] { host_->ToggleHostSelection(); });
    commands.Set(Ids::kHostOpen, [this] { host_->OpenHostItems(); });
    commands.Set(Ids::kHostDelete, [this] { host_->DeleteHostItems(); });
    commands.Set(Ids::kHostRename, [this] { host_->RenameHostItems(); });
    commands.Set(Ids::kHostNewDirectory, [this] { host_->NewHostDirectory(); });
    commands.Set(Ids::kHostQueue, [this] { queueing_->QueueHostItems(); });
}

void TreeCommands::ApplyHooks() {
    host_->SetHooks(hostHooks_);
}

void TreeCommands::SetAskName(std::function<int(const QString&, QString&)> askName) {
    hostHooks_.askName = std::move(askName);
    ApplyHooks();
}

// Nothing in this file sets editorsExist before this call, so until then the host tree gets that
// hook default-constructed.
void TreeCommands::SetEditorsExist(std::function<bool()> editorsExist) {
    hostHooks_.editorsExist = std::move(editorsExist);
    ApplyHooks();
}
