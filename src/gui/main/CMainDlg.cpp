#include "gui/main/CMainDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

#include "core/connect/HostConnectionFactory.h"
#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "core/settings/SessionLimits.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/trees/TreeNames.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/base/AccessibleNames.h"
#include "gui/base/HistoryComboBox.h"
#include "gui/base/IconLibrary.h"
#include "gui/base/KeyboardAccess.h"
#include "gui/base/TreeItems.h"
#include "gui/base/WaitCursor.h"
#include "gui/editor/CFileEditorDlg.h"
#include "gui/log/LogPane.h"
#include "gui/main/HelpCommands.h"
#include "gui/main/MainLayout.h"
#include "gui/main/MainMenus.h"
#include "gui/queue/QueueCommands.h"
#include "gui/session/QueueRecovery.h"
#include "gui/session/SessionCommands.h"
#include "gui/trees/TreeCommands.h"
#include "gui/worker/CFtpWorkerDlg.h"

namespace {

constexpr int kImageHostConnected = 5;
constexpr int kImageHostDisconnected = 6;
constexpr int kImageQueueRow = 4;
constexpr int kUpdatePeriodMs = 1000;

const QString kIdleStatus = QStringLiteral("...");

}  // namespace

CMainDlg::CMainDlg(SettingsStore& store, Messenger& messenger, QWidget* parent)
    : QDialog(parent),
      store_(store),
      messenger_(messenger),
      workers_(store, messenger),
      editors_(store, messenger),
      opener_(std::make_unique<DesktopFileOpener>()),
      updateTimer_(this) {
    setObjectName(QString::number(Ids::kMainDialog));
    setWindowTitle(QStringLiteral("Ostrel"));
    workers_.SetLoginGate(&loginGate_);
    // The gate speaks from the worker threads; these run on this one.
    connect(&loginGate_, &LoginGate::LoginAccepted, this, &CMainDlg::OnLoginAccepted,
            Qt::QueuedConnection);
    connect(&loginGate_, &LoginGate::LoginRefused, this, &CMainDlg::OnLoginRefused,
            Qt::QueuedConnection);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    const auto send = [this](int id) { OnCommand(id); };
    menuBar_ = MainMenus::CreateMainMenu(this, send);
    queue_ = new QueueModel(this);
    controls_.Create(this, send);
    logPane_ = new LogPane(messenger_, this);
    logPane_->hide();
    // Every worker's conversation goes to the pane, which keeps it while hidden.
    workers_.SetLogSink([this](const LogLines& lines) { logPane_->Append(lines); });
    editors_.SetLogSink([this](const LogLines& lines) { logPane_->Append(lines); });
    queueCommands_ = std::make_unique<QueueCommands>(controls_.queueList, *queue_, messenger_,
                                                     [this] { sessionModified_ = true; });
    sessions_ = std::make_unique<SessionCommands>(
        store_, messenger_, *queue_,
        SessionCommands::Window{this, controls_.sessionSelector, controls_.statusLine,
                                controls_.progressBar, [this] { return sessionModified_; },
                                [this](bool modified) { sessionModified_ = modified; },
                                [this](bool connected) { SetConnectionSwitch(connected); },
                                [this] { ShowDisconnected(); }, [this] { ShowConnected(); }});
    clientMenu_ = MainMenus::CreateContextMenu(Ids::kClientContextMenu, this, send);
    hostMenu_ = MainMenus::CreateContextMenu(Ids::kHostContextMenu, this, send);
    queueMenu_ = MainMenus::CreateContextMenu(Ids::kQueueContextMenu, this, send);
    ConnectContextMenus();
    trees_ = std::make_unique<TreeCommands>(controls_, imageList_, workers_, *queue_, messenger_,
                                            commands_, this);
    KeyboardAccess::ListFoldersOnOpenKey(controls_.clientTree, &ClientTree::IsFolderOrRoot,
                                         [this] { trees_->Client().ListClientFolder(); });
    KeyboardAccess::ListFoldersOnOpenKey(controls_.hostTree, &HostTree::IsFolderOrRoot,
                                         [this] { trees_->Host().ListHostFolder(); });
    trees_->SetEditorsExist([this] { return editors_.Exists(); });

    QueueRunner::Parts run;
    run.queue = queue_;
    run.queueList = controls_.queueList;
    run.workers = &workers_;
    run.editors = &editors_;
    run.opener = opener_.get();
    run.messenger = &messenger_;
    run.statusLine = controls_.statusLine;
    run.store = &store_;
    run.progressBar = controls_.progressBar;
    run.refreshIndicators = [this] { OnUpdateTimer(); };
    run.listHostFolder = [this] { ListHostFolder(); };
    run.rowsComing = [this] { return trees_->Folders().IsBusy(); };
    runner_ = std::make_unique<QueueRunner>(std::move(run), this);
    localFiles_ = std::make_unique<LocalFileCommands>(
        trees_->Client(), editors_,
        [this](const QString& path) { return opener_->OpenWithDefaultApplication(path); },
        messenger_, controls_.statusLine, controls_.progressBar);

    updateTimer_.setObjectName(QString::number(Ids::kUpdateTimer));
    updateTimer_.setInterval(kUpdatePeriodMs);
    connect(&updateTimer_, &QTimer::timeout, this, &CMainDlg::OnUpdateTimer);

    RegisterCommands();
    help_ =
        std::make_unique<HelpCommands>(messenger_, [this]() -> FileOpener& { return *opener_; });
    help_->Register(commands_);
}

CMainDlg::~CMainDlg() {
    DestroyWindow();
}

// The commands this window carries out itself. The session, tree, queue and help commands
// join the table when their parts are wired to the window; until then their ids do nothing
// (as 4023, the queue menu's "Cancel Transfer", always does).
void CMainDlg::RegisterCommands() {
    commands_.Set(Ids::kConnectButton, [this] { OnConnectionSwitch(); });
    commands_.Set(Ids::kDisconnectButton, [this] { OnConnectionSwitch(); });
    commands_.Set(Ids::kSessionConnect, [this] { OnSessionConnect(); });
    commands_.Set(Ids::kSessionDisconnect, [this] { OnSessionDisconnect(); });
    commands_.Set(Ids::kEditSession, [this] { EditSession(); });
    commands_.Set(Ids::kGetButton, [this] { OnDirectionSwitch(); });
    commands_.Set(Ids::kSendButton, [this] { OnDirectionSwitch(); });
    commands_.Set(Ids::kWorkerButton, [this] { WorkerVisibility(); });
    commands_.Set(Ids::kExit, [this] { OnCancel(); });
    commands_.Set(Ids::kQueueShowLog, [this] { ToggleLog(); });
    queueCommands_->Register(commands_);
    sessions_->Register(commands_);
    for (int transfer : {Ids::kQueueTransfer, Ids::kHostTransfer, Ids::kClientTransfer}) {
        commands_.Set(transfer, [this] { runner_->Start(); });
    }
    commands_.Set(Ids::kQueueCancelTransfer, [this] { runner_->CancelTransfer(); });
    localFiles_->Register(commands_);
}

void CMainDlg::SetFileOpener(std::unique_ptr<FileOpener> opener) {
    opener_ = std::move(opener);
    runner_->SetOpener(opener_.get());
}

void CMainDlg::SetSplash(std::function<void()> runSplash) {
    runSplash_ = std::move(runSplash);
    if (runSplash_) {
        commands_.Set(Ids::kAbout, [this] { runSplash_(); });
    } else {
        commands_.Remove(Ids::kAbout);
    }
}

void CMainDlg::OnCommand(int id) {
    commands_.Run(id);
}

void CMainDlg::ConnectContextMenus() {
    // A right click first makes the item under the mouse the current one, so the menu's
    // commands act where the user pointed.
    auto hookTree = [this](QTreeWidget* tree, QMenu* menu) {
        connect(tree, &QWidget::customContextMenuRequested, this, [tree, menu](QPoint pos) {
            if (QTreeWidgetItem* item = tree->itemAt(pos)) {
                tree->setCurrentItem(item);
            }
            menu->exec(tree->viewport()->mapToGlobal(pos));
        });
    };
    hookTree(controls_.clientTree, clientMenu_);
    hookTree(controls_.hostTree, hostMenu_);
    QTreeView* queue = controls_.queueList;
    connect(queue, &QWidget::customContextMenuRequested, this,
            [this, queue](QPoint pos) { queueMenu_->exec(queue->viewport()->mapToGlobal(pos)); });
}

QMenu* CMainDlg::ContextMenu(int menuId) const {
    switch (menuId) {
        case Ids::kClientContextMenu:
            return clientMenu_;
        case Ids::kHostContextMenu:
            return hostMenu_;
        case Ids::kQueueContextMenu:
            return queueMenu_;
        default:
            return nullptr;
    }
}

void CMainDlg::setVisible(bool visible) {
    if (visible && !initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CMainDlg::OnInitDialog() {
    // The controls exist since construction and carry their tooltips; Qt shows tooltips
    // without a relay. From here on the window lays itself out.
    layoutReady_ = true;
    // Pictures and the shared image list.
    setWindowIcon(IconLibrary::Icon(Ids::kIconApp));
    controls_.LoadPictures();
    imageList_ = IconLibrary::SharedImageList();
    queue_->SetRowImage(Image(kImageQueueRow));
    controls_.InsertQueueColumns();
    AccessibleNames::NameMainControls(this);
    KeyboardAccess::Install(this);
    // Direction switch: Send.
    controls_.sendButton->setChecked(true);
    controls_.getButton->setChecked(false);
    controls_.directionLabel->setText(tr("Send Files"));
    updateTimer_.start();
    RebuildWorkers(true);
    LoadDriveList();
    // The splash window, modal, while this window is still hidden.
    if (runSplash_) {
        runSplash_();
    }
    // Maximised from the moment it appears.
    setWindowState(windowState() | Qt::WindowMaximized);
    // The tip of the day and the session editor come once the window is on screen.
    QMetaObject::invokeMethod(this, &CMainDlg::FinishStartUp, Qt::QueuedConnection);
}

void CMainDlg::FinishStartUp() {
    if (destroyed_) {
        return;
    }
    if (store_.ReadInt(QString::fromLatin1(Settings::TipStartUp.section),
                       QString::fromLatin1(Settings::TipStartUp.name), 0) == 0 &&
        showTipOfTheDay_) {
        showTipOfTheDay_();
    }
    if (firstStep_) {
        firstStep_();
    } else {
        EditSession();
    }
}

// The client tree's drive list is what its Refresh command (4002) loads.
void CMainDlg::LoadDriveList() {
    commands_.Run(Ids::kClientRefresh);
}

// The exit path closes the session exactly as the Close command (1200) does, save
// question included; a save that failed keeps the session modified, and the window open.
bool CMainDlg::CloseSession() {
    commands_.Run(Ids::kCloseSession);
    return !sessionModified_;
}

void CMainDlg::reject() {
    OnCancel();
}

void CMainDlg::OnCancel() {
    if (messenger_.Show(tr("Exit Ostrel now?"), MessageButtons::YesNo, MessageIcon::Exclamation) !=
        kResultYes) {
        return;
    }
    if (!CloseSession()) {
        return;
    }
    done(Ids::kIdOk);
}

void CMainDlg::DestroyWindow() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    ShowDisconnected();
    updateTimer_.stop();
    layoutReady_ = false;
    // Editors first: they may hold unsaved text and point at pool workers.
    editors_.Release();
    workers_.Release();
}

// --- Connection display -----------------------------------------------------------------

bool CMainDlg::IsConnectPressed() const {
    return controls_.connectButton->isChecked();
}

bool CMainDlg::IsGetDirection() const {
    return controls_.getButton->isChecked();
}

void CMainDlg::KeepQueueSafe(const QString& path) {
    recovery_ = std::make_unique<QueueRecovery>(store_, *queue_, path);
    recovery_->OfferRestore(messenger_, *sessions_);
    connect(sessions_.get(), &SessionCommands::SessionSaved, recovery_.get(),
            &QueueRecovery::SessionSaved);
}

QIcon CMainDlg::Image(int index) const {
    return index >= 0 && index < static_cast<int>(imageList_.size()) ? imageList_[index] : QIcon();
}

void CMainDlg::SetConnectionSwitch(bool connected) {
    controls_.connectButton->setChecked(connected);
    controls_.disconnectButton->setChecked(!connected);
    SetButtonPicture(controls_.connectButton,
                     connected ? Ids::kIconConnectActive : Ids::kIconConnectIdle);
    SetButtonPicture(controls_.disconnectButton,
                     connected ? Ids::kIconDisconnectIdle : Ids::kIconDisconnectActive);
}

void CMainDlg::ShowHostRoot(const QString& text, int image) {
    QTreeWidget* tree = controls_.hostTree;
    tree->clear();
    QTreeWidgetItem* root = TreeItems::NewItem(text, image, imageList_);
    tree->addTopLevelItem(root);
    tree->setCurrentItem(root);
}

void CMainDlg::ConnectWithStoredSettings(const QStringList& openFolders) {
    ShowDisconnected();
    RebuildWorkers(true);
    ShowConnected(openFolders);
}

// The title says connected once a worker has logged in, not before: a refused password
// must not leave it claiming a connection.
void CMainDlg::ShowConnected(const QStringList& openFolders) {
    const QString section = QString::fromLatin1(Settings::LastServer.section);
    const QString name = QString::fromLatin1(Settings::LastServer.name);
    setWindowTitle(tr("Ostrel - [Connecting] - ") + store_.Read(Settings::LastServer));
    // A new connect may try an account the server refused before (it may have been mended).
    loginGate_.Reset();
    {
        WaitCursor wait;
        ShowHostRoot(store_.ReadString(section, name, tr("Host Computer")), kImageHostConnected);
        QTreeWidgetItem* folder = controls_.hostTree->currentItem();
        for (const QString& text : openFolders) {
            QTreeWidgetItem* child = TreeItems::NewItem(text, kImageFolder, imageList_);
            folder->addChild(child);
            folder->setExpanded(true);
            folder = child;
        }
        controls_.hostTree->setCurrentItem(folder);
        SetConnectionSwitch(true);
        // One worker logs in and lists the folder; the others log in meanwhile. A listing
        // handed to another worker now would wait for that login and then make its own,
        // beside all the others.
        workers_.ConnectWorkers([this] { ListHostFolder(); });
    }
}

void CMainDlg::OnLoginAccepted() {
    if (IsConnectPressed()) {
        setWindowTitle(tr("Ostrel - [Connected] - ") + store_.Read(Settings::LastServer));
        ShowProtection();
    }
}

// The refusal was said by the worker whose login it was; the window stops claiming to
// connect, and the other workers do not try the account again.
void CMainDlg::OnLoginRefused() {
    if (IsConnectPressed()) {
        ShowDisconnected();
    }
}

// Only once a worker holds a login: before that the title says "[Connecting]".
void CMainDlg::ShowProtection() {
    if (!IsConnectPressed()) {
        return;
    }
    // Plain as soon as any worker is: that one sends in clear.
    QString protection;
    for (int i = 0; i < workers_.Count(); ++i) {
        const FtpWorkerContext& context = workers_.Worker(i)->Context();
        if (context.connected && (protection.isEmpty() || !context.protectedByTls)) {
            protection = ProtectionName(context.server, context.protectedByTls);
        }
    }
    if (protection.isEmpty()) {
        return;
    }
    const QString state = tr("Connected, %1").arg(protection);
    const QString title = tr("Ostrel - [%1] - ").arg(state) + store_.Read(Settings::LastServer);
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

void CMainDlg::ShowDisconnected() {
    setWindowTitle(tr("Ostrel - [Disconnected]"));
    SetConnectionSwitch(false);
    ShowHostRoot(store_.Read(Settings::LastServer), kImageHostDisconnected);
    controls_.statusLine->setText(kIdleStatus);
    controls_.progressBar->setRange(0, 100);
    controls_.progressBar->setValue(0);
}

void CMainDlg::ListHostFolder() {
    trees_->Host().ListHostFolder();
}

// Buttons 1640 and 1650 form one radio group, so a click has already moved the switch;
// the Host menus' "Connect" (also 1640) leaves it alone and re-applies its position.
void CMainDlg::OnConnectionSwitch() {
    if (IsConnectPressed()) {
        ShowConnected();
    } else {
        ShowDisconnected();
    }
}

void CMainDlg::OnSessionConnect() {
    SetConnectionSwitch(true);
    ShowConnected();
}

void CMainDlg::OnSessionDisconnect() {
    SetConnectionSwitch(false);
    ShowDisconnected();
}

void CMainDlg::OnDirectionSwitch() {
    controls_.directionLabel->setText(IsGetDirection() ? tr("Get Files") : tr("Send Files"));
}

// --- Session editor and workers ---------------------------------------------------------

void CMainDlg::EditSession() {
    if (!runSessionEditor_) {
        return;
    }
    ShowDisconnected();
    const bool hadWorkers = workers_.Exists();
    RebuildWorkers(false);
    const int result = runSessionEditor_();
    if (result == Ids::kIdOk) {
        RebuildWorkers(true);
        ShowConnected();
    } else if (hadWorkers) {
        // A cancelled edit changed no setting; leaving the window without workers would
        // make every later Connect do nothing, so the workers come back as they were.
        RebuildWorkers(true);
    }
}

void CMainDlg::RebuildWorkers(bool build) {
    // The editors go first: they offer to save their text and may point at pool workers.
    editors_.Release();
    workers_.Release();
    // Every other part of the window needs at least one worker, and the layout divides
    // by their number: a "Members" of 0, below 0 or without digits means one, and more
    // than the editor allows means its most.
    workerCount_ = SessionLimits::ReadWorkerCount(store_);
    if (build) {
        workers_.Build(workerCount_, this, [this](int id) { OnCommand(id); });
        editors_.Build(workerCount_, this);
    }
    Layout();
}

void CMainDlg::WorkerVisibility() {
    workers_.ApplyVisibility();
}

void CMainDlg::OnUpdateTimer() {
    WorkerVisibility();
    ShowProtection();
    if (workers_.UpdatePictures()) {
        controls_.progressBar->setValue(0);
    }
}

// --- Layout -----------------------------------------------------------------------------

void CMainDlg::PlaceMenuBar() {
    int height = menuBar_->heightForWidth(width());
    if (height <= 0) {
        height = menuBar_->sizeHint().height();
    }
    menuBar_->setGeometry(0, 0, width(), height);
}

QRect CMainDlg::ClientRect() const {
    const int top = menuBar_->geometry().bottom() + 1;
    return QRect(0, top, width(), height() - top);
}

void CMainDlg::ToggleLog() {
    logShown_ = !logShown_;
    if (QAction* action =
            menuBar_->findChild<QAction*>(QString::number(Ids::kQueueShowLog))) {
        action->setChecked(logShown_);
    }
    // Placed before it shows, so that it opens on its newest lines.
    Layout();
    logPane_->setVisible(logShown_);
}

void CMainDlg::Layout() {
    if (!layoutReady_) {
        return;
    }
    PlaceMenuBar();
    const QRect client = ClientRect();
    QRect controlsArea = client;
    if (logShown_) {
        // The pane takes the bottom quarter; the controls lay out above it as in a
        // window that much smaller.
        controlsArea.setBottom(client.bottom() -
                               std::max(client.height() / 4, 20 * MainLayout::kUnit));
    }
    const MainLayout layout =
        MainLayout::Compute(controlsArea, workers_.Count(), controls_.StatusColumnWidth());
    if (logShown_) {
        // The controls' minimum heights may reach further down: the pane starts below
        // the progress bar then, so the status line stays in sight, but keeps some lines.
        constexpr int m = MainLayout::kUnit;
        const int below = layout.Control(Ids::kProgressBar).bottom() + 1 + m;
        const int top = std::min(std::max(below, controlsArea.bottom() + 1),
                                 client.bottom() + 1 - 12 * m);
        logPane_->setGeometry(client.left() + m, top, client.width() - 2 * m,
                              client.bottom() + 1 - top - m);
    }
    for (const auto& [id, rect] : layout.controls) {
        QWidget* control = controls_.Control(id);
        if (control == nullptr) {
            continue;
        }
        QRect placed = rect;
        if (control == controls_.sessionSelector) {
            // The rectangle's height is the drop-down extent; Qt sizes the list itself,
            // so the field keeps its own height.
            placed.setHeight(controls_.sessionSelector->sizeHint().height());
        }
        control->setGeometry(placed);
    }
    for (int i = 0; i < static_cast<int>(layout.workerButtons.size()); ++i) {
        workers_.Button(i)->setGeometry(layout.workerButtons[i]);
    }
    for (int column = 0; column < 4; ++column) {
        controls_.queueList->setColumnWidth(column, layout.columnWidths[column]);
    }
    update();
}

void CMainDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceMenuBar();
    Layout();
}

void CMainDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Layout();
}

// A new font or style changes what the Status column needs.
void CMainDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Layout();
    }
}

void CMainDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    Layout();
}
