#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// One level of a local folder as the client tree shows it.
struct LocalFolderListing {
    bool ok = false;      // false when the folder could not be opened
    QStringList folders;  // names, without the trailing "/"
    QStringList files;
    QSet<QString> folderLinks;  // the names in folders that are symbolic links
    qint64 otherEntries = 0;    // FIFOs, sockets, devices, broken links: left out
};

// Lists folderPath once: folders (and links to folders) and regular files (and links to
// them), dotfiles included, each group sorted by name: without regard to case, then by
// case, so the order is total. FIFOs, sockets, devices and
// broken links are left out: opening a FIFO blocks, and none of them can be sent. Most
// entries are sorted out by the type the directory reports; only links and entries of
// unknown type cost a stat.
LocalFolderListing ListLocalFolder(const QString& folderPath);

// What the client tree shows beside a file's name: its size and modification time, as
// the file a link leads to has them; -1 and an invalid time for a file that is gone.
struct LocalFileDetails {
    qint64 size = -1;
    QDateTime modified;
};
// The details of the named files of folderPath, in the same order (a stat each).
std::vector<LocalFileDetails> ReadFileDetails(const QString& folderPath, const QStringList& files);
