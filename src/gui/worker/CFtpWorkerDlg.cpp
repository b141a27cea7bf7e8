#include "gui/worker/CFtpWorkerDlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

#include "core/connect/HostConnectionFactory.h"
#include "core/localfiles/LocalTargetFile.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "core/settings/SessionLimits.h"
#include "core/settings/SessionPassword.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/SpeedLimits.h"
#include "core/worker/FtpWorker.h"
#include "core/worker/WorkerHandlers.h"
#include "gui/base/IconLibrary.h"
#include "gui/base/TreeItems.h"
#include "gui/worker/WorkerAnimation.h"

namespace {

constexpr int kIconPeriodMs = 250;
constexpr int kUpdatePeriodMs = 1000;
constexpr int kFramePixels = 32;

// Template 1840 in dialog units: 250 x 67.
constexpr int kTemplateWidth = 250;
constexpr int kTemplateHeight = 67;

QString IdName(int id) {
    return QString::number(id);
}

}  // namespace

CFtpWorkerDlg::CFtpWorkerDlg(SettingsStore& store, Messenger& messenger, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint),
      store_(store),
      messenger_(messenger),
      worker_(std::make_unique<FtpWorker>(store, messenger, static_cast<WorkerSink&>(*this))),
      frames_(WorkerAnimation::Frames()),
      images_(IconLibrary::SharedImageList()) {
    setObjectName(IdName(Ids::kWorkerDialog));
    BuildControls();
    // Children, so that they are found by their ids.
    iconTimer_.setParent(this);
    updateTimer_.setParent(this);
    iconTimer_.setObjectName(IdName(Ids::kIconTimer));
    updateTimer_.setObjectName(IdName(Ids::kUpdateTimer));
    connect(&iconTimer_, &QTimer::timeout, this, [this] { OnTimer(Ids::kIconTimer); });
    connect(&updateTimer_, &QTimer::timeout, this, [this] { OnTimer(Ids::kUpdateTimer); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { OnCommand(Ids::kWorkerCancel); });
}

CFtpWorkerDlg::~CFtpWorkerDlg() {
    DestroyWindow();
}

void CFtpWorkerDlg::BuildControls() {
    // Dialog units from the font, as the template's layout was measured in them.
    const QFontMetrics metrics(font());
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;
    auto place = [&](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(qRound(x * unitX), qRound(y * unitY), qRound(width * unitX),
                            qRound(height * unitY));
    };
    setFixedSize(qRound(kTemplateWidth * unitX), qRound(kTemplateHeight * unitY));
    setWindowIcon(IconLibrary::Icon(Ids::kIconApp));

    cancelButton_ = new QPushButton(this);
    cancelButton_->setObjectName(IdName(Ids::kWorkerCancel));
    cancelButton_->setIcon(WorkerAnimation::CancelIcon());
    cancelButton_->setToolTip(tr("Cancel"));
    cancelButton_->setAccessibleName(tr("Cancel"));
    cancelButton_->setAutoDefault(false);
    place(cancelButton_, 5, 5, 20, 20);

    statusLine_ = new QPlainTextEdit(this);
    statusLine_->setObjectName(IdName(Ids::kWorkerStatus));
    statusLine_->setReadOnly(true);
    statusLine_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(statusLine_, 35, 5, 210, 30);

    animation_ = new QLabel(this);
    animation_->setObjectName(IdName(Ids::kWorkerAnimation));
    animation_->setPixmap(frames_[0].pixmap(kFramePixels));
    place(animation_, 5, 40, 20, 20);

    elapsedLine_ = new QLabel(QStringLiteral("..."), this);
    elapsedLine_->setObjectName(IdName(Ids::kWorkerElapsed));
    place(elapsedLine_, 35, 40, 210, 10);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(IdName(Ids::kWorkerProgress));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    place(progressBar_, 35, 50, 210, 10);
}

void CFtpWorkerDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    statusLine_->setPlainText(statusText_);
    if (!placed_) {
        // Shown over the main window; several workers step aside so each stays visible.
        placed_ = true;
        constexpr int kCascade = 24;
        move(pos() + QPoint(kCascade * workerIndex_, kCascade * workerIndex_));
    }
}

// A hidden worker (the usual case) keeps its status to itself until it is shown:
// laying the text out cost more than a small file's whole transfer.
void CFtpWorkerDlg::SetStatusText(const QString& text) {
    statusText_ = text;
    if (isVisible()) {
        statusLine_->setPlainText(text);
    }
}

const FtpWorkerContext& CFtpWorkerDlg::Context() const {
    return worker_->Context();
}

void CFtpWorkerDlg::SetLoginGate(LoginGate* gate) {
    worker_->Context().loginGate = gate;
}

void CFtpWorkerDlg::SetListedSizes(ListedSizes* sizes) {
    worker_->Context().listedSizes = sizes;
}

bool CFtpWorkerDlg::IsBusy() const {
    return busy_;
}

bool CFtpWorkerDlg::IsInServerCall() const {
    return worker_->Context().inServerCall;
}

// ---------------------------------------------------------------------------- starters

void CFtpWorkerDlg::StartConnect(bool quiet) {
    if (busy_) {
        return;
    }
    worker_->Context().operation = Ids::kOpConnectOnly;
    worker_->Context().quietLogin = quiet;
    SetStatusText(tr("Connecting..."));
    StartOperation();
}

void CFtpWorkerDlg::StartHostSearch(QTreeWidget* hostTree, QTreeWidgetItem* item) {
    if (busy_) {
        return;
    }
    FtpWorkerContext& context = worker_->Context();
    hostTree_ = hostTree;
    context.hostTree = hostTree != nullptr;
    if (hostTree == nullptr) {
        return;
    }
    // The item is described now, on this thread; the search only names it.
    QTreeWidgetItem* searched = item != nullptr ? item : hostTree->topLevelItem(0);
    context.hostItem = searched != nullptr;
    context.hostItemIsFolder = false;
    context.hostItemPath.clear();
    hostItem_ = QPersistentModelIndex();
    if (searched != nullptr) {
        hostItem_ = TreeItems::IndexOf(hostTree, searched);
        const bool isRoot = searched->parent() == nullptr;
        context.hostItemIsFolder = isRoot || IsHostFolderText(searched->text(0));
        if (!isRoot) {
            context.hostItemPath = BuildHostPath(TreeItems::TextsBelowRoot(searched));
        }
    }
    context.operation = Ids::kOpTreeHost;
    context.queueRow = -1;
    SetStatusText(tr("Searching for host files..."));
    StartOperation();
}

void CFtpWorkerDlg::StartTransfer(const QString& action, const QString& localPath,
                                  const QString& hostName) {
    if (busy_ || action.isEmpty() || localPath.isEmpty() || hostName.isEmpty()) {
        return;
    }
    FtpWorkerContext& context = worker_->Context();
    context.action = action;
    context.localPath = localPath;
    context.hostName = hostName;
    context.operation = Ids::kOpFileTransfer;
    if (!shareGiven_) {
        // A transfer of its own (the editor's upload) has the whole limits.
        receiveShare_ = FullLimit(Settings::DownloadLimit);
        sendShare_ = FullLimit(Settings::UploadLimit);
    }
    shareGiven_ = false;
    context.receiveLimit = receiveShare_;
    context.sendLimit = sendShare_;
    ShowTransferStarting(localPath, hostName);
    StartOperation();
}

void CFtpWorkerDlg::ShowTransferStarting(const QString& localPath, const QString& hostName) {
    // Until the file's bytes are reported the bar shows the watchdog's seconds against
    // the time-out.
    progressBar_->setRange(
        0, SessionLimits::ReadTimeoutMinutes(store_, Settings::TimeoutInWorker) * 60);
    progressBar_->setValue(0);
    SetStatusText(tr("Transfering %1 x %2...").arg(localPath, hostName));
}

qint64 CFtpWorkerDlg::FullLimit(const SettingDef& limit) const {
    return SpeedLimits::ShareBytesPerSecond(SpeedLimits::ReadKilobytesPerSecond(store_, limit), 1);
}

void CFtpWorkerDlg::SetSpeedShare(qint64 receiveBytesPerSecond, qint64 sendBytesPerSecond) {
    shareGiven_ = true;
    receiveShare_ = receiveBytesPerSecond;
    sendShare_ = sendBytesPerSecond;
}

bool CFtpWorkerDlg::QueueTransferGiven(const QString& action, const QString& localPath,
                                       const QString& hostName, int queueRow,
                                       const QAbstractItemView* queueList) {
    return !action.isEmpty() && !localPath.isEmpty() && !hostName.isEmpty() && queueRow >= 0 &&
           queueList != nullptr;
}

void CFtpWorkerDlg::StartQueueTransfer(const QString& action, const QString& localPath,
                                       const QString& hostName, int queueRow,
                                       QAbstractItemView* queueList, const QString& partialFile,
                                       qint64 listedSize) {
    if (busy_ || !QueueTransferGiven(action, localPath, hostName, queueRow, queueList)) {
        return;
    }
    queueList_ = queueList;
    queueRowIndex_ = TreeItems::RowIndex(queueList, queueRow);
    worker_->Context().queueRow = queueRow;
    worker_->Context().partialPath = partialFile;
    worker_->Context().listedSize = listedSize;
    StartTransfer(action, localPath, hostName);
}

quint64 CFtpWorkerDlg::StageQueueTransfer(const QString& action, const QString& localPath,
                                          const QString& hostName, int queueRow,
                                          QAbstractItemView* queueList, const QString& partialFile,
                                          qint64 listedSize) {
    // The share given for this transfer is not left for a later start, taken or not.
    const bool shareGiven = std::exchange(shareGiven_, false);
    if (!busy_ || closing_ || staged_.size() >= size_t(kStagedAhead) || !queueRowIndex_.isValid() ||
        worker_->Context().operation != Ids::kOpFileTransfer ||
        !QueueTransferGiven(action, localPath, hostName, queueRow, queueList)) {
        return 0;
    }
    // A session that names another server or account since the running operation began
    // needs a new login, which only a start gives.
    if (store_.Read(Settings::LastServer) != startedServer_ ||
        store_.Read(Settings::LastUser) != startedUser_ ||
        SessionPassword::Read(store_) != startedPassword_) {
        return 0;
    }
    Staged staged;
    staged.target = ++targetSerial_;
    staged.queueList = queueList;
    staged.queueRowIndex = TreeItems::RowIndex(queueList, queueRow);
    staged.localPath = localPath;
    staged.hostName = hostName;
    staged_.push_back(staged);

    FtpWorker::StagedTransfer next;
    next.targetId = staged.target;
    next.action = action;
    next.localPath = localPath;
    next.hostName = hostName;
    next.queueRow = queueRow;
    next.partialPath = partialFile;
    next.listedSize = listedSize;
    next.receiveLimit = shareGiven ? receiveShare_ : FullLimit(Settings::DownloadLimit);
    next.sendLimit = shareGiven ? sendShare_ : FullLimit(Settings::UploadLimit);
    worker_->Stage(std::move(next));
    return staged.target;
}

int CFtpWorkerDlg::UnstageQueueTransfers() {
    if (staged_.empty()) {
        return 0;
    }
    const int taken = worker_->Unstage();
    staged_.resize(staged_.size() - std::min<size_t>(taken, staged_.size()));
    return taken;
}

void CFtpWorkerDlg::StartOpenHostFile(const QString& hostName, QWidget* textTarget, int queueRow) {
    if (busy_ || hostName.isEmpty() || textTarget == nullptr) {
        return;
    }
    FtpWorkerContext& context = worker_->Context();
    context.sourceName = hostName;
    textTarget_ = textTarget;
    context.queueRow = queueRow;
    context.operation = Ids::kOpOpenFile;
    SetStatusText(tr("Opening %1...").arg(hostName));
    StartOperation();
}

void CFtpWorkerDlg::StartRemoveHostFile(const QString& name, int queueRow,
                                        QAbstractItemView* queueList) {
    StartRemove(Ids::kOpRemoveHostFile, name, queueRow, queueList);
}

void CFtpWorkerDlg::StartRemoveHostDirectory(const QString& name, int queueRow,
                                             QAbstractItemView* queueList) {
    StartRemove(Ids::kOpRemoveHostDirectory, name, queueRow, queueList);
}

void CFtpWorkerDlg::StartRemove(int operation, const QString& name, int queueRow,
                                QAbstractItemView* queueList) {
    if (busy_) {
        return;
    }
    ResetContext();
    FtpWorkerContext& context = worker_->Context();
    context.operation = operation;
    context.hostName = name;
    context.queueRow = queueRow;
    queueList_ = queueList;
    queueRowIndex_ = TreeItems::RowIndex(queueList, queueRow);
    SetStatusText(tr("Removing %1...").arg(name));
    StartOperation();
}

void CFtpWorkerDlg::StartRenameHostFile(const QString& oldName, const QString& newName,
                                        int queueRow, QAbstractItemView* queueList) {
    if (busy_) {
        return;
    }
    ResetContext();
    FtpWorkerContext& context = worker_->Context();
    context.operation = Ids::kOpRenameHostFile;
    context.sourceName = oldName;
    context.hostName = newName;
    context.queueRow = queueRow;
    queueList_ = queueList;
    queueRowIndex_ = TreeItems::RowIndex(queueList, queueRow);
    SetStatusText(tr("Renaming %1 to %2...").arg(oldName, newName));
    StartOperation();
}

void CFtpWorkerDlg::StartNewHostDirectory(const QString& name) {
    StartNewHostDirectoryForRow(name, -1, nullptr);
}

void CFtpWorkerDlg::StartQueueNewHostDirectory(const QString& name, int queueRow,
                                               QAbstractItemView* queueList) {
    if (busy_ || name.isEmpty() || queueRow < 0 || queueList == nullptr) {
        return;
    }
    StartNewHostDirectoryForRow(name, queueRow, queueList);
}

// The row is in the context before the thread starts: set after, the thread could make
// the folder and end without a row to mark, leaving it "New Directory..." for ever.
void CFtpWorkerDlg::StartNewHostDirectoryForRow(const QString& name, int queueRow,
                                                QAbstractItemView* queueList) {
    if (busy_) {
        return;
    }
    ResetContext();
    FtpWorkerContext& context = worker_->Context();
    context.operation = Ids::kOpNewHostDirectory;
    context.hostName = name;
    context.queueRow = queueRow;
    if (queueList != nullptr) {
        queueList_ = queueList;
        queueRowIndex_ = TreeItems::RowIndex(queueList, queueRow);
    }
    SetStatusText(tr("Creating new host directory %1...").arg(name));
    StartOperation();
}

void CFtpWorkerDlg::StartListHostFolder(const QString& path, FolderListed done) {
    if (busy_ || path.isEmpty() || !done) {
        return;
    }
    ResetContext();
    FtpWorkerContext& context = worker_->Context();
    context.operation = Ids::kOpListHostFolder;
    context.hostName = path;
    context.queueRow = -1;
    folderListed_ = std::move(done);
    SetStatusText(tr("Searching for host files in %1...").arg(path));
    StartOperation();
}

// ------------------------------------------------------------------- operation frame

void CFtpWorkerDlg::StartOperation() {
    FtpWorkerContext& context = worker_->Context();
    if (context.operation != Ids::kOpConnectOnly) {
        context.quietLogin = false;
    }
    const QString server = store_.Read(Settings::LastServer);
    const QString userName = store_.Read(Settings::LastUser);
    const QString password = SessionPassword::Read(store_);
    // A session file may have named another server or account since this worker logged
    // in: its login must not serve the new session, so the thread logs in anew.
    if (context.connected && (context.server != server || context.userName != userName ||
                              context.password != password)) {
        context.connected = false;
    }
    if (!context.connected) {
        // The worker thread logs in before it runs the operation.
        context.server = server;
        context.userName = userName;
        context.password = password;
    }
    startedServer_ = server;
    startedUser_ = userName;
    startedPassword_ = password;
    const QString button = QString::fromLatin1(Settings::kWorkerButtonFormat).arg(workerIndex_);
    if (store_.ReadString(QString::fromLatin1(Settings::kSettingsSection), button,
                          QString::fromLatin1(Settings::kWorkerButtonDefault)) ==
        QLatin1String("ON")) {
        show();
        repaint();
    }
    iconFrame_ = 0;
    timeoutMinutes_ = SessionLimits::ReadTimeoutMinutes(store_, Settings::TimeoutInWorker);
    busy_ = true;
    iconTimer_.start(kIconPeriodMs);
    updateTimer_.start(kUpdatePeriodMs);
    currentTarget_ = ++targetSerial_;
    context.targetId = currentTarget_;
    worker_->Start();
}

void CFtpWorkerDlg::FinishOperation() {
    const FtpWorkerContext& context = worker_->Context();
    // Until the handler has returned the thread owns the context.
    if (context.inServerCall || (busy_ && context.operation != Ids::kOpFinished)) {
        return;
    }
    const bool wasBusy = busy_;
    hide();
    updateTimer_.stop();
    iconTimer_.stop();
    elapsedSeconds_ = 0;
    iconFrame_ = 0;
    timeoutMinutes_ = 0;
    busy_ = false;
    shareGiven_ = false;
    awaitsAnswer_ = false;
    ShowNoBytes();
    elapsedLine_->setText(QStringLiteral("..."));
    SetStatusText(std::exchange(statusKept_, QString()));
    animation_->setPixmap(frames_[0].pixmap(kFramePixels));
    ShowProtection();  // as it stays until the window is shown again
    // One that nobody took when the operation before ended is no one's.
    LocalTargetFile::RemoveLeftPartial(TakePartialFileLeft());
    partialLeft_ = std::exchange(worker_->Context().partialPath, QString());
    // The thread did not go on to the staged transfer (a failure, a cancel): its row is
    // the run's again.
    worker_->Unstage();
    staged_.clear();
    ResetContext();
    if (wasBusy) {
        emit OperationEnded(workerIndex_);
    }
}

void CFtpWorkerDlg::ShowNoBytes() {
    if (showsBytes_) {
        showsBytes_ = false;
        progressBar_->setTextVisible(false);
        progressBar_->setRange(0, 100);
        progressBar_->setValue(0);
    }
}

void CFtpWorkerDlg::GoOnToStaged(quint64 target, const QString& partialLeft) {
    // The ended transfer's marks came before this; what its download left goes to its row.
    LocalTargetFile::RemoveLeftPartial(TakePartialFileLeft());
    partialLeft_ = partialLeft;
    Staged next;
    if (!staged_.empty() && staged_.front().target == target) {
        next = std::move(staged_.front());
        staged_.pop_front();
    }
    currentTarget_ = target;
    queueList_ = next.queueList;
    queueRowIndex_ = next.queueRowIndex;
    awaitsAnswer_ = false;
    elapsedSeconds_ = 0;
    statusKept_.clear();
    ShowNoBytes();
    ShowTransferStarting(next.localPath, next.hostName);
    emit QueuedTransferChained(workerIndex_);
}

// Whether what this worker sends is protected, where its window names itself.
void CFtpWorkerDlg::ShowProtection() {
    const FtpWorkerContext& context = Context();
    QString title = QStringLiteral("Ostrel");
    if (context.connected) {
        title += QStringLiteral(" - ") + ProtectionName(context.server, context.protectedByTls);
        if (!context.protectedByTls) {
            title += tr(", not protected");
        }
    }
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

void CFtpWorkerDlg::ResetContext() {
    FtpWorkerContext& context = worker_->Context();
    context.sourceName.clear();
    context.localPath.clear();
    context.hostName.clear();
    context.action.clear();
    context.partialPath.clear();
    context.listedSize = -1;
    context.hostTree = false;
    context.hostItem = false;
    context.hostItemIsFolder = false;
    context.hostItemPath.clear();
    hostTree_ = nullptr;
    hostItem_ = QPersistentModelIndex();
    queueList_ = nullptr;
    queueRowIndex_ = QPersistentModelIndex();
    textTarget_ = nullptr;
    folderListed_ = nullptr;
    // While the window is being destroyed the leaving thread closes the connection
    // itself; this thread must not reach for it at the same time.
    if (!context.connected && !closing_) {
        context.server.clear();
        context.userName.clear();
        context.password.clear();
        CloseAll(context);
        context.inServerCall = false;
    }
}

void CFtpWorkerDlg::RequestCancel() {
    if (busy_) {
        worker_->Cancel();
    }
}

void CFtpWorkerDlg::OnCommand(int commandId) {
    switch (commandId) {
        case Ids::kWorkerCancel:
            // Cancel stops the server call; the operation then ends as a failure and
            // its completion finishes the window.
            RequestCancel();
            break;
        case Ids::kOpFileTransferComplete:
            FinishOperation();
            break;
        default:
            break;
    }
}

void CFtpWorkerDlg::OnTimer(int timerId) {
    if (timerId == Ids::kIconTimer) {
        OnIconTimer();
    } else if (timerId == Ids::kUpdateTimer) {
        OnUpdateTimer();
    }
}

void CFtpWorkerDlg::OnIconTimer() {
    iconFrame_ = iconFrame_ + 1 < WorkerAnimation::kFrameCount ? iconFrame_ + 1 : 0;
    animation_->setPixmap(frames_[iconFrame_].pixmap(kFramePixels));
}

void CFtpWorkerDlg::OnUpdateTimer() {
    if (awaitsAnswer_) {
        // The user's time with the question is not the transfer's.
        elapsedSeconds_ = 0;
        return;
    }
    ++elapsedSeconds_;
    ShowProtection();
    elapsedLine_->setText(tr("%1:%2 - Timeout at %3:00 (m)")
                              .arg(elapsedSeconds_ / 60)
                              .arg(elapsedSeconds_ % 60)
                              .arg(timeoutMinutes_));
    if (!showsBytes_) {
        progressBar_->setValue(elapsedSeconds_);
    }
    if (elapsedSeconds_ >= timeoutMinutes_ * 60) {
        updateTimer_.stop();
        const bool cancel = messenger_.AskYesNo(
            tr("Transfer time has reached the timeout limit of '%1' minutes.  The "
               "file remains currently in transit.\r\n\r\nCancel transfer now?")
                .arg(timeoutMinutes_));
        if (!busy_) {
            return;  // the operation ended while the question was open
        }
        if (cancel) {
            RequestCancel();
        } else {
            elapsedSeconds_ = 0;
            updateTimer_.start(kUpdatePeriodMs);
        }
    }
}

void CFtpWorkerDlg::BeginDestroy() {
    iconTimer_.stop();
    updateTimer_.stop();
    closing_ = true;
    if (worker_->HasThread()) {
        worker_->RequestStop();
    }
}

bool CFtpWorkerDlg::WaitStopped(std::chrono::milliseconds timeout) {
    return worker_->WaitStopped(timeout);
}

void CFtpWorkerDlg::DestroyWindow() {
    BeginDestroy();
    if (worker_->HasThread()) {
        // The thread may be waiting for the answer to a question, which this thread
        // has to show: keep events flowing until it has left.
        const bool canProcessEvents =
            QCoreApplication::instance() != nullptr && QThread::currentThread() == thread();
        while (!worker_->WaitStopped(std::chrono::milliseconds(20))) {
            if (canProcessEvents) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            }
        }
        worker_->Join();
    }
    // The thread's last mark is still queued to this window and dies with it: the row of
    // an operation cut short gets it now, or "Canceled" when the thread never gave one.
    if (busy_) {
        std::vector<std::pair<QPersistentModelIndex, Mark>> rows;
        rows.emplace_back(queueRowIndex_,
                          Mark{currentTarget_, QStringLiteral("Canceled"), QString()});
        for (const Staged& staged : staged_) {
            rows.emplace_back(staged.queueRowIndex, Mark{staged.target, QString(), QString()});
        }
        {
            std::lock_guard lock(lastMarkMutex_);
            for (auto& [index, known] : rows) {
                for (const Mark& mark : lastMarks_) {
                    if (mark.target != 0 && mark.target == known.target) {
                        known = mark;
                    }
                }
            }
        }
        // A staged transfer the thread went on to has its own mark; one it never began
        // stays as it was.
        for (const auto& [index, mark] : rows) {
            if (index.isValid() && !mark.status.isEmpty()) {
                SetQueueRowStatus(index, mark.status, mark.reason);
            }
        }
        queueRowIndex_ = QPersistentModelIndex();
    }
    staged_.clear();
    // The thread has left: nobody goes on from what its downloads kept.
    LocalTargetFile::RemoveLeftPartial(TakePartialFileLeft());
    LocalTargetFile::RemoveLeftPartial(std::exchange(worker_->Context().partialPath, {}));
    hide();
}

void CFtpWorkerDlg::SetQueueRowStatus(const QPersistentModelIndex& row, const QString& status,
                                      const QString& reason) {
    // Through the generic model, whatever view shows the queue.
    auto* model = const_cast<QAbstractItemModel*>(row.model());
    model->setData(row, status);
    // Why it failed, for the user who points at the row; a success drops an old reason.
    model->setData(row, reason, Qt::ToolTipRole);
}
