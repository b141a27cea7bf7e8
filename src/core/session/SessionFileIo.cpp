#include "core/session/SessionFileIo.h"

#include <QFile>
#include <QFileInfo>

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

void Report(FileError* error, int code) {
    if (error != nullptr) {
        *error = ErrorOf(code);
    }
}

bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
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
        Report(error, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        ::close(fd);
        return ReadResult::CannotOpen;
    }
    if (info.st_size > maxBytes) {
        Report(error, EFBIG);
        ::close(fd);
        return ReadResult::Failed;
    }
    bytes->resize(static_cast<qsizetype>(info.st_size));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes->size()) {
            // The file may have grown since fstat; read on, within the limit.
            if (bytes->size() >= maxBytes) {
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
            bytes->resize(std::min<qsizetype>(maxBytes, bytes->size() + 64 * 1024));
        }
        const ssize_t got =
            ::read(fd, bytes->data() + filled, static_cast<size_t>(bytes->size() - filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            Report(error, errno);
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
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists()) {
        target = info.canonicalFilePath();
    }
    const QFileInfo targetInfo(target);
    QByteArray pattern = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") +
                                           targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        Report(error, errno);
        return false;
    }
    int failure = 0;
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !WriteAll(fd, bytes.constData(), bytes.size()) ||
        ::fsync(fd) != 0) {
        failure = errno;
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && ::rename(pattern.constData(), QFile::encodeName(target).constData()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        ::unlink(pattern.constData());
        Report(error, failure);
        return false;
    }
    return true;
}

}  // namespace SessionFileIo
