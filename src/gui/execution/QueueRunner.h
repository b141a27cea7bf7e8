#pragma once

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "core/progress/RunMeter.h"
#include "core/queue/ExistingTarget.h"
#include "core/queue/QueueModel.h"
#include "core/worker/WorkerSink.h"

class CFtpWorkerDlg;
class EditorPool;
class FileOpener;
class Messenger;
class QAbstractItemView;
class QLabel;
class QProgressBar;
class SettingsStore;
struct FileProgress;
class WorkerPool;

// Runs the "Pending" rows of the queue on the worker pool: Transfer starts a run, the
// transfer timer (2360, once a second) keeps it going and ends it when no row is
// pending, and a worker that finishes hands out the next rows at once, so a run of many
// small files is not held to one row per worker per second.
//
// Each row goes to the first idle worker by its action: "Send"/"Get" copy a file,
// "Delete" removes a host file or folder, "Rename" renames one, "NewHostDir" creates a
// folder, "Open" asks whether to open the host file with the desktop's application
// (then the file is fetched into a private folder and that copy is opened) or in a
// free text editor. The workers mark their rows "Success" or "Failed".
//
// A row waits while an earlier run of it is still going, and a "Send" or "Get" waits
// while another running row writes the same file; a "Send" or "NewHostDir" waits while
// a running "NewHostDir" makes the host folder it lies in. A row whose start the worker refuses
// is "Failed" at once. A failed login stops the run, so the user sees one failure and
// not one per row. User-interface thread only; a dispatch never runs inside another
// (the "Open" question has an event loop of its own).
//
// A transfer whose target exists, with the setting at "Ask", waits while the run asks the
// user, one question at a time, through the messenger; an answer given with "Apply to
// every file in this run" answers the rest of the run's questions without asking. Cancel
// Transfer ends every wait, and those rows end "Canceled".
//
// A "Get" row that ends "Failed" keeps the temporary file its cut download left, in
// memory only (the session file does not carry it): the row's next run, a Resume or a
// plain re-run, goes on from it. The file is removed when its row is removed, the queue
// cleared, or the runner ends with the program.
//
// While a run goes on the status line shows its totals (files done of queued, bytes,
// speed, time left), redrawn at most four times a second. The run's speed limits are
// split evenly among the workers it keeps busy; each file takes its share as it starts.
class QueueRunner : public QObject {
    Q_OBJECT
public:
    // The transfer timer's period (2360, "XFer Timer").
    static constexpr int kPeriodMs = 1000;

    struct Parts {
        QueueModel* queue = nullptr;
        QAbstractItemView* queueList = nullptr;  // the view the workers mark rows through
        const WorkerPool* workers = nullptr;
        EditorPool* editors = nullptr;
        FileOpener* opener = nullptr;
        Messenger* messenger = nullptr;
        // The speed limits of the run (read at its start and once a second).
        const SettingsStore* store = nullptr;
        QLabel* statusLine = nullptr;
        QProgressBar* progressBar = nullptr;
        // The main window's once-a-second refresh of the worker indicators.
        std::function<void()> refreshIndicators;
        // Cancel Transfer ends with a listing of the current host folder.
        std::function<void()> listHostFolder;
        // Whether a folder walk is still adding rows: a run does not end while one is,
        // even when nothing is pending for a moment.
        std::function<bool()> rowsComing;
    };

    // timerParent owns the transfer timer (found by its id, "2360").
    QueueRunner(Parts parts, QObject* timerParent);
    ~QueueRunner() override;

    // Transfer (1420, 32777, 32778, and the host commands that queue rows): starts the
    // timer, or restarts its period, and hands out rows now.
    void Start();
    // Cancel Transfer (1421): no further row starts; every row not "Success" becomes
    // "Canceled"; operations already running go on and still mark their rows.
    void CancelTransfer();
    // One tick of the transfer timer.
    void Tick();

    bool IsRunning() const { return timer_.isActive(); }
    void SetOpener(FileOpener* opener) { parts_.opener = opener; }
    QTimer& Timer() { return timer_; }
    // Where host files opened with the desktop's application are fetched to (a private
    // folder, created on first use, removed with the runner).
    QString OpenFolder();

private:
    // Rows were added: a running run hands them out now rather than at its next tick.
    void RowsAdded();
    // Pending rows looked at per lookup; a dispatch asks again for the rows after them.
    static constexpr int kPendingBatch = 64;

    struct Running {
        QueueModel::RowId row = QueueModel::kNoRow;
        QString action;
        QString target;    // the file a "Send"/"Get" writes, as "H:" or "L:" and its path
        QString openCopy;  // an "Open" row's fetched copy, opened when the row succeeds
        QPointer<CFtpWorkerDlg> worker;
        // A row handed to a busy worker to run next: the target it runs under there.
        quint64 stagedTarget = 0;
    };

    void Dispatch(bool fromTimer);
    // One dispatch in a later pass of the event loop, however often it is asked for.
    void QueueDispatch();
    // Hands row to worker; false when the row was left for later (no worker used).
    bool DispatchRow(int row, CFtpWorkerDlg* worker, int workerIndex, bool fromTimer);
    void StartOnIdleWorkers(bool fromTimer);
    void StageOnBusyWorkers();
    // The next pending row a busy worker may go on to (from on), or -1; foldersToMake
    // gathers the folders of the "NewHostDir" rows passed over, which nothing going into
    // them may overtake.
    int NextRowToStage(int* from, QSet<QString>* foldersToMake) const;
    // Takes back the rows handed to busy workers that have not begun them; false when
    // there were none.
    bool UnstageAll();
    // The run no longer counts the last count rows staged on workerIndex.
    void DropStaged(int workerIndex, int count);
    static bool IsFileTransfer(const QString& action);
    // The file a "Send" or "Get" writes, as "H:" or "L:" and its path.
    static QString TransferTarget(const QueueItem& item);
    bool StartOpen(int row, CFtpWorkerDlg* worker, int workerIndex, bool fromTimer);
    void Fail(int row, const QString& reason);
    bool Begin(int row, CFtpWorkerDlg* worker, int workerIndex, const QString& status,
               Running running);
    bool TargetBusy(const QString& target) const;
    static QString FolderTarget(const QString& hostFolder);
    bool FolderBeingMade(const QString& hostName) const;
    // Whether hostName lies in one of the folders named as FolderTarget gives them.
    static bool InFolderOf(const QString& hostName, const QSet<QString>& folderTargets);
    int NextIdleWorker(int from) const;
    void OnWorkerEnded(int workerIndex);
    void OnTransferChained(int workerIndex);
    // What the end of a row's run settles (totals, the files it keeps or opens); returns
    // the row's status.
    QString SettleEndedRow(int workerIndex, const Running& ended);
    void OnFileProgressed(int workerIndex, const FileProgress& progress);
    void OnTargetExists(int workerIndex, const ExistingTargetFound& found);
    // Puts the waiting questions to the user, one after the other.
    void AskWaitingQuestions();
    void CancelWaitingQuestions();
    // The run's totals into the status line, when a redraw is due (or at once).
    void ShowTotals(bool now);
    // The run is over: the status line shows "..." again.
    void EndTotals();
    void ReadSpeedLimits();
    void GiveSpeedShare(CFtpWorkerDlg* worker);
    void Stop();
    // Removes the partial files of the rows from first to last that leave the queue; a
    // running row's is settled when its worker ends.
    void DropPartialFiles(int first, int last);
    // Rows are about to leave the queue: what is handed ahead comes back first.
    void TakeBackBeforeRowsGo();

    Parts parts_;
    QTimer timer_;
    std::unique_ptr<QTemporaryDir> openFolder_;
    int openCount_ = 0;
    QHash<int, Running> running_;  // by worker index
    // The rows each busy worker goes on to when its file is done, in order, by worker
    // index; they count as running (runningRows_, runningTargets_) but stay "Pending".
    QHash<int, QList<Running>> staged_;
    QSet<QueueModel::RowId> runningRows_;
    QueueModel::RowId lastStarted_ = QueueModel::kNoRow;  // what the progress bar shows
    QSet<QString> runningTargets_;
    // The temporary file a cut download of each failed "Get" row left, by row.
    QHash<QueueModel::RowId, QString> partialFiles_;
    // "Open" rows answered No while every editor was in use: asked again at the next
    // tick of the timer, not at every worker's end.
    QSet<QueueModel::RowId> deferredOpens_;
    bool dispatching_ = false;
    bool dispatchAgain_ = false;
    bool dispatchQueued_ = false;
    bool cancelled_ = false;
    struct WaitingQuestion {
        QPointer<CFtpWorkerDlg> worker;
        ExistingTargetFound found;
    };
    QList<WaitingQuestion> waitingQuestions_;
    bool asking_ = false;
    // The answer given for every file of this run.
    std::optional<ExistingTargetChoice> runAnswer_;
    RunMeter meter_;
    int downloadLimit_ = 0;  // kB/s, 0: none
    int uploadLimit_ = 0;
};
