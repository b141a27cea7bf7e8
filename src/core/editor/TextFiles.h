#pragma once

#include <QByteArray>
#include <QString>

// The editor's local file access. A failure carries the system's code (errno) and
// reason, which the editor shows in its "Open file operation failed." and "Save file
// operation failed." boxes.
struct TextFileError {
    int code = 0;
    QString text;
};

// Reads a whole file for viewing or editing. The file is opened for reading only, so a
// read-only file can be viewed; only regular files are read (a FIFO or a device would
// block the window); a file larger than kMaxEditorFileBytes is refused.
bool ReadTextFile(const QString& path, QByteArray* bytes, TextFileError* error);

// Writes bytes to path through a temporary file beside it that replaces the old file
// only once everything is written, so a failed save leaves the old file whole (see
// LocalTargetFile: regular files only; in place when the folder allows no temporary
// file). The error's text names the file.
bool SaveTextFile(const QString& path, const QByteArray& bytes, TextFileError* error);

// "Open file operation failed.\r\n\r\nCode:  <code>\r\n\r\n<text>" and its save twin.
QString OpenFailedText(const TextFileError& error);
QString SaveFailedText(const TextFileError& error);
