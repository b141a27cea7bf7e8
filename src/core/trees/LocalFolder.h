#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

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
