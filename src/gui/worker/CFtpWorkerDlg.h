#pragma once

#include <QDialog>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/worker/WorkerSink.h"
#include "gui/worker/PostedCalls.h"

class FtpWorker;
class LoginGate;
class ListedSizes;
class Messenger;
class QAbstractItemView;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SettingsStore;
struct SettingDef;
struct FtpWorkerContext;

// A worker: a small progress window (template 1840) that owns one FTP connection and
// the thread that runs its server operations (FtpWorker).
//
// Threading contract: every member is called on the user-interface thread. A starter
// fills the context and hands the operation to the thread; the thread's results
// arrive here as queued calls (the WorkerSink side) and are applied only while their
// target still exists: the host tree item, queue row and text window named at the
// start are held as persistent model indexes and guarded pointers, never handed to
// the thread. The thread owns the context from the start until command 4007 arrives;
// FinishOperation resets it only then. Cancel (1110) and Yes to the time-out question
// cancel the running server call (a login too); the operation then ends as a failure
// and finishes as any other. DestroyWindow cancels what runs and ends the thread,
// processing events while it waits, so a question the thread is asking is still
// answered.
class CFtpWorkerDlg : public QDialog, private WorkerSink {
    Q_OBJECT
public:
    CFtpWorkerDlg(SettingsStore& store, Messenger& messenger, QWidget* parent = nullptr);
    ~CFtpWorkerDlg() override;

    void SetWorkerIndex(int index) { workerIndex_ = index; }
    // The gate the window's workers share for their logins; set before the first start.
    void SetLoginGate(LoginGate* gate);
    // The listed sizes the window's workers share; set before the first start.
    void SetListedSizes(ListedSizes* sizes);
    int WorkerIndex() const { return workerIndex_; }
    bool IsBusy() const;
    bool IsInServerCall() const;

    // The pictures, by image index, of the host items a search inserts; the shared
    // image list of the main window unless set.
    void SetImageList(std::vector<QIcon> images) { images_ = std::move(images); }

    // Where the worker's conversation goes, its lines numbered number (the user counts
    // workers from 1); without a sink the lines are dropped.
    using LogSink = std::function<void(const LogLines& lines)>;
    void SetLogSink(LogSink sink, int number) {
        logSink_ = std::move(sink);
        logNumber_ = number;
    }
    // The speeds, in bytes per second (0: none), the next transfer starter gives its file:
    // the queue run's share. A transfer started without one takes the whole limits of
    // the settings.
    void SetSpeedShare(qint64 receiveBytesPerSecond, qint64 sendBytesPerSecond);

    // Starters. Each writes its status line and starts the operation; none does
    // anything while the worker is busy.
    // quiet: a login ahead of need, whose failure shows no message.
    void StartConnect(bool quiet = false);
    void StartHostSearch(QTreeWidget* hostTree, QTreeWidgetItem* item);
    void StartTransfer(const QString& action, const QString& localPath, const QString& hostName);
    // partialFile: the temporary file an earlier run of the row left when its download
    // was cut, which this download goes on from when it is still there. listedSize: the
    // host file's size as the row's listing gave it (-1: unknown).
    void StartQueueTransfer(const QString& action, const QString& localPath,
                            const QString& hostName, int queueRow, QAbstractItemView* queueList,
                            const QString& partialFile = QString(), qint64 listedSize = -1);
    // The temporary file the queued download that just ended left behind (it failed),
    // for the row's next run; empty when none. For whoever hears OperationEnded: a file
    // nobody has taken by the end of the next operation, or by the window's end, is
    // removed.
    QString TakePartialFileLeft() { return std::exchange(partialLeft_, QString()); }
    // How many queued transfers may wait behind the running one (StageQueueTransfer).
    static constexpr int kStagedAhead = 3;
    // Hands over a queued transfer to run after the running queued transfer (and after
    // those handed over before it), so that the thread goes straight on to it. Returns
    // the target it will run under (see RunningTarget), or 0 when the worker cannot take
    // one now (idle, running something else, kStagedAhead waiting already, or the
    // session's login changed). Each staged transfer the thread goes on to emits
    // QueuedTransferChained once its predecessor has ended; those it does not take are
    // dropped by the end of the operation, before OperationEnded.
    quint64 StageQueueTransfer(const QString& action, const QString& localPath,
                               const QString& hostName, int queueRow, QAbstractItemView* queueList,
                               const QString& partialFile = QString(), qint64 listedSize = -1);
    // Takes back the staged transfers the thread has not begun, the last ones staged;
    // returns how many.
    int UnstageQueueTransfers();
    // The target of the operation running now; 0 while idle.
    quint64 RunningTarget() const { return busy_ ? currentTarget_ : 0; }
    // textTarget gets the previews through its "plainText" property (or "text"), and the
    // whole file through its "fileBytes" property when it has one, else as text.
    void StartOpenHostFile(const QString& hostName, QWidget* textTarget, int queueRow);
    void StartRemoveHostFile(const QString& name, int queueRow, QAbstractItemView* queueList);
    void StartRemoveHostDirectory(const QString& name, int queueRow, QAbstractItemView* queueList);
    void StartRenameHostFile(const QString& oldName, const QString& newName, int queueRow,
                             QAbstractItemView* queueList);
    void StartNewHostDirectory(const QString& name);
    // A "NewHostDir" row: the folder is made (or found there already) and the row marked.
    void StartQueueNewHostDirectory(const QString& name, int queueRow,
                                    QAbstractItemView* queueList);
    // Lists the host folder path (relative to the login folder) for a walk below it;
    // done gets the whole listing, or ok false and why, on this thread, unless another
    // operation has been started meanwhile.
    using FolderListed =
        std::function<void(bool ok, const HostListing& entries, const QString& reason)>;
    void StartListHostFolder(const QString& path, FolderListed done);

    // The window's timers (2320, 2350) and commands (1110 Cancel, 4007 finished) end
    // here; callers and tests may deliver them directly.
    void OnTimer(int timerId);
    void OnCommand(int commandId);

    // Returns only when no thread of this window can touch its context any more. The row
    // of an operation it cuts short ends with the thread's last mark, or "Canceled".
    void DestroyWindow();
    // DestroyWindow in steps, so that an owner can end many workers side by side:
    // BeginDestroy cancels what runs and asks the thread to leave (closing its connection
    // on its way out), WaitStopped tells whether it has, and DestroyWindow then finishes.
    void BeginDestroy();
    bool WaitStopped(std::chrono::milliseconds timeout);

    const FtpWorkerContext& Context() const;
    // The answer to the question TargetExists raised; canceled ends the wait without
    // one (the row ends "Canceled"). Ignored when no question is open.
    void AnswerExistingTarget(ExistingTargetChoice choice, bool canceled = false);
    bool AwaitsAnswer() const { return awaitsAnswer_; }
    // What the status box says, or will say once the window is shown.
    const QString& StatusText() const { return statusText_; }

signals:
    // The running queued transfer has ended and the worker went straight on to the one
    // staged (StageQueueTransfer); the worker stays busy.
    void QueuedTransferChained(int workerIndex);
    // The operation has finished and the worker is idle again; whoever waits for a
    // free worker (the queue run, the editor's upload) hears it here.
    void OperationEnded(int workerIndex);
    // The file of the running transfer has come this far (at most four times a second).
    void FileProgressed(int workerIndex, const FileProgress& progress);
    // The target of the running queue transfer exists and the setting says "Ask": the
    // receiver asks and calls AnswerExistingTarget. Without a receiver the file is
    // written over, as outside a run.
    void TargetExists(int workerIndex, const ExistingTargetFound& found);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void SetStatusText(const QString& text);
    void StartRemove(int operation, const QString& name, int queueRow,
                     QAbstractItemView* queueList);
    void StartOperation();
    void FinishOperation();
    void StartNewHostDirectoryForRow(const QString& name, int queueRow,
                                     QAbstractItemView* queueList);
    void ResetContext();
    void RequestCancel();
    void OnIconTimer();
    void OnUpdateTimer();
    void ShowProtection();
    QTreeWidgetItem* HostTargetItem(quint64 target);

    // WorkerSink: called on the worker thread, carried over as queued calls.
    void SetProgressRange(int minimum, int maximum) override;
    void SetProgressPosition(int position) override;
    void ReportFileProgress(quint64 target, const FileProgress& progress) override;
    void AppendLog(const LogLines& lines) override;
    void ShowFileProgress(const FileProgress& progress);
    void ClearHostItem(quint64 target) override;
    void AppendHostItems(quint64 target, const QList<HostTreeEntry>& entries) override;
    void ExpandHostItem(quint64 target) override;
    void ShowStatus(quint64 target, const QString& text) override;
    void HostFolderListed(quint64 target, const HostListing& entries, bool ok,
                          const QString& reason) override;
    void MarkQueueRow(quint64 target, int queueRow, bool success, const QString& reason) override;
    void MarkQueueRowAs(quint64 target, int queueRow, const QString& status,
                        const QString& tip) override;
    bool AskExistingTarget(quint64 target, const ExistingTargetFound& found) override;
    void SetTargetText(quint64 target, const QString& text) override;
    void SetTargetFile(quint64 target, const QByteArray& bytes) override;
    void OperationFinished(quint64 target) override;
    void TransferChained(quint64 finished, quint64 next, const QString& partialLeft) override;
    void GoOnToStaged(quint64 target, const QString& partialLeft);
    // The bar shows the seconds again, not a file's bytes.
    void ShowNoBytes();
    // A speed limit of the settings whole, in bytes per second (0: none).
    qint64 FullLimit(const SettingDef& limit) const;
    // The window's progress, time and words for a transfer starting.
    void ShowTransferStarting(const QString& localPath, const QString& hostName);
    // Runs call on this window's thread, in the order posted.
    void Post(std::function<void()> call);
    void SetQueueRowStatus(const QPersistentModelIndex& row, const QString& status,
                           const QString& reason);
    // Whether a queued transfer's starter was given all it needs.
    static bool QueueTransferGiven(const QString& action, const QString& localPath,
                                   const QString& hostName, int queueRow,
                                   const QAbstractItemView* queueList);

    SettingsStore& store_;
    Messenger& messenger_;
    std::unique_ptr<FtpWorker> worker_;
    int workerIndex_ = 0;
    bool busy_ = false;
    int iconFrame_ = 0;
    int elapsedSeconds_ = 0;
    int timeoutMinutes_ = 2;
    // Once a transfer reports its bytes, the bar shows them instead of the seconds.
    bool showsBytes_ = false;
    bool shareGiven_ = false;
    bool awaitsAnswer_ = false;
    qint64 receiveShare_ = 0;
    qint64 sendShare_ = 0;
    LogSink logSink_;
    int logNumber_ = 0;
    bool placed_ = false;
    // What the operation's end leaves in the status line (why it failed), until the next.
    QString statusKept_;
    // What the last queued download left for its row's next run (TakePartialFileLeft).
    QString partialLeft_;
    // The login the running operation was given; a staged transfer must use the same.
    QString startedServer_;
    QString startedUser_;
    QString startedPassword_;
    // The queued transfers handed over to run next, in order, named by their targets.
    struct Staged {
        quint64 target = 0;
        QPointer<QAbstractItemView> queueList;
        QPersistentModelIndex queueRowIndex;
        QString localPath;
        QString hostName;
    };
    std::deque<Staged> staged_;

    std::vector<QIcon> frames_;
    std::vector<QIcon> images_;
    QPushButton* cancelButton_ = nullptr;
    QPlainTextEdit* statusLine_ = nullptr;
    QString statusText_;  // statusLine_ shows it while the window is visible
    QLabel* animation_ = nullptr;
    QLabel* elapsedLine_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QTimer iconTimer_;
    QTimer updateTimer_;

    // Targets of the running operation, named to the thread by targetId.
    quint64 targetSerial_ = 0;
    quint64 currentTarget_ = 0;
    QPointer<QTreeWidget> hostTree_;
    QPersistentModelIndex hostItem_;
    QPointer<QAbstractItemView> queueList_;
    QPersistentModelIndex queueRowIndex_;
    QPointer<QWidget> textTarget_;
    FolderListed folderListed_;

    // Set once the window is being destroyed; read by the thread.
    std::atomic<bool> closing_{false};
    // The last queue marks the thread gave (the running operation's and, when it went on
    // to staged transfers, theirs), for DestroyWindow to apply itself.
    struct Mark {
        quint64 target = 0;
        QString status;
        QString reason;
    };
    std::mutex lastMarkMutex_;
    Mark lastMarks_[kStagedAhead + 1];
    // What the thread posted and this window has not run yet.
    PostedCalls posted_;
};
