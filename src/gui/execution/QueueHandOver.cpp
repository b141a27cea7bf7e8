#include "gui/execution/QueueRunner.h"

#include "gui/worker/CFtpWorkerDlg.h"
#include "gui/worker/WorkerPool.h"

// Handing a busy worker the files it goes on to by itself, and taking back those it has
// not begun.

// Each worker running a queued file gets the next files to go on to, so that it never
// waits for this thread between files. The rows are taken in the queue's order. A
// "NewHostDir" row is left for an idle worker, and what goes into its folder waits for it;
// any other row that is no file transfer ends the handing out, so that nothing overtakes
// it.
void QueueRunner::StageOnBusyWorkers() {
    const WorkerPool& workers = *parts_.workers;
    QueueModel& queue = *parts_.queue;
    int from = 0;
    QSet<QString> foldersToMake;
    for (int workerIndex = 0; workerIndex < workers.Count(); ++workerIndex) {
        CFtpWorkerDlg* worker = workers.Worker(workerIndex);
        const auto run = running_.constFind(workerIndex);
        if (worker == nullptr || run == running_.cend() || !run->openCopy.isEmpty() ||
            !IsFileTransfer(run->action)) {
            continue;
        }
        while (staged_.value(workerIndex).size() < CFtpWorkerDlg::kStagedAhead) {
            const int row = NextRowToStage(&from, &foldersToMake);
            if (row < 0) {
                return;
            }
            const QueueItem item = queue.Item(row);
            Running next;
            next.row = queue.IdOfRow(row);
            next.action = item.action;
            next.target = TransferTarget(item);
            GiveSpeedShare(worker);
            next.stagedTarget = worker->StageQueueTransfer(
                item.action, item.clientName, item.hostName, row, parts_.queueList,
                partialFiles_.value(next.row), queue.ListedSize(row));
            if (next.stagedTarget == 0) {
                break;  // the row stays for the next worker
            }
            from = row + 1;
            next.worker = worker;
            runningRows_.insert(next.row);
            runningTargets_.insert(next.target);
            staged_[workerIndex].append(next);
            connect(worker, &CFtpWorkerDlg::QueuedTransferChained, this,
                    &QueueRunner::OnTransferChained, Qt::UniqueConnection);
        }
    }
}

int QueueRunner::NextRowToStage(int* from, QSet<QString>* foldersToMake) const {
    const QueueModel& queue = *parts_.queue;
    // It runs whenever a worker goes on to its next file: it looks a little way ahead,
    // never through the whole queue.
    for (int looked = 0; looked < kPendingBatch;) {
        const std::vector<int> rows = queue.PendingRows(kPendingBatch, *from);
        if (rows.empty()) {
            return -1;
        }
        for (int row : rows) {
            *from = row;
            ++looked;
            if (runningRows_.contains(queue.IdOfRow(row))) {
                continue;
            }
            const QueueItem item = queue.Item(row);
            if (item.action == QLatin1String("NewHostDir") && !item.hostName.isEmpty()) {
                foldersToMake->insert(FolderTarget(item.hostName));
                continue;
            }
            // Any other row that is no file transfer, or one that is to fail, waits for an
            // idle worker, and so does everything after it.
            if (!IsFileTransfer(item.action) || !item.clientName.startsWith(QLatin1Char('/')) ||
                item.hostName.isEmpty()) {
                return -1;
            }
            const bool send = item.action == QLatin1String("Send");
            if (!TargetBusy(TransferTarget(item)) &&
                !(send &&
                  (FolderBeingMade(item.hostName) || InFolderOf(item.hostName, *foldersToMake)))) {
                return row;
            }
        }
        *from = rows.back() + 1;
    }
    return -1;
}

bool QueueRunner::UnstageAll() {
    bool any = false;
    for (const int workerIndex : staged_.keys()) {
        const QList<Running>& rows = staged_[workerIndex];
        // The rows the thread has begun already are promoted when the worker says so.
        const int taken = rows.front().worker.isNull()
                              ? int(rows.size())
                              : rows.front().worker->UnstageQueueTransfers();
        any = any || taken > 0;
        DropStaged(workerIndex, taken);
    }
    return any;
}

void QueueRunner::DropStaged(int workerIndex, int count) {
    const auto it = staged_.find(workerIndex);
    if (it == staged_.end()) {
        return;
    }
    for (; count > 0 && !it->isEmpty(); --count) {
        const Running dropped = it->takeLast();
        runningRows_.remove(dropped.row);
        runningTargets_.remove(dropped.target);
    }
    if (it->isEmpty()) {
        staged_.erase(it);
    }
}

void QueueRunner::TakeBackBeforeRowsGo() {
    // A row handed to a worker ahead of time must not run once it has left the queue:
    // what the workers have not begun comes back, and the rows left are handed out again.
    if (!staged_.isEmpty() && UnstageAll() && IsRunning()) {
        QueueDispatch();
    }
}

void QueueRunner::OnTransferChained(int workerIndex) {
    const auto it = running_.find(workerIndex);
    if (it != running_.end()) {
        const Running ended = *it;
        running_.erase(it);
        SettleEndedRow(workerIndex, ended);
    }
    const auto next = staged_.find(workerIndex);
    if (next != staged_.end()) {
        const Running started = next->takeFirst();
        if (next->isEmpty()) {
            staged_.erase(next);
        }
        CFtpWorkerDlg* worker = started.worker;
        const int row = parts_.queue->RowOf(started.row);
        if (worker != nullptr && worker->RunningTarget() == started.stagedTarget) {
            // Cancel Transfer has marked a row it could not take back already.
            if (row >= 0 && !cancelled_) {
                parts_.queue->SetItemStatus(row, QStringLiteral("Transfer of Files..."));
                lastStarted_ = started.row;
            }
            running_.insert(workerIndex, started);
            meter_.RowStarted(workerIndex);
        } else {
            runningRows_.remove(started.row);
            runningTargets_.remove(started.target);
        }
    }
    if (IsRunning() && !dispatching_) {
        // No worker became free: the one that went on gets its next row now, not a pass
        // later, so that it has it before its file is done.
        StageOnBusyWorkers();
    }
}
