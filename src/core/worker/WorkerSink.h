#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/host/HostTypes.h"
#include "core/log/LogLine.h"
#include "core/queue/ExistingTarget.h"
#include "core/queue/QueueItem.h"

// One item for the host tree: its text (a folder's ends in "/") and its image index, and
// what the listing told of it (HostEntry's size, modified and unique).
struct HostTreeEntry {
    QString text;
    int image = 0;
    qint64 size = -1;
    QDateTime modified;
    QString unique;
};

// How far the file of a transfer has come: done bytes of total (-1: size not known), the
// speed over the last seconds and the seconds left (-1: not known).
struct FileProgress {
    qint64 done = 0;
    qint64 total = -1;
    qint64 bytesPerSecond = 0;
    qint64 secondsLeft = -1;
};

// A queued transfer's target that is already there, as the question shows it.
struct ExistingTargetFound {
    bool download = false;
    QString targetPath;  // the local path of a Get, the host path of a Send
    FileFacts source;
    FileFacts target;
};

// Where a worker's results go. The handlers call it on the worker thread; an
// implementation carries each call to whoever shows it (the worker window queues them
// onto the user-interface thread). Results name their target by the context's
// targetId, never by a widget, so a receiver can drop what arrives for a target that
// no longer exists.
class WorkerSink {
public:
    virtual ~WorkerSink() = default;

    // The worker's own progress bar.
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;

    // The host tree item being searched: remove its children, append a batch of
    // children at the end, expand it.
    virtual void ClearHostItem(quint64 target) = 0;
    virtual void AppendHostItems(quint64 target, const QList<HostTreeEntry>& entries) = 0;
    virtual void ExpandHostItem(quint64 target) = 0;
    // The worker's status line says text, and keeps it after the operation: why an
    // operation that shows nothing else of its failure (a listing) came to nothing.
    virtual void ShowStatus(quint64 target, const QString& text) {
        (void)target;
        (void)text;
    }

    // The listing of a folder asked for by itself (a walk below a folder), whole, or why
    // it could not be made.
    virtual void HostFolderListed(quint64 target, const HostListing& entries, bool ok,
                                  const QString& reason) {
        (void)target;
        (void)entries;
        (void)ok;
        (void)reason;
    }

    // Column 0 of the queue row becomes "Success" or "Failed"; reason says why a row
    // failed (the server's reply to a refused command, with its code), empty otherwise,
    // and becomes the row's tooltip. A row's word is the last thing its operation says:
    // the thread waits for nobody after it until the operation has ended (with
    // TransferChained or OperationFinished), so a receiver may hold it until then and
    // pass the end on in one go.
    virtual void MarkQueueRow(quint64 target, int queueRow, bool success,
                              const QString& reason) = 0;

    // The same with the status word given ("Success", "Failed", "Skipped", "Canceled")
    // and a tooltip that a success may carry too (a note on how the file was moved).
    virtual void MarkQueueRowAs(quint64 target, int queueRow, const QString& status,
                                const QString& tip) {
        MarkQueueRow(target, queueRow, status == QueueWords::kSuccess, tip);
    }

    // The target of the queued transfer started under target exists and the setting
    // says "Ask": the question goes to whoever runs the queue, and the answer comes back
    // through the context's targetAnswer. False when nobody here can ask; the transfer
    // then writes over the target, as a transfer outside a run does.
    virtual bool AskExistingTarget(quint64 target, const ExistingTargetFound& found) {
        (void)target;
        (void)found;
        return false;
    }

    // The text window of an open-host-file operation gets a preview of the text.
    virtual void SetTargetText(quint64 target, const QString& text) = 0;
    // The text window gets the whole file, as the bytes that arrived: it reads them by
    // the rules it reads a local file by (encoding, line ends, zero bytes).
    virtual void SetTargetFile(quint64 target, const QByteArray& bytes) = 0;

    // The file of the transfer started under target has come this far; at most four
    // times a second from a quarter of a second into the file, and once more when the
    // file is whole (a file whole sooner is reported only then).
    virtual void ReportFileProgress(quint64 target, const FileProgress& progress) {
        (void)target;
        (void)progress;
    }

    // Lines of the worker's conversation with the server, in batches (never one call
    // per line), oldest first; their worker number is left for the receiver to set.
    virtual void AppendLog(const LogLines& lines) { (void)lines; }

    // The handler of the operation started under target has returned and the
    // operation code is the finished code (command 4007 to the worker window).
    virtual void OperationFinished(quint64 target) = 0;

    // The queued transfer started under finished has ended and the thread went straight
    // on to the one staged under next (FtpWorker::Stage); partialLeft is the temporary
    // file the ended download left for its row, empty when none. Only an owner that
    // stages transfers hears it.
    virtual void TransferChained(quint64 finished, quint64 next, const QString& partialLeft) {
        (void)finished;
        (void)next;
        (void)partialLeft;
    }
};
