#include "core/host/LocalTransferFiles.h"

#include "core/host/WriteBehind.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a Behind download starts its writer thread.
constexpr size_t kWriterThreadAfterBytes = 1024 * 1024;

// A name's byte length limit is 255; the temporary name adds a prefix and a suffix.
constexpr qsizetype kMaxBaseNameBytes = 200;

// 0666 less the process's umask. Reading the umask with umask() would change it for
// a moment under every other thread; the kernel reports it in /proc instead.
mode_t OrdinaryFileMode() {
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    mask = static_cast<mode_t>(value);
                }
            }
        }
    }
    return 0666 & ~mask;
}

// Where writing to path ends up: path itself, or the file its chain of symbolic links
// leads to (which need not exist yet). A loop of links is left to open() to report.
QByteArray FollowLinks(QByteArray path) {
    constexpr int kMaxLinks = 40;  // the kernel's own limit
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
        if (length <= 0 || length >= target.size()) {
            return path;
        }
        target.truncate(length);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            target.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = target;
    }
    return path;
}

// The permissions the committed file gets: those of the regular file it replaces (less
// set-id and sticky bits, which a downloaded file must not inherit), else the ordinary
// ones.
mode_t CommittedFileMode(const QByteArray& finalPath) {
    struct stat info {};
    if (::stat(finalPath.constData(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 0777;
    }
    return OrdinaryFileMode();
}

}  // namespace

HostError LocalFileError(int errnoValue, const QString& path) {
    return HostError{
        errnoValue,
        QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errnoValue))),
        HostErrorKind::LocalFile};
}

LocalDownloadFile::LocalDownloadFile(QString targetPath, Writes writes)
    : targetPath_(std::move(targetPath)), writes_(writes) {}

LocalDownloadFile::~LocalDownloadFile() {
    Discard();
}

bool LocalDownloadFile::Open(HostError* error) {
    finalPath_ = FollowLinks(QFile::encodeName(QFileInfo(targetPath_).absoluteFilePath()));
    const qsizetype slash = finalPath_.lastIndexOf('/');
    QByteArray base = finalPath_.mid(slash + 1);
    if (base.size() > kMaxBaseNameBytes) {
        base.truncate(kMaxBaseNameBytes);
    }
    // Beside the file it replaces, so the rename stays on one file system. Hidden, and
    // named after the target, so a left-over (after a crash) explains itself.
    QByteArray pattern = finalPath_.left(slash) + "/." + base + ".ostrel-XXXXXX";
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        errno_ = errno;
        if (error != nullptr) {
            *error = LocalFileError(errno_, targetPath_);
        }
        return false;
    }
    tempPath_ = pattern;
    pending_.reserve(kWritePieceBytes);
    return true;
}

bool LocalDownloadFile::Write(const char* data, size_t size) {
    // A writer thread pays off only for a file that turns out large: most files are
    // small, and starting a thread for each cost more than their writes.
    if (!writer_ && writes_ == Writes::Behind &&
        written_ + static_cast<qint64>(size) > static_cast<qint64>(kWriterThreadAfterBytes)) {
        if (!Drain()) {
            return false;
        }
        writer_ = std::make_unique<WriteBehind>(fd_);
    }
    if (writer_) {
        if (!writer_->Append(data, size)) {
            errno_ = writer_->ErrorCode();
            return false;
        }
    } else {
        // Pieces are gathered: over TLS they come a record (16 KiB) at a time.
        if (pending_.size() + size > kWritePieceBytes && !Drain()) {
            return false;
        }
        if (size >= kWritePieceBytes) {
            errno_ = WriteWhole(fd_, data, size);
            if (errno_ != 0) {
                return false;
            }
        } else {
            pending_.insert(pending_.end(), data, data + size);
        }
    }
    written_ += static_cast<qint64>(size);
    return true;
}

bool LocalDownloadFile::Drain() {
    if (writer_ && !writer_->Drain()) {
        errno_ = writer_->ErrorCode();
        return false;
    }
    if (!pending_.empty()) {
        errno_ = WriteWhole(fd_, pending_.data(), pending_.size());
        pending_.clear();
        if (errno_ != 0) {
            return false;
        }
    }
    return true;
}

bool LocalDownloadFile::Rewind() {
    // Only a retry has something to throw away. Truncating an empty file is not free:
    // ext4 takes a truncation to zero for a rewrite in place and then flushes the whole
    // new content to disk on close, which made downloads twice as slow.
    if (written_ == 0) {
        return true;
    }
    pending_.clear();  // thrown away: no use writing it first
    if (!Drain()) {
        return false;
    }
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) {
        return Fail();
    }
    written_ = 0;
    return true;
}

bool LocalDownloadFile::Commit(HostError* error) {
    bool ok = Drain();
    writer_.reset();
    if (ok && fchmod(fd_, CommittedFileMode(finalPath_)) != 0) {
        ok = Fail();
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && ok) {
        ok = Fail();
    }
    if (ok && ::rename(tempPath_.constData(), finalPath_.constData()) != 0) {
        ok = Fail();
    }
    if (!ok) {
        if (error != nullptr) {
            *error = LocalFileError(errno_, targetPath_);
        }
        Discard();
        return false;
    }
    tempPath_.clear();
    return true;
}

void LocalDownloadFile::Discard() {
    writer_.reset();
    pending_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(tempPath_.constData());
        tempPath_.clear();
    }
}

QString LocalDownloadFile::ErrorText() const {
    return LocalFileError(errno_, targetPath_).text;
}

bool LocalDownloadFile::Fail() {
    errno_ = errno;
    return false;
}

LocalUploadFile::LocalUploadFile(QString path) : path_(std::move(path)) {}

LocalUploadFile::~LocalUploadFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool LocalUploadFile::Open(HostError* error) {
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) {
        errno_ = errno;
    } else if (S_ISDIR(info.st_mode)) {
        errno_ = EISDIR;
    } else {
        size_ = info.st_size;
        posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
        return true;
    }
    if (error != nullptr) {
        *error = LocalFileError(errno_, path_);
    }
    return false;
}

qint64 LocalUploadFile::Read(char* buffer, size_t size) {
    for (;;) {
        const ssize_t count = ::read(fd_, buffer, size);
        if (count >= 0) {
            return count;
        }
        if (errno != EINTR) {
            errno_ = errno;
            return -1;
        }
    }
}

bool LocalUploadFile::Rewind() {
    if (lseek(fd_, 0, SEEK_SET) != 0) {
        errno_ = errno;
        return false;
    }
    return true;
}

QString LocalUploadFile::ErrorText() const {
    return LocalFileError(errno_, path_).text;
}
