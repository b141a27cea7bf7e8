#pragma once

#include <QtGlobal>

// The entries a walk below a folder (a local or a host one) has met, by what became of
// them. Every entry counts once against the walk's bound.
inline constexpr qint64 kFolderWalkEntryLimit = 1'000'000;

struct FolderWalkCounts {
    qint64 folders = 0;
    qint64 files = 0;
    qint64 linksSkipped = 0;       // links to folders: not followed
    qint64 namesDropped = 0;       // names the name rules refuse
    qint64 otherSkipped = 0;       // FIFOs, sockets, devices, broken links
    qint64 unreadableFolders = 0;  // a folder below the start that could not be listed
    bool stoppedAtLimit = false;

    qint64 Entries() const { return folders + files + linksSkipped + namesDropped + otherSkipped; }
    void Add(const FolderWalkCounts& other) {
        folders += other.folders;
        files += other.files;
        linksSkipped += other.linksSkipped;
        namesDropped += other.namesDropped;
        otherSkipped += other.otherSkipped;
        unreadableFolders += other.unreadableFolders;
        stoppedAtLimit = stoppedAtLimit || other.stoppedAtLimit;
    }
};
