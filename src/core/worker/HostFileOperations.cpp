#include "core/worker/FtpWorkerContext.h"
#include "core/worker/WorkerHandlers.h"
#include "core/worker/WorkerSink.h"

// The host file operations report nothing but their queue mark: a refused call shows
// as "Failed", with the server's reply as the row's tooltip, and in the tree's next
// listing.

void RemoveHostFile(FtpWorkerContext& context, WorkerServices& services) {
    if (context.connection == nullptr || context.hostName.isEmpty()) {
        return;
    }
    const QString directory = context.connection->CurrentDirectory();
    context.hostName = NameAfterDirectory(directory, context.hostName);
    HostError error;
    const bool removed = !context.cancelRequested &&
                         context.connection->Remove(directory + context.hostName, &error);
    MarkQueueRow(context, services.sink, removed, FailureReason(error));
}

void RemoveHostDirectory(FtpWorkerContext& context, WorkerServices& services) {
    if (context.connection == nullptr || context.hostName.isEmpty()) {
        return;
    }
    // Passed on unchanged: the server resolves it against the login folder.
    HostError error;
    const bool removed =
        !context.cancelRequested && context.connection->RemoveDirectory(context.hostName, &error);
    MarkQueueRow(context, services.sink, removed, FailureReason(error));
}

void RenameHostFile(FtpWorkerContext& context, WorkerServices& services) {
    if (context.connection == nullptr || context.sourceName.isEmpty() ||
        context.hostName.isEmpty()) {
        return;
    }
    HostError error;
    const bool renamed = !context.cancelRequested &&
                         context.connection->Rename(context.sourceName, context.hostName, &error);
    MarkQueueRow(context, services.sink, renamed, FailureReason(error));
}

void CreateHostDirectory(FtpWorkerContext& context, WorkerServices& services) {
    if (context.connection == nullptr || context.hostName.isEmpty()) {
        return;
    }
    const QString directory = context.connection->CurrentDirectory();
    context.hostName = NameAfterDirectory(directory, context.hostName);
    HostError error;
    bool made = false;
    if (!context.cancelRequested) {
        const QString path = directory + context.hostName;
        made = context.connection->CreateDirectory(path, &error);
        // Sending a folder again finds its folders there: the server refuses to make
        // them, yet what the row asked for is done. A folder that lists is one.
        HostListing entries;
        HostError listError;
        if (!made && !context.cancelRequested && error.kind == HostErrorKind::ServerReply &&
            context.connection->List(path, &entries, &listError)) {
            made = true;
        }
    }
    MarkQueueRow(context, services.sink, made, made ? QString() : FailureReason(error));
}
