#include <QCoreApplication>

#include "core/settings/Messenger.h"
#include "core/worker/FtpWorkerContext.h"
#include "core/worker/WorkerHandlers.h"
#include "core/worker/WorkerSink.h"

namespace {

constexpr int kFolderImage = 2;
// Items travel to the tree in batches: one queued call per batch keeps a large folder
// from flooding the user-interface thread with one message per entry.
constexpr qsizetype kBatchSize = 500;

// Walks one listing twice, folders first, with the cycle counter that both passes
// share, and hands the tree what it collects.
class ListingWalk {
public:
    ListingWalk(FtpWorkerContext& context, WorkerServices& services)
        : context_(context), services_(services) {}

    void Pass(const HostListing& entries, bool folders) {
        for (const HostEntry& entry : entries) {
            if (context_.cancelRequested) {
                break;
            }
            // A file whose name ends in "\\" would read as a folder in the tree and could
            // then be neither fetched nor removed as a file: it is not shown.
            const bool readsAsFolder = !entry.isDirectory && entry.name.endsWith(QLatin1Char('\\'));
            if (entry.isDirectory == folders && !readsAsFolder &&
                entry.name != QLatin1String(".") && entry.name != QLatin1String("..")) {
                batch_.append(folders ? HostTreeEntry{entry.name + QLatin1Char('/'), kFolderImage,
                                                      entry.size, entry.modified, entry.unique}
                                      : HostTreeEntry{entry.name, ImageForFileName(entry.name),
                                                      entry.size, entry.modified, entry.unique});
                if (batch_.size() >= kBatchSize) {
                    Flush();
                }
            }
            // The counter is not reset between passes: after a No in the folder pass the
            // file pass asks again after its first entry. A listing is bounded in size, so
            // one Yes lets it run to its end instead of asking every thousand entries.
            if (!confirmed_ && ++cycles_ >= kSearchCycleLimit) {
                Flush();
                if (!services_.messenger.AskYesNo(QString::fromLatin1(kSearchCycleQuestion))) {
                    break;
                }
                confirmed_ = true;
            }
        }
        Flush();
    }

private:
    void Flush() {
        if (batch_.isEmpty()) {
            return;
        }
        services_.sink.AppendHostItems(context_.targetId, batch_);
        batch_.clear();
        // The progress bar is only a heartbeat.
        heartbeat_ = 1 - heartbeat_;
        services_.sink.SetProgressPosition(heartbeat_);
    }

    FtpWorkerContext& context_;
    WorkerServices& services_;
    QList<HostTreeEntry> batch_;
    int cycles_ = 0;
    bool confirmed_ = false;
    int heartbeat_ = 0;
};

// The folder to list: the server's current directory joined with the item's path.
QString SearchPath(FtpWorkerContext& context) {
    QString path = context.connection->CurrentDirectory() + QLatin1Char('/') + context.hostItemPath;
    path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

}  // namespace

void SearchHost(FtpWorkerContext& context, WorkerServices& services) {
    if (!context.hostTree) {
        return;
    }
    WorkerSink& sink = services.sink;
    sink.SetProgressRange(0, 1);
    sink.SetProgressPosition(0);
    if (context.hostItem) {
        if (context.hostItemIsFolder) {
            sink.ClearHostItem(context.targetId);
            if (context.connection != nullptr && !context.cancelRequested) {
                ServerCallScope serverCall(context);
                // One listing serves both passes.
                HostListing entries;
                HostError error;
                if (context.connection->List(SearchPath(context) + QLatin1Char('*'), &entries,
                                             &error)) {
                    ListingWalk walk(context, services);
                    walk.Pass(entries, true);
                    walk.Pass(entries, false);
                } else if (!context.cancelRequested) {
                    // Otherwise the folder would only look empty.
                    sink.ShowStatus(context.targetId,
                                    QCoreApplication::translate(
                                        "HostSearch", "The folder %1 could not be listed: %2")
                                        .arg(context.hostItemPath.left(200), error.text));
                }
            }
        }
        sink.ExpandHostItem(context.targetId);
    }
    sink.SetProgressRange(0, 100);
    sink.SetProgressPosition(0);
}

void ListHostFolder(FtpWorkerContext& context, WorkerServices& services) {
    HostListing entries;
    HostError error;
    bool listed = false;
    if (context.connection != nullptr && !context.cancelRequested && !context.hostName.isEmpty()) {
        ServerCallScope serverCall(context);
        const QString directory = context.connection->CurrentDirectory();
        const QString path = directory.endsWith(QLatin1Char('/'))
                                 ? directory + context.hostName
                                 : directory + QLatin1Char('/') + context.hostName;
        listed = context.connection->List(path, &entries, &error);
    }
    services.sink.HostFolderListed(context.targetId, entries, listed,
                                   listed ? QString() : FailureReason(error));
}
