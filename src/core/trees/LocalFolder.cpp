#include "core/trees/LocalFolder.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

enum class Kind { Folder, File, Other };

Kind KindOf(int directoryFd, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR:
            return Kind::Folder;
        case DT_REG:
            return Kind::File;
        case DT_LNK:
        case DT_UNKNOWN: {
            // Follows a link to what it names; a broken link fails here.
            struct stat info {};
            if (::fstatat(directoryFd, entry.d_name, &info, 0) != 0) {
                return Kind::Other;
            }
            if (S_ISDIR(info.st_mode)) {
                return Kind::Folder;
            }
            return S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
        }
        default:
            return Kind::Other;
    }
}

}  // namespace

bool LocalNameLess(const QString& a, const QString& b) {
    const int noCase = a.compare(b, Qt::CaseInsensitive);
    return noCase != 0 ? noCase < 0 : a.compare(b, Qt::CaseSensitive) < 0;
}

LocalFolderListing ListLocalFolder(const QString& folderPath) {
    LocalFolderListing listing;
    DIR* directory = ::opendir(QFile::encodeName(folderPath).constData());
    if (directory == nullptr) {
        return listing;
    }
    listing.ok = true;
    const int fd = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        switch (KindOf(fd, *entry)) {
            case Kind::Folder:
                listing.folders.append(QFile::decodeName(name));
                break;
            case Kind::File:
                listing.files.append(QFile::decodeName(name));
                break;
            case Kind::Other:
                break;
        }
    }
    ::closedir(directory);
    std::sort(listing.folders.begin(), listing.folders.end(), LocalNameLess);
    std::sort(listing.files.begin(), listing.files.end(), LocalNameLess);
    return listing;
}
