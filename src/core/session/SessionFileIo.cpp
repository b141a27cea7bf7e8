/*
 * Reads a whole regular file into memory under a size cap, and saves a file by handing it to
 * SaveWholeLocalFile with owner-only permissions; failures come back as an errno code with
 * strerror's text. ReadWholeFile works on a raw descriptor so it can check the file type with
 * fstat before reading any byte.
 */
#include "core/session/SessionFileIo.h"

#include "core/localfiles/LocalTargetFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SessionFileIo {

namespace {

FileError ErrorOf(int code) {
    return FileError{code, QString::fromLocal8Bit(std::strerror(code))};
}

// A null error pointer lets callers skip the details.
void Report(FileError* error, int code) {
    if (error != nullptr) {
        *error = ErrorOf(code);
    }
}

}  // namespace

ReadResult ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray* bytes,
                         FileError* error) {
    bytes->clear();
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that opening a pipe does not wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Report(error, errno);
        return ReadResult::CannotOpen;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // When fstat itself fails, info stays zeroed, so the code reported is EINVAL.
        Report(error, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        ::close(fd);
        return ReadResult::CannotOpen;
    }
    if (info.st_size > maxBytes) {
        Report(error, EFBIG);
        ::close(fd);
        return ReadResult::Failed;
    }
    // Starts at the size fstat gave; a file that reports 0 is still read, by growing the buffer
    // below.
    bytes->resize(static_cast<qsizetype>(info.st_size));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes->size()) {
            // The file may have grown since fstat; read on, within the limit.
            if (bytes->size() >= maxBytes) {
                // One more byte tells a file of exactly maxBytes from a larger one: with a 10-byte
                // cap, a 10-byte file reads 0 here and succeeds, while an 11-byte file fails with
                // EFBIG.
                char probe = 0;
                const ssize_t more = ::read(fd, &probe, 1);
                if (more > 0) {
                    Report(error, EFBIG);
                    bytes->clear();
                    ::close(fd);
                    return ReadResult::Failed;
                }
                break;
            }
            // Grows in 64 KiB steps, never past maxBytes.
            bytes->resize(std::min<qsizetype>(maxBytes, bytes->size() + 64 * 1024));
        }
        const ssize_t got =
            ::read(fd, bytes->data() + filled, static_cast<size_t>(bytes->size() - filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            Report(error, errno);
            // On a read error the bytes read so far stay in bytes.
            bytes->resize(filled);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    bytes->resize(filled);
    ::close(fd);
    return ReadResult::Ok;
}

bool SaveFileAtomically(const QString& path, const QByteArray& bytes, FileError* error) {
    FileError failure;
    // Permissions 0600; error is written only on failure.
    if (!SaveWholeLocalFile(path, bytes, S_IRUSR | S_IWUSR, &failure.code, &failure.text)) {
        if (error != nullptr) {
            *error = failure;
        }
        return false;
    }
    return true;
}

}  // namespace SessionFileIo
