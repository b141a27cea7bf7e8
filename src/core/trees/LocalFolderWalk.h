#pragma once

#include <QString>

#include <deque>
#include <vector>

#include "core/trees/FolderWalkCounts.h"

// Everything below a local folder, for queueing a whole folder: its sub-folders and files
// at every depth, level by level (all of a folder's entries before those of the folders
// below it), each folder's folders and then its files, each group in the client tree's
// order. The walk goes in steps, so a large tree can be read between other work.
//
// Bounds:
//  - a symbolic link to a folder is not followed (it could lead back up the tree or out
//    of it): it is counted in linksSkipped; a link to a file is a file;
//  - a name that cannot become a host name (a control character) or that does not come
//    back as the same bytes (not UTF-8: the file could not be opened by its decoded name)
//    is counted in namesDropped and left out;
//  - FIFOs, sockets, devices and broken links are counted in otherSkipped;
//  - after entryLimit entries the walk stops and says so in stoppedAtLimit.
class LocalFolderWalk {
public:
    static constexpr qint64 kDefaultEntryLimit = kFolderWalkEntryLimit;

    struct Entry {
        QString relativePath;  // below the walked folder, "/"-separated, no trailing "/"
        bool isFolder = false;
    };

    using Counts = FolderWalkCounts;

    // folderPath: an absolute local folder, with or without a trailing "/".
    explicit LocalFolderWalk(QString folderPath, qint64 entryLimit = kDefaultEntryLimit);

    // False when the walked folder itself cannot be opened; known after the first Step.
    bool StartOk() const { return startOk_; }

    // Reads up to maxFolders further folders; false once the walk is over.
    bool Step(int maxFolders);
    // The entries found since the last Take, in walk order.
    std::vector<Entry> Take();
    const Counts& counts() const { return counts_; }
    bool Done() const { return done_; }

private:
    void ReadFolder(const QString& relativeFolder);
    bool Count();

    QString root_;
    qint64 entryLimit_;
    std::deque<QString> folders_;  // relative paths still to read, "" for the root
    std::vector<Entry> found_;
    Counts counts_;
    bool started_ = false;
    bool startOk_ = true;
    bool done_ = false;
};
