#include "core/trees/LocalFolderWalk.h"

#include <QFile>

#include <sys/stat.h>

#include "core/host/HostNames.h"
#include "core/trees/LocalFolder.h"

namespace {

// A name the queue can carry to a host and back to this file: usable as a host name, and
// naming this very file. A name that is not UTF-8 decodes with replacement characters,
// and the decoded name would name another file, or none.
bool IsCarriedName(const QString& folderPath, const QString& name) {
    if (!IsUsableEntryName(name)) {
        return false;
    }
    if (!name.contains(QChar::ReplacementCharacter)) {
        return true;
    }
    struct stat info {};
    return ::lstat(QFile::encodeName(folderPath + name).constData(), &info) == 0;
}

QString Join(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

}  // namespace

LocalFolderWalk::LocalFolderWalk(QString folderPath, qint64 entryLimit)
    : root_(std::move(folderPath)), entryLimit_(entryLimit) {
    if (!root_.endsWith(QLatin1Char('/'))) {
        root_ += QLatin1Char('/');
    }
    folders_.push_back(QString());
}

bool LocalFolderWalk::Step(int maxFolders) {
    for (int read = 0; read < maxFolders && !done_; ++read) {
        if (folders_.empty()) {
            done_ = true;
            break;
        }
        const QString folder = std::move(folders_.front());
        folders_.pop_front();
        ReadFolder(folder);
    }
    if (folders_.empty()) {
        done_ = true;
    }
    return !done_;
}

std::vector<LocalFolderWalk::Entry> LocalFolderWalk::Take() {
    std::vector<Entry> taken;
    taken.swap(found_);
    return taken;
}

// Counts one entry against the limit; false once the limit is reached, which ends the walk.
bool LocalFolderWalk::Count() {
    if (counts_.Entries() >= entryLimit_) {
        counts_.stoppedAtLimit = true;
        folders_.clear();
        done_ = true;
        return false;
    }
    return true;
}

void LocalFolderWalk::ReadFolder(const QString& relativeFolder) {
    const bool isStart = !started_;
    started_ = true;
    const QString folderPath =
        relativeFolder.isEmpty() ? root_ : root_ + relativeFolder + QLatin1Char('/');
    const LocalFolderListing listing = ListLocalFolder(folderPath);
    if (!listing.ok) {
        if (isStart) {
            startOk_ = false;
        } else {
            ++counts_.unreadableFolders;
        }
        return;
    }
    for (qint64 other = 0; other < listing.otherEntries; ++other) {
        if (!Count()) {
            return;
        }
        ++counts_.otherSkipped;
    }
    for (const QString& name : listing.folders) {
        if (!Count()) {
            return;
        }
        if (listing.folderLinks.contains(name)) {
            ++counts_.linksSkipped;
        } else if (!IsCarriedName(folderPath, name)) {
            ++counts_.namesDropped;
        } else {
            ++counts_.folders;
            QString path = Join(relativeFolder, name);
            found_.push_back(Entry{path, true});
            folders_.push_back(std::move(path));
        }
    }
    for (const QString& name : listing.files) {
        if (!Count()) {
            return;
        }
        if (!IsCarriedName(folderPath, name)) {
            ++counts_.namesDropped;
        } else {
            ++counts_.files;
            found_.push_back(Entry{Join(relativeFolder, name), false});
        }
    }
}
