#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "core/settings/Messenger.h"
#include "core/settings/SyncEvent.h"
#include "core/worker/FtpWorkerContext.h"
#include "core/worker/WorkerMonitor.h"

class HostConnection;
class SettingsStore;
class WorkerSink;
struct WorkerServices;

// Runs the handler of context.operation on the calling thread (nothing for a code that
// is no operation).
void RunHandler(FtpWorkerContext& context, WorkerServices& services);

// A worker's thread and the context it shares with it; the worker window wraps one.
//
// Threading contract:
// - The owner (the user-interface thread) fills the context only while the worker is
//   idle, then calls Start(). From then until the sink's OperationFinished() the
//   thread owns the context; the owner may only read the atomics (operation,
//   connected, inServerCall, cancelRequested) and call Cancel().
// - The thread logs the context in first when it is not connected (a dead server never
//   holds up the owner), runs the handler of the operation code only after a good
//   login, sets the finished code, and reports OperationFinished(). While it runs, the
//   connection's progress and conversation reach the sink through the worker's
//   monitor: ReportFileProgress at most four times a second, AppendLog in batches, and
//   whatever is left before OperationFinished().
// - Cancel() may be called from any thread: the handler stops at its next step and the
//   server call in progress, a login too, fails within a second; a server call that
//   begins after the cancel fails at once. The cancel holds until the next Start().
//   After a cancel the worker shows no message (the errors are the cancel's own) and a
//   question it would ask is answered No.
// - RequestStop() asks the thread to leave (cancelling what it runs); before it leaves
//   it closes the connection itself, so several workers stopped together close theirs
//   side by side. WaitStopped() tells when it has left; Join() then reclaims it. The
//   destructor does all three, but without running any event loop, so an owner whose
//   thread may be waiting on a question must wait with WaitStopped() while it processes
//   events.
// - Stage() hands over queued transfers to run after the queued transfer running now, in
//   order. When the running one ends logged in and not cancelled, the thread takes the
//   first staged one at once, reports TransferChained() instead of OperationFinished(),
//   and runs it without waiting for the owner: a run of many small files does not wait
//   for the user-interface thread between files. Otherwise the staged transfers stay
//   where they are until Unstage() takes them back. A stop never takes one.
class FtpWorker {
public:
    FtpWorker(SettingsStore& store, Messenger& messenger, WorkerSink& sink);
    ~FtpWorker();
    FtpWorker(const FtpWorker&) = delete;
    FtpWorker& operator=(const FtpWorker&) = delete;

    // A queued transfer for the thread to run after the one running now.
    struct StagedTransfer {
        quint64 targetId = 0;
        QString action;
        QString localPath;
        QString hostName;
        int queueRow = -1;
        QString partialPath;
        qint64 listedSize = -1;
        qint64 receiveLimit = 0;
        qint64 sendLimit = 0;
    };

    FtpWorkerContext& Context() { return context_; }
    const FtpWorkerContext& Context() const { return context_; }

    // Hands the operation in the context to the thread, beginning the thread on first
    // use. The context's cancel request is cleared.
    void Start();

    void Cancel();

    void Stage(StagedTransfer next);
    // Takes back the staged transfers the thread has not begun, the last ones staged;
    // returns how many.
    int Unstage();

    void RequestStop();
    bool WaitStopped(std::chrono::milliseconds timeout);
    void Join();
    bool HasThread() const { return thread_.joinable(); }

private:
    void ThreadProc();
    void RunOperation();
    bool ConnectContext();
    void PublishConnection(HostConnection* connection);
    // Moves the first staged transfer into the context when the operation that just
    // ended allows it; returns the partial file the ended one left.
    bool TakeStaged(QString* partialLeft);

    // The messenger the thread uses: silent once the operation is cancelled.
    class QuietAfterCancel : public Messenger {
    public:
        QuietAfterCancel(Messenger& messenger, const std::atomic<bool>& cancelled)
            : messenger_(messenger), cancelled_(cancelled) {}
        int Show(const QString& text, MessageButtons buttons, MessageIcon icon) override;

    protected:
        TrustAnswer ShowTrustQuestion(const QString& question) override;
        bool ShowSecretQuestion(const QString& prompt, QString* secret) override;

    private:
        Messenger& messenger_;
        const std::atomic<bool>& cancelled_;
    };

    SettingsStore& store_;
    Messenger& outerMessenger_;
    WorkerSink& sink_;
    // Before the context: its connection may still speak to the monitor as it closes.
    WorkerMonitor monitor_{sink_};
    FtpWorkerContext context_;
    QuietAfterCancel messenger_{outerMessenger_, context_.cancelRequested};

    SyncEvent startEvent_{SyncEvent::Mode::AutoReset, false};
    SyncEvent idleEvent_{SyncEvent::Mode::ManualReset, true};
    SyncEvent endedEvent_{SyncEvent::Mode::ManualReset, false};
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;

    // The connection a cancel reaches; only the worker thread changes it, and only
    // around the moments it replaces the context's connection.
    std::mutex cancelMutex_;
    HostConnection* cancelTarget_ = nullptr;

    std::mutex stagedMutex_;
    std::deque<StagedTransfer> staged_;
};
