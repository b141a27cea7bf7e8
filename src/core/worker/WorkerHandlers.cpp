/*
 * Small helpers the handlers share: host path joining, turning a HostError into a failure kind or
 * a row's reason text, queue-row marking that does nothing when the context names no row, and a
 * scope that holds the inServerCall flag.
 */
#include "core/worker/WorkerHandlers.h"

#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "core/worker/FtpWorkerContext.h"
#include "core/worker/WorkerSink.h"

bool IsOperationCode(int operation) {
    switch (operation) {
        case Ids::kOpFileTransfer:
        case Ids::kOpOpenFile:
        case Ids::kOpTreeHost:
        case Ids::kOpRemoveHostFile:
        case Ids::kOpRemoveHostDirectory:
        case Ids::kOpRenameHostFile:
        case Ids::kOpNewHostDirectory:
        case Ids::kOpConnectOnly:
        case Ids::kOpListHostFolder:
            return true;
        default:
            return false;
    }
}

QString BuildHostPath(const QStringList& textsBelowRoot) {
    return QLatin1Char('/') + textsBelowRoot.join(QString());
}

QString NameAfterDirectory(const QString& currentDirectory, const QString& name) {
    // Example: directory "/pub" and name "a.txt" give "/a.txt", so the path is "/pub/a.txt"; with
    // directory "/pub/" the name stays "a.txt".
    const bool separatorNeeded = !name.startsWith(QLatin1Char('/')) &&
                                 !currentDirectory.endsWith(QLatin1Char('/')) &&
                                 !currentDirectory.endsWith(QLatin1Char('\\'));
    return separatorNeeded ? QLatin1Char('/') + name : name;
}

FailureKind ClassifyFailure(const FtpWorkerContext& context, const HostError& error) {
    // Checked first, so any failure after a cancel request counts as Canceled whatever kind of
    // error it reports.
    if (context.cancelRequested || error.kind == HostErrorKind::Cancelled) {
        return FailureKind::Canceled;
    }
    switch (error.kind) {
        case HostErrorKind::ServerReply:
        case HostErrorKind::Refused:
            return FailureKind::Refused;
        case HostErrorKind::LocalFile:
            return FailureKind::LocalFile;
        default:
            return FailureKind::Service;
    }
}

void MarkQueueRow(FtpWorkerContext& context, WorkerSink& sink, bool success,
                  const QString& reason) {
    // A queueRow of -1 means the operation did not come from the queue, so nothing is sent.
    if (context.queueRow >= 0) {
        sink.MarkQueueRow(context.targetId, context.queueRow, success,
                          success ? QString() : reason);
    }
}

void MarkQueueRowAs(FtpWorkerContext& context, WorkerSink& sink, const QString& status,
                    const QString& tip) {
    if (context.queueRow >= 0) {
        sink.MarkQueueRowAs(context.targetId, context.queueRow, status, tip);
    }
}

QString FailureReason(const HostError& error) {
    if (error.kind == HostErrorKind::ServerReply) {
        // Example: code 550 with text "No such file" gives "550 No such file".
        return QStringLiteral("%1 %2").arg(error.code).arg(error.text);
    }
    return error.text;
}

ServerCallScope::ServerCallScope(FtpWorkerContext& context) : context_(context) {
    context_.inServerCall = true;
}

ServerCallScope::~ServerCallScope() {
    context_.inServerCall = false;
}
