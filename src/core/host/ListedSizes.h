#pragma once

#include <QHash>
#include <QString>

#include <mutex>

#include "core/host/HostTypes.h"

// The sizes of host files as listings gave them, shared by the connections of one worker
// pool. A server that names no size when a download begins is asked SIZE before each
// file, one round trip a file; once a few downloads from one folder have paid it, one
// connection lists the folder and every connection of the account takes the sizes from
// there. A listed size is only ever checked against what arrived (the download asks SIZE
// where the two differ), so a listing that has since gone stale costs a round trip, never
// a wrong file.
//
// Thread safety: every member may be called from any thread.
class ListedSizes {
public:
    // How many downloads from one folder ask SIZE before the folder is listed.
    static constexpr int kDownloadsBeforeListing = 3;
    // The most sizes kept; a listing that would pass it is not kept.
    static constexpr qsizetype kMostSizes = 100000;

    // The size of name in folder for account, -1 when no listing gave one. With
    // countMiss, a download that will ask SIZE for want of it is counted, and *listNow
    // tells the caller to list the folder itself and hand the result to Listed: enough
    // downloads from the folder asked, and no other connection lists it or has.
    qint64 Find(const QString& account, const QString& folder, const QString& name, bool countMiss,
                bool* listNow);
    // The listing of folder that Find asked for; ok false when it failed (the folder is
    // not listed again). Keeps the sizes of plain files.
    void Listed(const QString& account, const QString& folder, const HostListing& entries, bool ok);

private:
    struct Folder {
        int misses = 0;
        bool listing = false;  // a connection lists it now
        bool done = false;     // listed, or given up
        QHash<QString, qint64> sizes;
    };

    std::mutex mutex_;
    QHash<QString, Folder> folders_;  // by account and folder
    qsizetype kept_ = 0;
};
