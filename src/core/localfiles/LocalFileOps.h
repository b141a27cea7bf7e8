#pragma once

#include <QString>

// The client commands' work on the local disk: one system call each, no message (a
// failure leaves the item checked, which is how the user sees it). Paths of folders end
// in "/", as the local tree's folder items do.

// Deletes a file, or an empty folder when the path ends in "/".
bool DeleteLocalItem(const QString& path);

// The full new path for renaming the item at itemPath to newName, as typed in the name
// dialog. A name that is not an absolute path stays in the item's own folder rather than
// landing in the process's current folder; a trailing "/" is dropped.
QString RenameTarget(const QString& itemPath, const QString& newName);

// Renames from to to, never replacing what already exists at to (the system's plain
// rename would silently delete it). A move to another file system fails, as the rename
// to another drive did. Sets *error to errno on failure when given.
bool RenameNoReplace(const QString& from, const QString& to, int* error = nullptr);

// Creates a folder with the ordinary permissions.
bool CreateLocalDirectory(const QString& path);

// Creates the absolute folder path and every missing folder above it, with the ordinary
// permissions; true when it is a folder afterwards (made now or there before). Sets
// *error to errno on failure when given.
bool MakeLocalFolders(const QString& path, int* error = nullptr);
