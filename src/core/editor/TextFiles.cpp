/*
 * Reads and saves the editor's local files and turns their failures into the texts of its error
 * boxes. ReadTextFile opens the file without blocking, checks its type and size through the open
 * descriptor, then reads it in 64 KiB blocks into a buffer reserved at the size fstat gave,
 * refusing the file once its bytes pass kMaxEditorFileBytes. SaveTextFile leaves the writing to
 * SaveWholeLocalFile and passes on its code and text. Every failure goes through Fail, which fills
 * the TextFileError when one is given and returns false, so a caller can return its result
 * directly.
 */
#include "core/editor/TextFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "core/editor/EditorText.h"
#include "core/localfiles/LocalTargetFile.h"
#include "core/settings/MessageTexts.h"

namespace {

// A null error is allowed and only the false result remains; with no text given, the system's text
// for the code is used, so Fail(error, EISDIR) carries strerror(EISDIR).
bool Fail(TextFileError* error, int code, const QString& text = QString()) {
    if (error != nullptr) {
        error->code = code;
        error->text = text.isEmpty() ? QString::fromLocal8Bit(std::strerror(code)) : text;
    }
    return false;
}

// Closes the descriptor however the read ends.
class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;

private:
    int fd_;
};

}  // namespace

bool ReadTextFile(const QString& path, QByteArray* bytes, TextFileError* error) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; the type check
    // below refuses it before any read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return Fail(error, errno);
    }
    FdGuard guard(fd);
    // The type and size come from the descriptor already open, so they describe the very file that
    // is then read, not whatever the path names by then.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return Fail(error, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return Fail(error, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        return Fail(error, EINVAL, QCoreApplication::translate("TextFiles", "Not a regular file"));
    }
    if (info.st_size > kMaxEditorFileBytes) {
        return Fail(error, EFBIG, QCoreApplication::translate("TextFiles", "File too large"));
    }
    QByteArray data;
    // Only a hint for the expected size; the limit check inside the loop still bounds what is
    // really read.
    data.reserve(static_cast<qsizetype>(info.st_size));
    char block[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0) {
            // A read interrupted by a signal is tried again rather than reported.
            if (errno == EINTR) {
                continue;
            }
            return Fail(error, errno);
        }
        // Zero bytes read marks the end of the file; only then are the bytes handed over.
        if (count == 0) {
            break;
        }
        // The file may grow while it is read.
        if (data.size() + count > kMaxEditorFileBytes) {
            return Fail(error, EFBIG, QCoreApplication::translate("TextFiles", "File too large"));
        }
        data.append(block, count);
    }
    *bytes = std::move(data);
    return true;
}

bool SaveTextFile(const QString& path, const QByteArray& bytes, TextFileError* error) {
    int code = 0;
    QString text;
    // On failure SaveWholeLocalFile fills code and text, and both are handed on unchanged.
    if (!SaveWholeLocalFile(path, bytes, LocalTargetFile::kKeepMode, &code, &text)) {
        return Fail(error, code, text);
    }
    return true;
}

QString OpenFailedText(const TextFileError& error) {
    return FileOperationFailedText(QStringLiteral("Open"), error.code, error.text);
}

QString SaveFailedText(const TextFileError& error) {
    return FileOperationFailedText(QStringLiteral("Save"), error.code, error.text);
}
