/*
 * Walks a host folder tree level by level, driven from outside. The caller takes a waiting folder
 * with NextFolder, lists it on the host, and reports back with Listed or ListingFailed. Listed
 * queues the subfolders it meets and returns Get rows for the files. listing_ counts folders
 * handed out but not yet reported, so Done holds only once nothing waits and every handed-out
 * folder has come back; each NextFolder needs exactly one matching report. uniques_ holds the
 * server's identities of folders already met.
 */
#include "core/trees/HostFolderWalk.h"

#include "core/host/HostNames.h"
#include "core/queue/QueueItem.h"
#include "core/trees/TreeNames.h"

HostFolderWalk::HostFolderWalk(const QString& hostFolder, const QString& localFolder,
                               const QString& unique, qint64 entryLimit)
    : entryLimit_(entryLimit) {
    // Recording the start folder's own unique makes a listing that leads back to it count as a
    // link.
    if (!unique.isEmpty()) {
        uniques_.insert(unique);
    }
    QString folder = hostFolder;
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    // Takes the start folder's name for its local twin: "pub/x/" is chopped to "pub/x" and gives
    // "x". An empty host path becomes "/", then an empty name, so the start fails.
    QString name = folder;
    name.chop(1);
    name = NamePart(name);
    QString local;
    if (name.isEmpty() || !LocalPathForHostName(localFolder, name, &local, nullptr)) {
        startOk_ = false;
        return;
    }
    // On a failed start nothing is queued, so Done is true at once.
    waiting_.push_back(Folder{folder, local});
}

bool HostFolderWalk::NextFolder(Folder* folder) {
    if (waiting_.empty()) {
        return false;
    }
    *folder = std::move(waiting_.front());
    waiting_.pop_front();
    // Marks one more folder whose listing is awaited; Listed or ListingFailed undoes this.
    ++listing_;
    return true;
}

void HostFolderWalk::ListingFailed(const Folder&) {
    --listing_;
    ++counts_.unreadableFolders;
}

// Counts one entry against the limit; false once the limit is reached, which ends the walk.
bool HostFolderWalk::Count() {
    // Once the limit is met, every later call fails, including calls for listings already in
    // flight. Clearing waiting_ stops new folders from being handed out. Example: with a limit of
    // 3 and 3 entries counted, the fourth entry is refused.
    if (counts_.stoppedAtLimit || counts_.Entries() >= entryLimit_) {
        counts_.stoppedAtLimit = true;
        waiting_.clear();
        return false;
    }
    return true;
}

std::vector<TransferRow> HostFolderWalk::Listed(const Folder& folder, const HostListing& entries) {
    --listing_;
    std::vector<TransferRow> rows;
    for (const HostEntry& entry : entries) {
        // "." and ".." are skipped before Count, so they never use up the limit.
        if (entry.name == QLatin1String(".") || entry.name == QLatin1String("..")) {
            continue;
        }
        if (!Count()) {
            break;
        }
        // Only folders are tested: a link to a file is fetched as a file. A folder whose unique
        // was met before counts as a link.
        if (entry.isDirectory &&
            (entry.isLink || (!entry.unique.isEmpty() && uniques_.contains(entry.unique)))) {
            ++counts_.linksSkipped;
            continue;
        }
        QString local;
        // When LocalPathForHostName gives no local path, the entry is dropped; for a folder,
        // everything below it is dropped too.
        if (!LocalPathForHostName(folder.localPath, entry.name, &local, nullptr)) {
            ++counts_.namesDropped;
            continue;
        }
        if (entry.isDirectory) {
            // The unique is recorded when the folder is queued, so a second route to it is counted
            // as a link.
            if (!entry.unique.isEmpty()) {
                uniques_.insert(entry.unique);
            }
            ++counts_.folders;
            // Example: "pub/x/" plus "sub" gives "pub/x/sub/", with the local path built above.
            waiting_.push_back(Folder{folder.hostPath + entry.name + QLatin1Char('/'), local});
        } else {
            ++counts_.files;
            // A link's listed size is the link's own, not its file's.
            rows.push_back(TransferRow{QueueWords::kGet, local, folder.hostPath + entry.name,
                                       entry.isLink ? -1 : entry.size});
        }
    }
    return rows;
}
