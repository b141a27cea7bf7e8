/*
 * Reads one level of a local folder through POSIX directory calls and returns its folders and
 * files in the client tree's order, along with the size and time of named files. Each readdir
 * entry is classed by the type the directory reports; only links and entries of unknown type cost
 * an fstatat. Folders and files are gathered as SortEntry values, whose byte keys are sorted
 * instead of comparing strings case-insensitively. ReadFileDetails opens the folder once and stats
 * each name relative to it.
 */
#include "core/trees/LocalFolder.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// FolderLink is a link that resolves to a folder: it is listed among the folders but marked.
enum class Kind { Folder, FolderLink, File, Other };

// A name with its sort key: the case-folded name in UTF-8, whose byte order is the order
// of its characters, so sorting compares bytes (a folder of 100,000 files sorted through
// QString's case-insensitive comparison took three times as long as reading it). Names
// that fold alike are ordered by the names themselves.
struct SortEntry {
    // Lower-cased bytes for ASCII names; the case-folded name converted to UTF-8 otherwise.
    std::string key;
    QString name;
};

SortEntry MakeEntry(const char* raw) {
    SortEntry entry;
    const size_t length = std::strlen(raw);
    const bool ascii =
        std::all_of(raw, raw + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // A name counts as ASCII only when every byte is below 0x80.
    if (ascii) {
        // Most names: no decoding needed, and folding is a lower-casing of bytes.
        entry.name = QString::fromLatin1(raw, static_cast<qsizetype>(length));
        // Example: "ReadMe.TXT" gets the key "readme.txt".
        entry.key.assign(raw, length);
        for (char& c : entry.key) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
    } else {
        // Non-ASCII bytes are decoded with QFile::decodeName, the local file name encoding.
        entry.name = QFile::decodeName(raw);
        entry.key = entry.name.toCaseFolded().toStdString();
    }
    return entry;
}

QStringList Sorted(std::vector<SortEntry>& entries) {
    // Equal keys fall back to QString's case-sensitive comparison. "A.txt" and "a.txt" share the
    // key "a.txt", and "A.txt" comes first because 'A' is below 'a'. The result therefore does not
    // depend on readdir's order.
    std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        const int byKey = a.key.compare(b.key);
        return byKey != 0 ? byKey < 0 : a.name < b.name;
    });
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (SortEntry& entry : entries) {
        // Names are moved out, so the entries are left hollow; the vector is not read again.
        names.append(std::move(entry.name));
    }
    return names;
}

bool IsLink(int directoryFd, const char* name) {
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW stats the entry itself, not what it points to.
    return ::fstatat(directoryFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

Kind KindOf(int directoryFd, const dirent& entry) {
    // Some file systems do not fill d_type and report DT_UNKNOWN, which is settled by a stat
    // below.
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
                // A followed stat cannot tell a folder from a link to one. For DT_UNKNOWN, a
                // second, non-following stat decides. This matters only for folders, since a link
                // to a file is treated as a file.
                return entry.d_type == DT_LNK || IsLink(directoryFd, entry.d_name)
                           ? Kind::FolderLink
                           : Kind::Folder;
            }
            return S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
        }
        default:
            return Kind::Other;
    }
}

}  // namespace

LocalFolderListing ListLocalFolder(const QString& folderPath) {
    LocalFolderListing listing;
    // A folder that cannot be opened gives ok false with empty lists.
    DIR* directory = ::opendir(QFile::encodeName(folderPath).constData());
    if (directory == nullptr) {
        return listing;
    }
    listing.ok = true;
    // The stream's descriptor lets fstatat take bare entry names, so no full paths are built.
    const int fd = ::dirfd(directory);
    std::vector<SortEntry> folders;
    std::vector<SortEntry> files;
    while (const dirent* entry = ::readdir(directory)) {
        const char* name = entry->d_name;
        // Skips only "." and ".."; names such as ".bashrc" are kept.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        switch (KindOf(fd, *entry)) {
            case Kind::Folder:
                folders.push_back(MakeEntry(name));
                break;
            case Kind::FolderLink:
                folders.push_back(MakeEntry(name));
                // The link is recorded under its decoded name, the same text that appears in
                // folders.
                listing.folderLinks.insert(folders.back().name);
                break;
            case Kind::File:
                files.push_back(MakeEntry(name));
                break;
            case Kind::Other:
                // FIFOs, sockets, devices and broken links are only counted, never listed.
                ++listing.otherEntries;
                break;
        }
    }
    ::closedir(directory);
    listing.folders = Sorted(folders);
    listing.files = Sorted(files);
    return listing;
}

std::vector<LocalFileDetails> ReadFileDetails(const QString& folderPath, const QStringList& files) {
    // Filled with defaults (-1, invalid time) in advance, so a failed open or stat leaves those
    // defaults at the file's index and the order still matches files.
    std::vector<LocalFileDetails> details(static_cast<size_t>(files.size()));
    const int folder = ::open(QFile::encodeName(folderPath).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return details;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        struct stat info {};
        // Flag 0 follows links, so a link reports its target's size and time.
        if (::fstatat(folder, QFile::encodeName(files[i]).constData(), &info, 0) == 0) {
            LocalFileDetails& detail = details[static_cast<size_t>(i)];
            detail.size = static_cast<qint64>(info.st_size);
            // Whole seconds in UTC; the nanosecond part is dropped.
            detail.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, Qt::UTC);
        }
    }
    ::close(folder);
    return details;
}
