/*
 * Carries what the worker's thread reports over to the window's thread. Each report is wrapped in
 * a lambda and queued with Post on posted_, which runs the calls in posting order on the window's
 * thread. Most lambdas first compare their target with currentTarget_ and drop themselves when
 * that operation is no longer current, so late results of an earlier operation change nothing.
 * Host tree updates resolve their item through HostTargetItem. MarkQueueRowAs holds posted_ until
 * TransferChained or OperationFinished releases it, so a row's final mark and the end of its
 * operation run in one pass.
 */
#include "gui/worker/CFtpWorkerDlg.h"

#include <QAbstractItemView>
#include <QMetaMethod>
#include <QProgressBar>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/editor/EditorText.h"
#include "core/localfiles/LocalTargetFile.h"
#include "core/progress/ProgressText.h"
#include "core/settings/Ids.h"
#include "core/worker/FtpWorker.h"
#include "gui/base/TreeItems.h"

// What the worker's thread reports, carried over to the window's thread and applied only
// while its target still exists.

// ------------------------------------------------------------- results of the thread

void CFtpWorkerDlg::Post(std::function<void()> call) {
    posted_.Post(std::move(call));
}

// Null when the report belongs to an earlier operation or the tree widget is gone; otherwise the
// persistent index hostItem_ is turned back into the tree item.
QTreeWidgetItem* CFtpWorkerDlg::HostTargetItem(quint64 target) {
    if (target != currentTarget_ || hostTree_.isNull()) {
        return nullptr;
    }
    QTreeWidgetItem* item = TreeItems::ItemAt(hostTree_, hostItem_);
    if (item == nullptr && busy_) {
        // The tree was rebuilt under the search: stop listing into nothing.
        worker_->Cancel();
    }
    return item;
}

void CFtpWorkerDlg::SetProgressRange(int minimum, int maximum) {
    // Range and position carry no target check: they apply to whatever the bar shows when the call
    // runs.
    Post([this, minimum, maximum] { progressBar_->setRange(minimum, maximum); });
}

void CFtpWorkerDlg::SetProgressPosition(int position) {
    Post([this, position] { progressBar_->setValue(position); });
}

void CFtpWorkerDlg::ReportFileProgress(quint64 target, const FileProgress& progress) {
    Post([this, target, progress] {
        // Progress of an earlier operation, or progress arriving after the window stopped being
        // busy, is dropped before it reaches the bar or the FileProgressed listeners.
        if (target == currentTarget_ && busy_) {
            ShowFileProgress(progress);
            emit FileProgressed(workerIndex_, progress);
        }
    });
}

void CFtpWorkerDlg::ShowFileProgress(const FileProgress& progress) {
    // The bar counts thousandths of the file; a file of unknown size shows the bar
    // busy, and the text says what is known.
    constexpr int kSteps = 1000;
    // The first file progress switches the bar's text on; showsBytes_ keeps this from being redone
    // on every report.
    if (!showsBytes_) {
        showsBytes_ = true;
        progressBar_->setTextVisible(true);
    }
    // Known size: done is clamped to total so the value never passes 1000, e.g. done 250 of total
    // 1000 gives 250, and done 3000 of total 2000 gives 1000.
    if (progress.total > 0) {
        progressBar_->setRange(0, kSteps);
        progressBar_->setValue(
            static_cast<int>(std::min(progress.done, progress.total) * kSteps / progress.total));
    } else if (progress.total == 0) {
        progressBar_->setRange(0, kSteps);
        progressBar_->setValue(kSteps);
    } else {
        progressBar_->setRange(0, 0);
    }
    progressBar_->setFormat(ProgressText::File(progress.done, progress.total,
                                               progress.bytesPerSecond, progress.secondsLeft));
}

void CFtpWorkerDlg::AppendLog(const LogLines& lines) {
    Post([this, lines] {
        if (!logSink_) {
            return;
        }
        // The lines are copied and stamped with this window's logNumber_ on the window's thread,
        // so the sink can tell which worker spoke; with no sink set they are dropped.
        LogLines numbered = lines;
        for (LogLine& line : numbered) {
            line.worker = logNumber_;
        }
        logSink_(numbered);
    });
}

void CFtpWorkerDlg::ClearHostItem(quint64 target) {
    Post([this, target] {
        if (QTreeWidgetItem* item = HostTargetItem(target)) {
            // takeChildren detaches all children and qDeleteAll frees them, leaving the item empty
            // for a fresh listing.
            qDeleteAll(item->takeChildren());
        }
    });
}

void CFtpWorkerDlg::AppendHostItems(quint64 target, const QList<HostTreeEntry>& entries) {
    Post([this, target, entries] {
        if (QTreeWidgetItem* item = HostTargetItem(target)) {
            // Children are built first and added with one addChildren call: one insertion into the
            // tree per batch rather than one per entry.
            QList<QTreeWidgetItem*> children;
            children.reserve(entries.size());
            for (const HostTreeEntry& entry : entries) {
                QTreeWidgetItem* child = TreeItems::NewItem(entry.text, entry.image, images_);
                TreeItems::SetDetails(child, entry.size, entry.modified);
                // kUniqueRole is set only for entries that have a unique value; other items have
                // no data under that role.
                if (!entry.unique.isEmpty()) {
                    child->setData(0, TreeItems::kUniqueRole, entry.unique);
                }
                children.append(child);
            }
            item->addChildren(children);
        }
    });
}

void CFtpWorkerDlg::ExpandHostItem(quint64 target) {
    Post([this, target] {
        if (QTreeWidgetItem* item = HostTargetItem(target)) {
            item->setExpanded(true);
        }
    });
}

void CFtpWorkerDlg::ShowStatus(quint64 target, const QString& text) {
    Post([this, target, text] {
        if (target == currentTarget_) {
            // statusKept_ remembers the current operation's latest status besides showing it.
            statusKept_ = text;
            SetStatusText(text);
        }
    });
}

void CFtpWorkerDlg::HostFolderListed(quint64 target, const HostListing& entries, bool ok,
                                     const QString& reason) {
    Post([this, target, entries, ok, reason] {
        // Only the first listing result for the current operation reaches the callback; a repeat,
        // or one arriving with no callback waiting, is dropped.
        if (target != currentTarget_ || !folderListed_) {
            return;
        }
        // Called once: the callback may start this worker again.
        FolderListed done = std::move(folderListed_);
        // A moved-from std::function is left in an unspecified state, so it is cleared explicitly;
        // the callback then finds folderListed_ empty and may set a new one.
        folderListed_ = nullptr;
        done(ok, entries, reason);
    });
}

void CFtpWorkerDlg::MarkQueueRow(quint64 target, int queueRow, bool success,
                                 const QString& reason) {
    // A success or failure becomes the word "Success" or "Failed"; MarkQueueRowAs may still turn
    // "Failed" into "Canceled".
    MarkQueueRowAs(target, queueRow, success ? QStringLiteral("Success") : QStringLiteral("Failed"),
                   reason);
}

void CFtpWorkerDlg::MarkQueueRowAs(quint64 target, int queueRow, const QString& givenStatus,
                                   const QString& tip) {
    // An operation that the window's end cut short is "Canceled", not "Failed".
    const QString status = givenStatus == QLatin1String("Failed") && closing_
                               ? QStringLiteral("Canceled")
                               : givenStatus;
    {
        // Marks come from the worker's thread, so lastMarks_ is guarded by lastMarkMutex_.
        std::lock_guard lock(lastMarkMutex_);
        // The newest last; a target marked again keeps its place.
        Mark* last = std::end(lastMarks_) - 1;
        if (last->target != target) {
            // Shifts all entries left one slot, dropping the oldest, before the newest is written
            // at the end: with targets [A, B, C], marking D gives [B, C, D], while marking C again
            // gives [A, B, C] with C's status replaced.
            std::move(std::begin(lastMarks_) + 1, std::end(lastMarks_), std::begin(lastMarks_));
        }
        *last = Mark{target, status, tip};
    }
    // The row's word is its operation's last result: it waits for the operation's end
    // and goes with it.
    posted_.Hold();
    Post([this, target, queueRow, status, tip] {
        // The row is the one handed over; its persistent index follows it when rows
        // above it come or go, and a deleted row is not marked.
        if (target != currentTarget_ || !queueRowIndex_.isValid() || queueRow < 0) {
            return;
        }
        SetQueueRowStatus(queueRowIndex_, status, tip);
    });
}

bool CFtpWorkerDlg::AskExistingTarget(quint64 target, const ExistingTargetFound& found) {
    // Returns true at once; the answer comes later through AnswerExistingTarget into
    // worker_->Context().targetAnswer.
    Post([this, target, found] {
        if (target != currentTarget_ || !busy_) {
            return;
        }
        // Set before anything can answer, since AnswerExistingTarget ignores answers while
        // awaitsAnswer_ is false.
        awaitsAnswer_ = true;
        // With no receiver connected to TargetExists nobody would answer, so the existing file is
        // overwritten at once.
        if (!isSignalConnected(QMetaMethod::fromSignal(&CFtpWorkerDlg::TargetExists))) {
            AnswerExistingTarget(ExistingTargetChoice::Overwrite);
            return;
        }
        emit TargetExists(workerIndex_, found);
    });
    return true;
}

void CFtpWorkerDlg::AnswerExistingTarget(ExistingTargetChoice choice, bool canceled) {
    // One answer per question: a second answer, or one with no question pending, is ignored.
    if (!awaitsAnswer_) {
        return;
    }
    awaitsAnswer_ = false;
    worker_->Context().targetAnswer.Give(choice, canceled);
}

void CFtpWorkerDlg::SetTargetText(quint64 target, const QString& text) {
    Post([this, target, text] {
        if (target != currentTarget_ || textTarget_.isNull()) {
            return;
        }
        QWidget* widget = textTarget_;
        // Widgets with a plainText property take the text there; others, such as QLineEdit or
        // QLabel, take it as text.
        const char* property =
            widget->metaObject()->indexOfProperty("plainText") >= 0 ? "plainText" : "text";
        widget->setProperty(property, text);
    });
}

void CFtpWorkerDlg::SetTargetFile(quint64 target, const QByteArray& bytes) {
    Post([this, target, bytes] {
        if (target != currentTarget_ || textTarget_.isNull()) {
            return;
        }
        // A target that reads the file itself takes the bytes; any other gets the text.
        QWidget* widget = textTarget_;
        if (widget->metaObject()->indexOfProperty("fileBytes") >= 0) {
            widget->setProperty("fileBytes", bytes);
            return;
        }
        const char* property =
            widget->metaObject()->indexOfProperty("plainText") >= 0 ? "plainText" : "text";
        // DecodeEditorText turns the bytes into text for a widget that cannot take the raw file.
        widget->setProperty(property, DecodeEditorText(bytes).text);
    });
}

void CFtpWorkerDlg::TransferChained(quint64 finished, quint64 next, const QString& partialLeft) {
    Post([this, finished, next, partialLeft] {
        // The next staged transfer starts only while the finished one is still current and the
        // window still busy.
        if (finished == currentTarget_ && busy_) {
            GoOnToStaged(next, partialLeft);
        }
    });
    // Release comes after Post, so the held marks and this chaining run in the same pass, in
    // posting order.
    posted_.Release();
}

void CFtpWorkerDlg::OperationFinished(quint64 target) {
    Post([this, target] {
        if (target == currentTarget_) {
            // The end of the current operation goes through the window's own command handler as
            // kOpFileTransferComplete.
            OnCommand(Ids::kOpFileTransferComplete);
        }
    });
    // Released after posting, as in TransferChained, so the row's mark runs in the same pass just
    // before this end.
    posted_.Release();
}
