/*
 * Shares listed file sizes between threads under one mutex: Find answers from a finished listing,
 * or counts misses until one caller is told to list the folder; Listed then stores that folder's
 * plain file sizes and marks it done.
 */
#include "core/host/ListedSizes.h"

namespace {

QString KeyOf(const QString& account, const QString& folder) {
    return account + QLatin1Char('\n') + folder;
}

}  // namespace

qint64 ListedSizes::Find(const QString& account, const QString& folder, const QString& name,
                         bool countMiss, bool* listNow) {
    *listNow = false;
    std::lock_guard lock(mutex_);
    const QString key = KeyOf(account, folder);
    auto it = folders_.find(key);
    if (it == folders_.end()) {
        if (!countMiss) {
            return -1;
        }
        it = folders_.insert(key, Folder{});
    }
    Folder& entry = it.value();
    if (entry.done) {
        return entry.sizes.value(name, -1);
    }
    // The third counted miss (kDownloadsBeforeListing is 3) sets listing, so only that caller gets
    // listNow.
    if (countMiss && !entry.listing && ++entry.misses >= kDownloadsBeforeListing) {
        entry.listing = true;
        *listNow = true;
    }
    return -1;
}

void ListedSizes::Listed(const QString& account, const QString& folder, const HostListing& entries,
                         bool ok) {
    std::lock_guard lock(mutex_);
    Folder& entry = folders_[KeyOf(account, folder)];
    entry.listing = false;
    entry.done = true;
    // A failed or too large listing still marks the folder done, so Find never asks for it again.
    if (!ok || kept_ + static_cast<qsizetype>(entries.size()) > kMostSizes) {
        return;
    }
    for (const HostEntry& file : entries) {
        // A link's listed size is the link's own.
        if (!file.isDirectory && !file.isLink && file.size >= 0) {
            entry.sizes.insert(file.name, file.size);
        }
    }
    kept_ += entry.sizes.size();
}
