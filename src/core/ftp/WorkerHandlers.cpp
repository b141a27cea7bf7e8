/*
 * Small helpers for the FTP worker: they recognise operation codes, build host paths, classify and
 * describe failures, report queue rows through the sink, and provide a scope that flags the
 * context during a server call.
 */
#include "core/ftp/WorkerHandlers.h"

#include "core/ftp/FtpWorkerContext.h"
#include "core/ftp/WorkerSink.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"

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
            return true;
        default:
            return false;
    }
}

QString BuildHostPath(const QStringList& textsBelowRoot) {
    // The parts are joined with no separator added; an empty list gives "/".
    return QLatin1Char('/') + textsBelowRoot.join(QString());
}

QString NameAfterDirectory(const QString& currentDirectory, const QString& name) {
    // A slash is added only when neither side already has one; a trailing backslash on the
    // directory also counts. For example, "/pub" with "a.txt" returns "/a.txt", and "/pub/" with
    // "a.txt" returns "a.txt".
    const bool separatorNeeded = !name.startsWith(QLatin1Char('/')) &&
                                 !currentDirectory.endsWith(QLatin1Char('/')) &&
                                 !currentDirectory.endsWith(QLatin1Char('\\'));
    return separatorNeeded ? QLatin1Char('/') + name : name;
}

FailureKind ClassifyFailure(const FtpWorkerContext& context, const FtpError& error) {
    // A cancel request wins over whatever error the call reported.
    if (context.cancelRequested || error.kind == FtpErrorKind::Cancelled) {
        return FailureKind::Canceled;
    }
    switch (error.kind) {
        case FtpErrorKind::ServerReply:
        case FtpErrorKind::Refused:
            return FailureKind::Refused;
        case FtpErrorKind::LocalFile:
            return FailureKind::LocalFile;
        default:
            return FailureKind::Service;
    }
}

void MarkQueueRow(FtpWorkerContext& context, WorkerSink& sink, bool success,
                  const QString& reason) {
    // A negative row means no queue row belongs to this work. The reason is passed only on
    // failure.
    if (context.queueRow >= 0) {
        sink.MarkQueueRow(context.targetId, context.queueRow, success,
                          success ? QString() : reason);
    }
}

QString FailureReason(const FtpError& error) {
    if (error.kind == FtpErrorKind::ServerReply) {
        return QStringLiteral("%1 %2").arg(error.code).arg(error.text);
    }
    return error.text;
}

// Sets the flag for the lifetime of the scope and clears it in the destructor, including when an
// exception unwinds.
ServerCallScope::ServerCallScope(FtpWorkerContext& context) : context_(context) {
    context_.inServerCall = true;
}

ServerCallScope::~ServerCallScope() {
    context_.inServerCall = false;
}
