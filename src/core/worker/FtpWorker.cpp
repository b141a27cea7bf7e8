#include "core/worker/FtpWorker.h"

#include <QCoreApplication>

#include <utility>

#include "core/settings/Ids.h"
#include "core/worker/WorkerHandlers.h"
#include "core/worker/WorkerSink.h"

namespace {

// Operations that report into a queue row.
bool MarksQueueRow(int operation) {
    return operation == Ids::kOpFileTransfer || operation == Ids::kOpRemoveHostFile ||
           operation == Ids::kOpRemoveHostDirectory || operation == Ids::kOpRenameHostFile ||
           operation == Ids::kOpNewHostDirectory;
}

}  // namespace

void RunHandler(FtpWorkerContext& context, WorkerServices& services) {
    switch (context.operation.load()) {
        case Ids::kOpFileTransfer:
            TransferFile(context, services);
            break;
        case Ids::kOpOpenFile:
            ReadHostFile(context, services);
            break;
        case Ids::kOpTreeHost:
            SearchHost(context, services);
            break;
        case Ids::kOpRemoveHostFile:
            RemoveHostFile(context, services);
            break;
        case Ids::kOpRemoveHostDirectory:
            RemoveHostDirectory(context, services);
            break;
        case Ids::kOpRenameHostFile:
            RenameHostFile(context, services);
            break;
        case Ids::kOpNewHostDirectory:
            CreateHostDirectory(context, services);
            break;
        case Ids::kOpConnectOnly:
            services.connect();
            break;
        case Ids::kOpListHostFolder:
            ListHostFolder(context, services);
            break;
        default:
            break;
    }
}

FtpWorker::FtpWorker(SettingsStore& store, Messenger& messenger, WorkerSink& sink)
    : store_(store), outerMessenger_(messenger), sink_(sink) {
    context_.startEvent = &startEvent_;
    context_.idleEvent = &idleEvent_;
    context_.endedEvent = &endedEvent_;
    context_.monitor = &monitor_;
}

FtpWorker::~FtpWorker() {
    if (thread_.joinable()) {
        RequestStop();
        Join();
    }
}

void FtpWorker::Start() {
    // A cancel that was meant for the previous operation must not stop this one. The
    // thread is idle, so the connection may be touched here.
    context_.cancelRequested = false;
    if (context_.connection != nullptr) {
        context_.connection->ClearCancel();
    }
    if (thread_.joinable() && endedEvent_.IsSet()) {
        // The thread left on a code that is no operation; begin a new one.
        Join();
    }
    if (!thread_.joinable()) {
        stopRequested_ = false;
        endedEvent_.Reset();
        thread_ = std::thread(&FtpWorker::ThreadProc, this);
    }
    idleEvent_.Set();
    startEvent_.Set();
}

void FtpWorker::Cancel() {
    context_.cancelRequested = true;
    CancelLogin(context_);
    std::lock_guard lock(cancelMutex_);
    if (cancelTarget_ != nullptr) {
        cancelTarget_->Cancel();
    }
}

void FtpWorker::Stage(StagedTransfer next) {
    std::lock_guard lock(stagedMutex_);
    staged_.push_back(std::move(next));
}

int FtpWorker::Unstage() {
    std::lock_guard lock(stagedMutex_);
    return static_cast<int>(std::exchange(staged_, {}).size());
}

bool FtpWorker::TakeStaged(QString* partialLeft) {
    std::lock_guard lock(stagedMutex_);
    // Only a queued transfer that ended with its login still good goes on to the next: a
    // failed login or a cancel is for the owner to see.
    if (staged_.empty() || stopRequested_ || context_.cancelRequested || !context_.connected ||
        context_.operation != Ids::kOpFileTransfer || context_.queueRow < 0) {
        return false;
    }
    StagedTransfer next = std::move(staged_.front());
    staged_.pop_front();
    *partialLeft = std::exchange(context_.partialPath, next.partialPath);
    context_.targetId = next.targetId;
    context_.action = next.action;
    context_.localPath = next.localPath;
    context_.hostName = next.hostName;
    context_.queueRow = next.queueRow;
    context_.listedSize = next.listedSize;
    context_.receiveLimit = next.receiveLimit;
    context_.sendLimit = next.sendLimit;
    return true;
}

void FtpWorker::RequestStop() {
    stopRequested_ = true;
    Cancel();
    startEvent_.Set();
}

bool FtpWorker::WaitStopped(std::chrono::milliseconds timeout) {
    return !thread_.joinable() || endedEvent_.WaitFor(timeout);
}

void FtpWorker::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FtpWorker::ThreadProc() {
    for (;;) {
        startEvent_.Wait();
        if (stopRequested_) {
            break;
        }
        idleEvent_.Reset();
        if (!IsOperationCode(context_.operation)) {
            idleEvent_.Set();
            break;
        }
        quint64 target = context_.targetId;
        monitor_.Begin(target);
        RunOperation();
        monitor_.End();
        for (QString partialLeft; TakeStaged(&partialLeft);) {
            const quint64 next = context_.targetId;
            sink_.TransferChained(target, next, partialLeft);
            target = next;
            monitor_.Begin(target);
            RunOperation();
            monitor_.End();
        }
        context_.operation = Ids::kOpFinished;
        idleEvent_.Set();
        sink_.OperationFinished(target);
    }
    if (stopRequested_) {
        // The window is going away: say goodbye to the server here, not on the
        // user-interface thread, where a server slow to answer QUIT would freeze the
        // window, one worker after the other.
        PublishConnection(nullptr);
        CloseAll(context_);
    }
    endedEvent_.Set();
}

void FtpWorker::RunOperation() {
    const int operation = context_.operation;
    // The login belongs here, not on the user-interface thread. "Connect Only" is a
    // login itself and needs none before it.
    if (operation != Ids::kOpConnectOnly && !context_.connected) {
        if (context_.cancelRequested || !ConnectContext()) {
            // The operation does not run; its row must not stay in its running state.
            if (MarksQueueRow(operation)) {
                MarkQueueRow(context_, sink_, false,
                             context_.cancelRequested
                                 ? QCoreApplication::translate("FtpWorker", "Canceled")
                                 : QCoreApplication::translate("FtpWorker", "The login failed"));
            }
            return;
        }
    }
    WorkerServices services{store_, messenger_, sink_, [this] { return ConnectContext(); }};
    PublishConnection(context_.connection.get());
    RunHandler(context_, services);
    PublishConnection(nullptr);
}

bool FtpWorker::ConnectContext() {
    // Connect replaces the connection object; a cancel must not reach for the old one.
    PublishConnection(nullptr);
    const bool connected = Connect(context_, store_, messenger_);
    PublishConnection(context_.connection.get());
    return connected;
}

void FtpWorker::PublishConnection(HostConnection* connection) {
    std::lock_guard lock(cancelMutex_);
    cancelTarget_ = connection;
    if (connection != nullptr && context_.cancelRequested) {
        connection->Cancel();
    }
}

int FtpWorker::QuietAfterCancel::Show(const QString& text, MessageButtons buttons,
                                      MessageIcon icon) {
    if (cancelled_) {
        return buttons == MessageButtons::YesNo ? kResultNo : kResultOk;
    }
    return messenger_.Show(text, buttons, icon);
}

TrustAnswer FtpWorker::QuietAfterCancel::ShowTrustQuestion(const QString& question) {
    // The outer messenger is the one all workers share: it asks once for all of them.
    return cancelled_ ? TrustAnswer::No : messenger_.AskTrust(question);
}

bool FtpWorker::QuietAfterCancel::ShowSecretQuestion(const QString& prompt, QString* secret) {
    return !cancelled_ && messenger_.AskSecret(prompt, secret);
}
