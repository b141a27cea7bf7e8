#include "core/settings/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef OSTREL_DATA_DIR
#error "OSTREL_DATA_DIR must name the installed data folder"
#endif

namespace DataFiles {

QStringList SearchFolders() {
    QStringList folders{QDir::currentPath()};
    if (QCoreApplication::instance() != nullptr) {
        folders << QCoreApplication::applicationDirPath();
    }
    folders << QStringLiteral(OSTREL_DATA_DIR);
    return folders;
}

QString Find(const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder), name);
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
