/*
 * Turns whole folders into queue rows without blocking the window. SendFolder queues a LocalJob
 * that a zero-interval timer advances in slices of up to kStepMs on the front job only. GetFolder
 * starts a HostFolderWalk whose waiting folders StartListings hands to idle workers, one listing
 * per worker index in listings_. Listings come back through OnListed or are written off by
 * OnWorkerEnded, the watch timer or EndHostWalks. Every path ends in FinishIfDone, which folds
 * finished walks' counts into leftOut_ and, once nothing is busy, shows one message and emits
 * Finished.
 */
#include "gui/trees/FolderQueueing.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>

#include "core/queue/QueueItem.h"
#include "core/settings/Messenger.h"
#include "core/trees/FolderRows.h"
#include "core/trees/LocalFolderWalk.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "gui/worker/WorkerPool.h"

namespace {

// A local walk reads folders for at most this long before the window gets its turn.
constexpr qint64 kStepMs = 8;
// How often the watch timer writes off listings whose worker object is gone and retries handing
// out waiting folders.
constexpr int kWatchMs = 500;

}  // namespace

// One SendFolder request: the walk reads localFolder, stopping at limit entries, and its rows are
// aimed at hostFolder.
struct FolderQueueing::LocalJob {
    LocalJob(const QString& local, const QString& host, qint64 limit)
        : localFolder(local), hostFolder(host), walk(local, limit) {}
    QString localFolder;
    QString hostFolder;
    LocalFolderWalk walk;
};

FolderQueueing::FolderQueueing(const WorkerPool& workers, Messenger& messenger, QLabel* statusLine,
                               QObject* parent)
    : QObject(parent), workers_(workers), messenger_(messenger), statusLine_(statusLine) {
    // With interval 0 the timer fires each time the event loop is idle, so window events run
    // between StepLocal slices.
    stepTimer_.setInterval(0);
    connect(&stepTimer_, &QTimer::timeout, this, &FolderQueueing::StepLocal);
    watchTimer_.setInterval(kWatchMs);
    connect(&watchTimer_, &QTimer::timeout, this, [this] {
        // keys() is a copy, so ListingLost may erase from listings_ during this loop.
        for (const int index : listings_.keys()) {
            if (listings_.value(index).worker.isNull()) {
                ListingLost(index);
            }
        }
        StartListings();
    });
}

FolderQueueing::~FolderQueueing() = default;

bool FolderQueueing::IsBusy() const {
    // In-flight listings belong to walks still in hostWalks_, so they need no separate check here.
    return !localJobs_.empty() || !hostWalks_.empty();
}

void FolderQueueing::Add(const std::vector<TransferRow>& rows) {
    if (addRows_ && !rows.empty()) {
        addRows_(rows);
    }
}

void FolderQueueing::SendFolder(const QString& localFolder, const QString& hostFolder) {
    // The host folder's creation row is added before any of its contents, so it comes first in the
    // queue.
    Add({TransferRow{QueueWords::kNewHostDir, QString(), hostFolder}});
    localJobs_.push_back(std::make_unique<LocalJob>(localFolder, hostFolder, entryLimit_));
    if (statusLine_ != nullptr) {
        statusLine_->setText(tr("Queuing client folders..."));
    }
    // New jobs go to the back of the deque; the timer only ever works on the front one.
    stepTimer_.start();
}

void FolderQueueing::GetFolder(const QString& hostFolder, const QString& localFolder,
                               const QString& unique) {
    auto walk = std::make_unique<HostFolderWalk>(hostFolder, localFolder, unique, entryLimit_);
    // A host folder that cannot start its walk counts as one dropped name; FinishIfDone may then
    // end at once if nothing else is busy.
    if (!walk->StartOk()) {
        ++leftOut_.namesDropped;
        FinishIfDone();
        return;
    }
    hostWalks_.push_back(std::move(walk));
    if (statusLine_ != nullptr) {
        statusLine_->setText(tr("Queuing host folders..."));
    }
    watchTimer_.start();
    StartListings();
}

void FolderQueueing::StepLocal() {
    if (localJobs_.empty()) {
        stepTimer_.stop();
        FinishIfDone();
        return;
    }
    LocalJob& job = *localJobs_.front();
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    // Reads one entry at a time until the walk ends or 8 ms pass; the rows gathered so far are
    // added in this tick even when the walk continues.
    while (more && clock.elapsed() < kStepMs) {
        more = job.walk.Step(1);
    }
    Add(SendFolderRows(job.localFolder, job.hostFolder, job.walk.Take()));
    if (more) {
        return;
    }
    FolderWalkCounts counts = job.walk.counts();
    // A root folder that could not be opened counts as one more unreadable folder.
    if (!job.walk.StartOk()) {
        ++counts.unreadableFolders;
    }
    leftOut_.Add(counts);
    localJobs_.pop_front();
    if (localJobs_.empty()) {
        stepTimer_.stop();
        FinishIfDone();
    }
}

// Every idle worker lists a waiting folder, the walks taken in the order they came.
void FolderQueueing::StartListings() {
    if (hostWalks_.empty()) {
        return;
    }
    if (!workers_.Exists()) {
        // Disconnected: nothing more can be listed.
        EndHostWalks();
        return;
    }
    for (int index = 0; index < workers_.Count(); ++index) {
        CFtpWorkerDlg* worker = workers_.Worker(index);
        // A worker already holding a listing is skipped even when it reports idle, because it is
        // still finishing that listing.
        if (worker == nullptr || worker->IsBusy() || listings_.contains(index)) {
            continue;
        }
        Listing listing;
        for (const std::unique_ptr<HostFolderWalk>& walk : hostWalks_) {
            if (walk->NextFolder(&listing.folder)) {
                listing.walk = walk.get();
                break;
            }
        }
        // No walk has a folder waiting, so the remaining idle workers would find none either.
        if (listing.walk == nullptr) {
            break;  // every waiting folder is being listed
        }
        listing.worker = worker;
        // UniqueConnection keeps repeated listings on the same worker from connecting the slot
        // twice.
        connect(worker, &CFtpWorkerDlg::OperationEnded, this, &FolderQueueing::OnWorkerEnded,
                Qt::UniqueConnection);
        // Recorded before the request, so OnListed finds the entry whenever the callback runs.
        listings_.insert(index, listing);
        worker->StartListHostFolder(
            listing.folder.hostPath,
            [this, index](bool ok, const HostListing& entries, const QString&) {
                OnListed(index, ok, entries);
            });
        // A worker that is not busy right after the call did not start the listing. If its
        // callback already ran, the entry is gone and ListingLost only checks for the end.
        if (!worker->IsBusy()) {
            ListingLost(index);
        }
    }
}

void FolderQueueing::OnListed(int workerIndex, bool ok, const HostListing& entries) {
    const auto it = listings_.find(workerIndex);
    if (it == listings_.end()) {
        return;
    }
    // Copied before erasing. A result for an index with no entry, already written off, is ignored.
    const Listing listing = *it;
    listings_.erase(it);
    if (ok) {
        Add(listing.walk->Listed(listing.folder, entries));
    } else {
        listing.walk->ListingFailed(listing.folder);
    }
    // The worker is still finishing this listing; it takes the next one when it ends.
    StartListings();
    FinishIfDone();
}

void FolderQueueing::OnWorkerEnded(int workerIndex) {
    if (listings_.contains(workerIndex)) {
        // It ended without a listing: its login failed or it was cancelled. The others
        // would fail the same way, each with its own message.
        const bool connected = listings_.value(workerIndex).worker &&
                               listings_.value(workerIndex).worker->Context().connected;
        ListingLost(workerIndex);
        if (!connected) {
            EndHostWalks();
            return;
        }
    }
    StartListings();
    FinishIfDone();
}

void FolderQueueing::ListingLost(int workerIndex) {
    // take() yields a default Listing with a null walk for an absent index, so nothing is marked
    // failed then.
    const Listing listing = listings_.take(workerIndex);
    if (listing.walk != nullptr) {
        listing.walk->ListingFailed(listing.folder);
    }
    FinishIfDone();
}

// The walks still going end here, each counting the folders it did not list.
void FolderQueueing::EndHostWalks() {
    for (const std::unique_ptr<HostFolderWalk>& walk : hostWalks_) {
        HostFolderWalk::Folder folder;
        // Marking each waiting folder failed lets every walk reach Done and leave in FinishIfDone.
        while (walk->NextFolder(&folder)) {
            walk->ListingFailed(folder);
        }
    }
    for (const int index : listings_.keys()) {
        ListingLost(index);
    }
    FinishIfDone();
}

void FolderQueueing::FinishIfDone() {
    for (auto it = hostWalks_.begin(); it != hostWalks_.end();) {
        if ((*it)->Done()) {
            leftOut_.Add((*it)->counts());
            it = hostWalks_.erase(it);
        } else {
            ++it;
        }
    }
    if (hostWalks_.empty()) {
        watchTimer_.stop();
    }
    // finishing_ keeps a call made while the message is open from showing a second message or
    // emitting twice.
    if (IsBusy() || finishing_) {
        return;
    }
    finishing_ = true;
    if (statusLine_ != nullptr) {
        statusLine_->setText(QStringLiteral("..."));
    }
    const QString text = LeftOutText(leftOut_, entryLimit_);
    // Cleared before the message, so a walk queued while it is open starts counting from zero.
    leftOut_ = FolderWalkCounts();
    if (!text.isEmpty()) {
        messenger_.Show(text, MessageButtons::Ok, MessageIcon::Information);
    }
    finishing_ = false;
    emit Finished();
}

// For example, one skipped link and two unreadable folders give "These were not queued:", a blank
// line, then "1 link to a folder (not followed)" and "2 folders that could not be read". Numbers
// use English grouping, as in "100,000".
QString FolderQueueing::LeftOutText(const FolderWalkCounts& counts, qint64 entryLimit) {
    const QLocale english(QLocale::English);
    QStringList lines;
    const auto line = [&](qint64 count, const char* one, const char* many) {
        if (count > 0) {
            // QT_TR_NOOP only marks the strings; tr translates whichever form the count chose.
            lines << english.toString(count) + QLatin1Char(' ') + tr(count == 1 ? one : many);
        }
    };
    line(counts.linksSkipped, QT_TR_NOOP("link to a folder (not followed)"),
         QT_TR_NOOP("links to folders (not followed)"));
    line(counts.namesDropped, QT_TR_NOOP("name that cannot be used on the other side"),
         QT_TR_NOOP("names that cannot be used on the other side"));
    line(counts.otherSkipped, QT_TR_NOOP("special file (a pipe, socket, device or broken link)"),
         QT_TR_NOOP("special files (pipes, sockets, devices or broken links)"));
    line(counts.unreadableFolders, QT_TR_NOOP("folder that could not be read"),
         QT_TR_NOOP("folders that could not be read"));
    QString text;
    if (!lines.isEmpty()) {
        text = tr("These were not queued:") + QStringLiteral("\r\n\r\n") +
               lines.join(QStringLiteral("\r\n"));
    }
    // The limit sentence follows any list after a blank line, or stands alone.
    if (counts.stoppedAtLimit) {
        if (!text.isEmpty()) {
            text += QStringLiteral("\r\n\r\n");
        }
        text += tr("The folder holds more than %1 entries; queuing stopped there.")
                    .arg(english.toString(entryLimit));
    }
    return text;
}
