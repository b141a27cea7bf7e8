#pragma once

#include <QString>
#include <QStringList>

// Where Ostrel finds the files it ships beside its code (the tips, the user guide): the
// current folder first, so a file put there by the user wins; then the program's own
// folder, which is where a build keeps them; then the installed data folder
// (<prefix>/share/ostrel).
namespace DataFiles {

// The folders searched, in order.
QStringList SearchFolders();
// The same for a program in programFolder: the current folder, programFolder, the data
// folder relative to it as an install lays them out (wherever the install's prefix is),
// and the data folder of the configured prefix.
QStringList SearchFoldersFor(const QString& programFolder);

// The path of the first regular file called name in folders, or an empty string when no
// folder holds one.
QString Find(const QString& name, const QStringList& folders);

// Find(name, SearchFolders()).
QString Find(const QString& name);

}  // namespace DataFiles
