#include "gui/execution/QueueRunner.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "core/host/HostNames.h"
#include "core/localfiles/LocalTargetFile.h"
#include "core/progress/ProgressText.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "core/settings/SpeedLimits.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/editor/CFileEditorDlg.h"
#include "gui/editor/EditorPool.h"
#include "gui/opener/FileOpener.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "gui/worker/WorkerPool.h"

namespace {

const QString kPending = QStringLiteral("Pending");
const QString kSuccess = QStringLiteral("Success");
const QString kFailed = QStringLiteral("Failed");

// The last part of a host path: "pub/a/readme.txt" gives "readme.txt".
QString NamePart(QString hostName) {
    while (hostName.endsWith(QLatin1Char('/')) || hostName.endsWith(QLatin1Char('\\'))) {
        hostName.chop(1);
    }
    const qsizetype slash =
        std::max(hostName.lastIndexOf(QLatin1Char('/')), hostName.lastIndexOf(QLatin1Char('\\')));
    return hostName.mid(slash + 1);
}

}  // namespace

QueueRunner::QueueRunner(Parts parts, QObject* timerParent)
    : QObject(timerParent), parts_(std::move(parts)) {
    timer_.setParent(timerParent);
    timer_.setObjectName(QString::number(Ids::kXferTimer));
    timer_.setInterval(kPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &QueueRunner::Tick);
    if (parts_.queue != nullptr) {
        connect(parts_.queue, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    TakeBackBeforeRowsGo();
                    DropPartialFiles(first, last);
                });
        connect(parts_.queue, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            TakeBackBeforeRowsGo();
            DropPartialFiles(0, parts_.queue->ItemCount() - 1);
        });
        // A Transfer pressed while a folder walk still lists takes its rows as they come.
        connect(parts_.queue, &QAbstractItemModel::rowsInserted, this, &QueueRunner::RowsAdded);
    }
}

QueueRunner::~QueueRunner() {
    for (const QString& partial : std::as_const(partialFiles_)) {
        LocalTargetFile::RemoveLeftPartial(partial);
    }
}

void QueueRunner::DropPartialFiles(int first, int last) {
    if (partialFiles_.isEmpty()) {
        return;
    }
    for (int row = first; row <= last; ++row) {
        const QueueModel::RowId id = parts_.queue->IdOfRow(row);
        if (!runningRows_.contains(id)) {
            LocalTargetFile::RemoveLeftPartial(partialFiles_.take(id));
        }
    }
}

QString QueueRunner::OpenFolder() {
    if (openFolder_ == nullptr) {
        // Private: the copies are the user's files from the server.
        openFolder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                      QStringLiteral("/ostrel-open-XXXXXX"));
        if (!openFolder_->isValid() ||
            ::chmod(QFile::encodeName(openFolder_->path()).constData(), 0700) != 0) {
            openFolder_.reset();
            return {};
        }
    }
    return openFolder_->path();
}

// --------------------------------------------------------------------------- run control

void QueueRunner::Start() {
    if (!IsRunning() && running_.isEmpty()) {
        runAnswer_.reset();  // a new run asks afresh
    }
    cancelled_ = false;
    if (!meter_.Running()) {
        meter_.Begin(RunMeter::Clock::now());
    }
    ReadSpeedLimits();
    timer_.start();
    // A worker that ends something the run did not give it (the login of a Connect)
    // is free for the next row at once, not at the next tick.
    if (parts_.workers != nullptr) {
        for (int i = 0; i < parts_.workers->Count(); ++i) {
            if (CFtpWorkerDlg* worker = parts_.workers->Worker(i)) {
                connect(worker, &CFtpWorkerDlg::OperationEnded, this, &QueueRunner::OnWorkerEnded,
                        Qt::UniqueConnection);
            }
        }
    }
    // Later, not now: the host commands start the run before they add their rows.
    QueueDispatch();
}

void QueueRunner::QueueDispatch() {
    if (!dispatchQueued_) {
        dispatchQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                dispatchQueued_ = false;
                Dispatch(false);
            },
            Qt::QueuedConnection);
    }
}

void QueueRunner::Stop() {
    timer_.stop();
    deferredOpens_.clear();
    UnstageAll();
    // The last rows may still be moving: their totals stay in the status line until the
    // last of them ends.
    if (running_.isEmpty()) {
        EndTotals();
    }
    if (parts_.progressBar != nullptr) {
        parts_.progressBar->setRange(0, 100);
        parts_.progressBar->setValue(0);
    }
}

void QueueRunner::Tick() {
    if (dispatching_) {
        // The "Open" question is open inside a dispatch; this tick is not needed.
        return;
    }
    QueueModel& queue = *parts_.queue;
    const bool rowsComing = parts_.rowsComing && parts_.rowsComing();
    if (parts_.workers == nullptr || !parts_.workers->Exists() ||
        (queue.ItemCount() == 0 && !rowsComing)) {
        Stop();
        return;
    }
    // Once per tick, not once per row.
    if (parts_.refreshIndicators) {
        parts_.refreshIndicators();
    }
    ReadSpeedLimits();
    Dispatch(true);
    ShowTotals(false);
    // The bar repaints at once when its value moves: once a tick, not once a row.
    const int lastRow = queue.RowOf(lastStarted_);
    if (parts_.progressBar != nullptr && lastRow >= 0) {
        parts_.progressBar->setRange(0, queue.ItemCount());
        parts_.progressBar->setValue(lastRow);
    }
    if (queue.PendingCount() == 0 && !rowsComing) {
        Stop();
    }
}

void QueueRunner::RowsAdded() {
    if (IsRunning()) {
        QueueDispatch();
    }
}

void QueueRunner::CancelTransfer() {
    if (parts_.workers == nullptr || !parts_.workers->Exists()) {
        return;
    }
    cancelled_ = true;
    timer_.stop();
    deferredOpens_.clear();
    UnstageAll();
    CancelWaitingQuestions();
    EndTotals();
    QueueModel& queue = *parts_.queue;
    const int count = queue.ItemCount();
    for (int row = 0; row < count; ++row) {
        if (queue.ItemText(row, QueueModel::StatusColumn) != kSuccess) {
            queue.SetItemStatus(row, QStringLiteral("Canceled"));
        }
    }
    if (parts_.progressBar != nullptr) {
        parts_.progressBar->setRange(0, count);
        parts_.progressBar->setValue(count > 0 ? count - 1 : 0);
    }
    if (parts_.listHostFolder) {
        parts_.listHostFolder();
    }
}

// ------------------------------------------------------------------------------ dispatch

int QueueRunner::NextIdleWorker(int from) const {
    const WorkerPool& workers = *parts_.workers;
    for (int i = std::max(0, from); i < workers.Count(); ++i) {
        CFtpWorkerDlg* worker = workers.Worker(i);
        if (worker != nullptr && !worker->IsBusy()) {
            return i;
        }
    }
    return -1;
}

bool QueueRunner::TargetBusy(const QString& target) const {
    return !target.isEmpty() && runningTargets_.contains(target);
}

QString QueueRunner::FolderTarget(const QString& hostFolder) {
    return QStringLiteral("D:") + hostFolder +
           (hostFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"));
}

// A whole folder's rows come in walk order, each folder's "NewHostDir" before what goes
// into it, but several workers run side by side: what goes into a folder waits until the
// row making it (or a folder above it) has ended.
bool QueueRunner::FolderBeingMade(const QString& hostName) const {
    return InFolderOf(hostName, runningTargets_);
}

bool QueueRunner::InFolderOf(const QString& hostName, const QSet<QString>& folderTargets) {
    for (qsizetype slash = hostName.indexOf(QLatin1Char('/'));
         slash >= 0 && slash + 1 < hostName.size();
         slash = hostName.indexOf(QLatin1Char('/'), slash + 1)) {
        if (folderTargets.contains(QStringLiteral("D:") + hostName.left(slash + 1))) {
            return true;
        }
    }
    return false;
}

void QueueRunner::Dispatch(bool fromTimer) {
    if (dispatching_) {
        dispatchAgain_ = true;
        return;
    }
    if (!IsRunning() || parts_.workers == nullptr || !parts_.workers->Exists()) {
        return;
    }
    // Workers that went with a rebuilt pool never report their end.
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->worker.isNull()) {
            runningRows_.remove(it->row);
            runningTargets_.remove(it->target);
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    for (const int workerIndex : staged_.keys()) {
        const QList<Running>& rows = staged_[workerIndex];
        if (!rows.isEmpty() && rows.front().worker.isNull()) {
            DropStaged(workerIndex, int(rows.size()));
        }
    }
    dispatching_ = true;
    do {
        dispatchAgain_ = false;
        StartOnIdleWorkers(fromTimer);
        if (!IsRunning()) {
            break;
        }
        if (NextIdleWorker(0) < 0) {
            StageOnBusyWorkers();
        } else if (UnstageAll()) {
            // A worker has nothing to do while rows wait behind other workers' files.
            dispatchAgain_ = true;
        }
    } while (dispatchAgain_ && IsRunning());
    dispatching_ = false;
}

void QueueRunner::StartOnIdleWorkers(bool fromTimer) {
    QueueModel& queue = *parts_.queue;
    int workerIndex = NextIdleWorker(0);
    int from = 0;
    while (workerIndex >= 0 && IsRunning() && queue.PendingCount() > 0) {
        const std::vector<int> rows = queue.PendingRows(kPendingBatch, from);
        if (rows.empty()) {
            break;
        }
        from = rows.back() + 1;
        for (int row : rows) {
            if (!IsRunning()) {
                break;
            }
            // The question of an "Open" row may have let rows move meanwhile.
            const QueueModel::RowId id = queue.IdOfRow(row);
            CFtpWorkerDlg* worker = parts_.workers->Worker(workerIndex);
            if (worker == nullptr || worker->IsBusy()) {
                workerIndex = NextIdleWorker(0);
                if (workerIndex < 0) {
                    break;
                }
                worker = parts_.workers->Worker(workerIndex);
            }
            if (DispatchRow(row, worker, workerIndex, fromTimer)) {
                lastStarted_ = id;
                workerIndex = NextIdleWorker(0);
                if (workerIndex < 0) {
                    break;
                }
            }
        }
    }
}

bool QueueRunner::IsFileTransfer(const QString& action) {
    return action == QLatin1String("Send") || action == QLatin1String("Get");
}

QString QueueRunner::TransferTarget(const QueueItem& item) {
    return item.action == QLatin1String("Send") ? QStringLiteral("H:") + item.hostName
                                                : QStringLiteral("L:") + item.clientName;
}

bool QueueRunner::DispatchRow(int row, CFtpWorkerDlg* worker, int workerIndex, bool fromTimer) {
    QueueModel& queue = *parts_.queue;
    const QueueItem item = queue.Item(row);
    const QueueModel::RowId id = queue.IdOfRow(row);
    if (runningRows_.contains(id)) {
        return false;  // reset to "Pending" while its earlier run still goes on
    }
    const QString& action = item.action;
    Running running;
    running.row = id;
    running.action = action;
    if (action == QLatin1String("Send") || action == QLatin1String("Get")) {
        // A relative local name would be read or written wherever Ostrel was started.
        if (!item.clientName.startsWith(QLatin1Char('/'))) {
            Fail(row, tr("The local file name is not a full path"));
            return false;
        }
        if (item.hostName.isEmpty()) {
            Fail(row, tr("The host file name is empty"));
            return false;
        }
        running.target = TransferTarget(item);
        if (TargetBusy(running.target) ||
            (action == QLatin1String("Send") && FolderBeingMade(item.hostName))) {
            return false;
        }
        GiveSpeedShare(worker);
        worker->StartQueueTransfer(action, item.clientName, item.hostName, row, parts_.queueList,
                                   partialFiles_.value(id), queue.ListedSize(row));
        return Begin(row, worker, workerIndex, QStringLiteral("Transfer of Files..."), running);
    }
    if (action == QLatin1String("Delete")) {
        if (item.hostName.isEmpty()) {
            Fail(row, tr("The host file name is empty"));
            return false;
        }
        if (item.hostName.endsWith(QLatin1Char('/')) || item.hostName.endsWith(QLatin1Char('\\'))) {
            worker->StartRemoveHostDirectory(item.hostName, row, parts_.queueList);
            return Begin(row, worker, workerIndex, QStringLiteral("Remove Directory..."), running);
        }
        worker->StartRemoveHostFile(item.hostName, row, parts_.queueList);
        return Begin(row, worker, workerIndex, QStringLiteral("Remove File..."), running);
    }
    if (action == QLatin1String("Rename")) {
        if (item.clientName.isEmpty() || item.hostName.isEmpty()) {
            Fail(row, tr("The old or the new name is empty"));
            return false;
        }
        worker->StartRenameHostFile(item.clientName, item.hostName, row, parts_.queueList);
        return Begin(row, worker, workerIndex, QStringLiteral("Rename File..."), running);
    }
    if (action == QLatin1String("NewHostDir")) {
        if (item.hostName.isEmpty()) {
            Fail(row, tr("The host folder name is empty"));
            return false;
        }
        running.target = FolderTarget(item.hostName);
        if (TargetBusy(running.target) || FolderBeingMade(item.hostName)) {
            return false;
        }
        worker->StartQueueNewHostDirectory(item.hostName, row, parts_.queueList);
        return Begin(row, worker, workerIndex, QStringLiteral("New Directory..."), running);
    }
    if (action == QLatin1String("Open")) {
        return StartOpen(row, worker, workerIndex, fromTimer);
    }
    return false;  // an action Ostrel does not know stays "Pending"
}

bool QueueRunner::StartOpen(int row, CFtpWorkerDlg* worker, int workerIndex, bool fromTimer) {
    QueueModel& queue = *parts_.queue;
    const QueueModel::RowId id = queue.IdOfRow(row);
    // Asked again once a second, not whenever a worker ends.
    if (!fromTimer && deferredOpens_.contains(id)) {
        return false;
    }
    const QString hostName = queue.ItemText(row, QueueModel::HostNameColumn);
    if (hostName.isEmpty()) {
        Fail(row, tr("The host file name is empty"));
        return false;
    }
    QPointer<CFtpWorkerDlg> guarded(worker);
    const bool withDesktop =
        parts_.messenger->Show(
            tr("Open File (%1) with the Default Local Appliation?").arg(hostName),
            MessageButtons::YesNo, MessageIcon::Exclamation) == kResultYes;
    // The question had an event loop of its own: look at the row and the worker again.
    row = queue.RowOf(id);
    if (row < 0 || queue.ItemText(row, QueueModel::StatusColumn) != kPending || !IsRunning() ||
        guarded.isNull() || guarded->IsBusy() || parts_.workers->Worker(workerIndex) != guarded) {
        return false;
    }
    Running running;
    running.row = id;
    running.action = QStringLiteral("Open");
    if (withDesktop) {
        // The desktop opens a local file: the host file is fetched into a private folder
        // first, and that copy is opened once it has arrived.
        const QString folder = OpenFolder();
        const QString slot = folder + QLatin1Char('/') + QString::number(++openCount_);
        if (folder.isEmpty() || ::mkdir(QFile::encodeName(slot).constData(), 0700) != 0) {
            Fail(row, tr("No private folder for the copy"));
            return false;
        }
        QString localPath;
        QString why;
        if (!LocalPathForHostName(slot, NamePart(hostName), &localPath, &why)) {
            Fail(row, why);
            return false;
        }
        running.target = QStringLiteral("L:") + localPath;
        running.openCopy = localPath;
        GiveSpeedShare(guarded);
        guarded->StartQueueTransfer(QStringLiteral("Get"), localPath, hostName, row,
                                    parts_.queueList);
        return Begin(row, guarded, workerIndex, QStringLiteral("Open File..."), running);
    }
    CFileEditorDlg* editor = parts_.editors != nullptr ? parts_.editors->FirstFree() : nullptr;
    if (editor == nullptr) {
        deferredOpens_.insert(id);
        return false;
    }
    deferredOpens_.remove(id);
    editor->OpenHostFile(hostName, guarded, row);
    return Begin(row, guarded, workerIndex, QStringLiteral("Open File..."), running);
}

bool QueueRunner::Begin(int row, CFtpWorkerDlg* worker, int workerIndex, const QString& status,
                        Running running) {
    if (!worker->IsBusy()) {
        // The worker refused to start: the row must not show its running words for ever.
        Fail(row, tr("The operation could not be started"));
        return false;
    }
    parts_.queue->SetItemStatus(row, status);
    running.worker = worker;
    runningRows_.insert(running.row);
    if (!running.target.isEmpty()) {
        runningTargets_.insert(running.target);
    }
    running_.insert(workerIndex, running);
    connect(worker, &CFtpWorkerDlg::OperationEnded, this, &QueueRunner::OnWorkerEnded,
            Qt::UniqueConnection);
    connect(worker, &CFtpWorkerDlg::FileProgressed, this, &QueueRunner::OnFileProgressed,
            Qt::UniqueConnection);
    connect(worker, &CFtpWorkerDlg::TargetExists, this, &QueueRunner::OnTargetExists,
            Qt::UniqueConnection);
    meter_.RowStarted(workerIndex);
    return true;
}

void QueueRunner::Fail(int row, const QString& reason) {
    QueueModel& queue = *parts_.queue;
    queue.SetItemStatus(row, kFailed);
    queue.setData(queue.index(row, QueueModel::StatusColumn), reason, Qt::ToolTipRole);
}

void QueueRunner::OnWorkerEnded(int workerIndex) {
    // The worker did not go on to the rows it was given to run next: they wait again.
    DropStaged(workerIndex, int(staged_.value(workerIndex).size()));
    const auto it = running_.find(workerIndex);
    if (it == running_.end()) {
        if (IsRunning()) {
            QueueDispatch();
        }
        return;
    }
    const Running ended = *it;
    running_.erase(it);
    const QString status = SettleEndedRow(workerIndex, ended);
    // A worker that failed without a connection could not log in: every further row
    // would fail the same way, each with its own message.
    if (status == kFailed && !ended.worker.isNull() && !ended.worker->Context().connected &&
        IsRunning()) {
        Stop();
        return;
    }
    if (IsRunning()) {
        // Several workers ending together give one dispatch.
        QueueDispatch();
    }
}

QString QueueRunner::SettleEndedRow(int workerIndex, const Running& ended) {
    if (meter_.Running()) {
        meter_.RowEnded(workerIndex, RunMeter::Clock::now());
        if (!IsRunning() && running_.isEmpty()) {
            EndTotals();
        } else {
            ShowTotals(false);
        }
    }
    runningRows_.remove(ended.row);
    runningTargets_.remove(ended.target);

    QueueModel& queue = *parts_.queue;
    const int row = queue.RowOf(ended.row);
    // What the row's cut download left replaces what it had; a row that has gone keeps
    // nothing.
    const QString left = !ended.worker.isNull() ? ended.worker->TakePartialFileLeft() : QString();
    const QString before = partialFiles_.take(ended.row);
    if (before != left) {
        LocalTargetFile::RemoveLeftPartial(before);
    }
    if (!left.isEmpty() && row >= 0) {
        partialFiles_.insert(ended.row, left);
    } else {
        LocalTargetFile::RemoveLeftPartial(left);
    }
    const QString status = row >= 0 ? queue.ItemText(row, QueueModel::StatusColumn) : QString();
    if (!ended.openCopy.isEmpty() && status == kSuccess && !cancelled_) {
        ::chmod(QFile::encodeName(ended.openCopy).constData(), 0600);
        parts_.opener->OpenWithDefaultApplication(ended.openCopy);
    }
    return status;
}

// ------------------------------------------------------------------ targets that exist

void QueueRunner::OnTargetExists(int workerIndex, const ExistingTargetFound& found) {
    CFtpWorkerDlg* worker =
        parts_.workers != nullptr ? parts_.workers->Worker(workerIndex) : nullptr;
    if (worker == nullptr) {
        return;
    }
    if (cancelled_) {
        worker->AnswerExistingTarget(ExistingTargetChoice::Skip, true);
        return;
    }
    waitingQuestions_.append({worker, found});
    AskWaitingQuestions();
}

void QueueRunner::AskWaitingQuestions() {
    if (asking_) {
        return;  // the open question's turn comes back here
    }
    asking_ = true;
    while (!waitingQuestions_.isEmpty()) {
        const WaitingQuestion waiting = waitingQuestions_.takeFirst();
        if (waiting.worker.isNull() || !waiting.worker->AwaitsAnswer()) {
            continue;
        }
        if (runAnswer_.has_value()) {
            waiting.worker->AnswerExistingTarget(*runAnswer_);
            continue;
        }
        const ExistingTargetFound& found = waiting.found;
        const std::vector<ExistingTargetChoice> choices =
            ExistingTargetQuestion::Choices(found.source, found.target);
        QStringList buttons;
        for (const ExistingTargetChoice choice : choices) {
            buttons << ExistingTargetQuestion::ButtonText(choice);
        }
        const ChoiceAnswer answer = parts_.messenger->AskChoice(
            ExistingTargetQuestion::Text(found.download, found.targetPath, found.source,
                                         found.target),
            buttons, ExistingTargetQuestion::ApplyToAllText());
        // Closing the box without a choice leaves the target alone.
        const bool chosen = answer.button >= 0 && answer.button < int(choices.size());
        const ExistingTargetChoice choice =
            chosen ? choices[size_t(answer.button)] : ExistingTargetChoice::Skip;
        if (chosen && answer.checked && !cancelled_) {
            runAnswer_ = choice;
        }
        // The question had an event loop of its own: a Cancel Transfer meanwhile has
        // answered this worker already, and the worker may have gone.
        if (!waiting.worker.isNull()) {
            waiting.worker->AnswerExistingTarget(choice);
        }
    }
    asking_ = false;
}

void QueueRunner::CancelWaitingQuestions() {
    runAnswer_.reset();
    const QList<WaitingQuestion> waiting = std::exchange(waitingQuestions_, {});
    for (const WaitingQuestion& question : waiting) {
        if (!question.worker.isNull()) {
            question.worker->AnswerExistingTarget(ExistingTargetChoice::Skip, true);
        }
    }
    // The one whose question is open now.
    for (const Running& running : running_) {
        if (!running.worker.isNull()) {
            running.worker->AnswerExistingTarget(ExistingTargetChoice::Skip, true);
        }
    }
}

// ------------------------------------------------------------------ totals and limits

void QueueRunner::OnFileProgressed(int workerIndex, const FileProgress& progress) {
    if (!meter_.Running() || !running_.contains(workerIndex)) {
        return;
    }
    meter_.FileProgress(workerIndex, progress.done, progress.total, RunMeter::Clock::now());
    ShowTotals(false);
}

void QueueRunner::ShowTotals(bool now) {
    if (!meter_.Running() || parts_.statusLine == nullptr) {
        return;
    }
    if (!meter_.ReportDue(RunMeter::Clock::now()) && !now) {
        return;
    }
    meter_.SetWaitingRows(parts_.queue->PendingCount());
    parts_.statusLine->setText(ProgressText::Run(meter_.Totals()));
}

void QueueRunner::EndTotals() {
    meter_.End();
    if (parts_.statusLine != nullptr) {
        parts_.statusLine->setText(QStringLiteral("..."));
    }
}

void QueueRunner::ReadSpeedLimits() {
    if (parts_.store == nullptr) {
        return;
    }
    downloadLimit_ = SpeedLimits::ReadKilobytesPerSecond(*parts_.store, Settings::DownloadLimit);
    uploadLimit_ = SpeedLimits::ReadKilobytesPerSecond(*parts_.store, Settings::UploadLimit);
}

void QueueRunner::GiveSpeedShare(CFtpWorkerDlg* worker) {
    // The workers this run keeps busy: the running rows and the ones still waiting (this
    // one among them), as many as there are workers.
    const int busy = std::min(parts_.workers->Count(),
                              static_cast<int>(running_.size()) + parts_.queue->PendingCount());
    worker->SetSpeedShare(SpeedLimits::ShareBytesPerSecond(downloadLimit_, busy),
                          SpeedLimits::ShareBytesPerSecond(uploadLimit_, busy));
}
