#pragma once

#include <QByteArray>
#include <QString>

// The file operations under session files, reporting failures as the operating system
// does: an errno code and its text.
namespace SessionFileIo {

struct FileError {
    int code = 0;  // errno
    QString text;  // strerror's text
};

enum class ReadResult { Ok, CannotOpen, Failed };

// Reads a whole regular file. CannotOpen: it is missing, unreadable or not a regular
// file (a folder, a pipe: nothing that could block or never end). Failed: a read error,
// or the file is larger than maxBytes (EFBIG), in which case nothing is read.
ReadResult ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray* bytes, FileError* error);

// Replaces path with bytes through a temporary file in the same folder that is renamed
// over it once complete, so a failure (a folder that cannot be written, a full disk)
// leaves the old file exactly as it was. The file is readable by its owner only: it holds
// a stored password. A link is followed: the file it names is replaced. Only regular files
// are written (see LocalTargetFile); a writable file in a folder that allows no temporary
// file is written in place. The error's text names the file.
bool SaveFileAtomically(const QString& path, const QByteArray& bytes, FileError* error);

}  // namespace SessionFileIo
