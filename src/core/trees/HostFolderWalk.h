#pragma once

#include <QString>

#include <QSet>

#include <deque>
#include <vector>

#include "core/host/HostTypes.h"
#include "core/trees/FolderWalkCounts.h"
#include "core/trees/TransferRows.h"

// Everything below a host folder, for fetching a whole folder. The walk keeps the
// folders still to be listed, level by level; whoever lists them (the workers, several
// side by side) takes one with NextFolder and hands back its listing, which becomes the
// "Get" rows of its files at once. Each local path is made by the one rule that keeps it
// inside the chosen local folder.
//
// Bounds, as for local folders: a link to a folder is not followed (counted in
// linksSkipped); where a server lists a link as the folder it leads to, a folder the
// server names as one met before (its "unique" fact) counts as such a link, so a link
// back up the tree ends there; a link to a file is a file; a name that makes no local path is counted
// in namesDropped; a folder that cannot be listed in unreadableFolders; after entryLimit
// entries the walk stops and says so in stoppedAtLimit.
class HostFolderWalk {
public:
    struct Folder {
        QString hostPath;   // relative to the login folder, ending in "/"
        QString localPath;  // the local folder its files go to
    };

    // hostFolder: the checked folder's host path ("pub/x/"); localFolder: the absolute
    // local folder it goes into, which gets a folder of the same name; unique: the
    // folder's own unique fact, where its listing gave one.
    HostFolderWalk(const QString& hostFolder, const QString& localFolder,
                   const QString& unique = QString(), qint64 entryLimit = kFolderWalkEntryLimit);

    // False when the folder's name makes no local path; the walk is then over.
    bool StartOk() const { return startOk_; }
    // The next folder to list; false when none waits (others may still be listed).
    bool NextFolder(Folder* folder);
    // The listing of a folder NextFolder gave: the rows of its files.
    std::vector<TransferRow> Listed(const Folder& folder, const HostListing& entries);
    // A folder NextFolder gave could not be listed.
    void ListingFailed(const Folder& folder);
    // No folder waits and none is being listed.
    bool Done() const { return waiting_.empty() && listing_ == 0; }
    const FolderWalkCounts& counts() const { return counts_; }

private:
    bool Count();

    qint64 entryLimit_;
    std::deque<Folder> waiting_;
    QSet<QString> uniques_;  // of the folders met, where the server names them
    int listing_ = 0;
    bool startOk_ = true;
    FolderWalkCounts counts_;
};
