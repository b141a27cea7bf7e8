#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/trees/FolderWalkCounts.h"
#include "core/trees/HostFolderWalk.h"
#include "core/trees/TransferRows.h"

class CFtpWorkerDlg;
class LocalFolderWalk;
class Messenger;
class QLabel;
class WorkerPool;

// Queueing whole folders: everything below a checked folder becomes rows while the
// window goes on. A local folder is read in short steps between window events; a host
// folder is listed by the idle workers, a folder each, level by level. The rows of each
// step or listing are added at once, so the queue shows them as they arrive.
//
// When the last walk ends, what was left out (links to folders, names the rules refuse,
// special files, folders that could not be read, the entry bound) is said in one
// message; nothing is said when everything was queued.
class FolderQueueing : public QObject {
    Q_OBJECT
public:
    using AddRows = std::function<void(const std::vector<TransferRow>& rows)>;

    FolderQueueing(const WorkerPool& workers, Messenger& messenger, QLabel* statusLine,
                   QObject* parent = nullptr);
    ~FolderQueueing() override;

    void SetAddRows(AddRows addRows) { addRows_ = std::move(addRows); }
    // The bound of entries each walk meets before it stops (tests lower it).
    void SetEntryLimit(qint64 limit) { entryLimit_ = limit; }

    // The local folder (absolute) is sent to hostFolder ("pub/x/"), which is made first.
    void SendFolder(const QString& localFolder, const QString& hostFolder);
    // The host folder ("pub/x/") is fetched into a folder of its name in localFolder;
    // unique is the folder's own unique fact, where the server gave one.
    void GetFolder(const QString& hostFolder, const QString& localFolder,
                   const QString& unique = QString());

    bool IsBusy() const;

    // The message that says what a walk left out; empty when it left out nothing.
    static QString LeftOutText(const FolderWalkCounts& counts, qint64 entryLimit);

signals:
    // The last walk has ended (its message, if any, has been answered).
    void Finished();

private:
    struct LocalJob;
    struct Listing {
        HostFolderWalk* walk = nullptr;
        HostFolderWalk::Folder folder;
        QPointer<CFtpWorkerDlg> worker;
    };

    void StepLocal();
    void StartListings();
    void OnListed(int workerIndex, bool ok, const HostListing& entries);
    void OnWorkerEnded(int workerIndex);
    void ListingLost(int workerIndex);
    void Add(const std::vector<TransferRow>& rows);
    void EndHostWalks();
    void FinishIfDone();

    const WorkerPool& workers_;
    Messenger& messenger_;
    QLabel* statusLine_;
    AddRows addRows_;
    qint64 entryLimit_ = kFolderWalkEntryLimit;
    std::deque<std::unique_ptr<LocalJob>> localJobs_;
    std::vector<std::unique_ptr<HostFolderWalk>> hostWalks_;
    QHash<int, Listing> listings_;  // by worker index
    QTimer stepTimer_;
    QTimer watchTimer_;  // finds listings whose worker went with its pool
    FolderWalkCounts leftOut_;
    bool finishing_ = false;
};
