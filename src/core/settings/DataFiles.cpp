/*
 * Builds the ordered list of folders searched for shipped data files and returns the first regular
 * file of a given name in them. SearchFoldersFor compares paths as strings and skips one already
 * listed, so the relocated and configured data folders appear once when they are the same path.
 */
#include "core/settings/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#if !defined(OSTREL_DATA_DIR) || !defined(OSTREL_DATA_DIR_FROM_PROGRAM)
#error "OSTREL_DATA_DIR and OSTREL_DATA_DIR_FROM_PROGRAM must name the installed data folder"
#endif

namespace DataFiles {

QStringList SearchFolders() {
    // applicationDirPath needs an application object; without one, the program folder and the
    // relocated data folder are left out.
    if (QCoreApplication::instance() == nullptr) {
        return {QDir::currentPath(), QStringLiteral(OSTREL_DATA_DIR)};
    }
    return SearchFoldersFor(QCoreApplication::applicationDirPath());
}

QStringList SearchFoldersFor(const QString& programFolder) {
    QStringList folders{QDir::currentPath(), programFolder};
    const QString relocated =
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(OSTREL_DATA_DIR_FROM_PROGRAM)));
    if (!folders.contains(relocated)) {
        folders << relocated;
    }
    if (!folders.contains(QStringLiteral(OSTREL_DATA_DIR))) {
        folders << QStringLiteral(OSTREL_DATA_DIR);
    }
    return folders;
}

QString Find(const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder), name);
        // isFile excludes folders, so a folder of that name is passed over.
        if (candidate.isFile()) {
            return candidate.filePath();
        }
    }
    return QString();
}

QString Find(const QString& name) {
    return Find(name, SearchFolders());
}

}  // namespace DataFiles
