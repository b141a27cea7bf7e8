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

}  // namespace

HostError LocalFileError(int errnoValue, const QString& path) {
    return HostError{errnoValue,
                    QStringLiteral("%1: %2").arg(PathForMessage(path),
                                                 QString::fromLocal8Bit(std::strerror(errnoValue))),
                    HostErrorKind::LocalFile};
}

LocalDownloadFile::LocalDownloadFile(QString targetPath, Writes writes)
    : writes_(writes), target_(std::move(targetPath)) {}

LocalDownloadFile::~LocalDownloadFile() {
    Discard();
}

bool LocalDownloadFile::Open(HostError* error) {
    return Opened(target_.Open(), error);
}

bool LocalDownloadFile::OpenPartial(const QString& partialPath, HostError* error) {
    return OpenForResume(partialPath, false, error);
}

bool LocalDownloadFile::OpenToContinue(HostError* error) {
    return Opened(target_.OpenAppending(), error);
}

bool LocalDownloadFile::OpenForResume(const QString& partialPath, bool fromTarget,
                                      HostError* error) {
    if (!partialPath.isEmpty() && target_.OpenPartial(partialPath)) {
        return Opened(true, error);
    }
    return fromTarget ? OpenToContinue(error) : Open(error);
}

// Takes the target's descriptor, and its length as what was written so far.
bool LocalDownloadFile::Opened(bool ok, HostError* error) {
    struct stat info {};
    if (ok && ::fstat(target_.Descriptor(), &info) != 0) {
        target_.SetWriteError(errno);
        target_.Discard();
        ok = false;
    }
    if (!ok) {
        errno_ = target_.ErrorCode();
        if (error != nullptr) {
            *error = HostError{errno_, target_.ErrorText(), HostErrorKind::LocalFile};
        }
        return false;
    }
    fd_ = target_.Descriptor();
    written_ = info.st_size;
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
    const bool drained = Drain();
    writer_.reset();
    fd_ = -1;
    if (!drained) {
        target_.SetWriteError(errno_);
    }
    if (!drained || !target_.Commit(LocalTargetFile::kKeepMode, false)) {
        errno_ = target_.ErrorCode();
        if (error != nullptr) {
            *error = HostError{errno_, target_.ErrorText(), HostErrorKind::LocalFile};
        }
        Discard();
        return false;
    }
    return true;
}

void LocalDownloadFile::Discard() {
    if (fd_ >= 0 && target_.Appends()) {
        Drain();  // the user's own file: what arrived stays, the next Resume goes on from it
    }
    writer_.reset();
    pending_.clear();
    fd_ = -1;
    target_.Discard();
}

QString LocalDownloadFile::KeepPartial() {
    if (fd_ < 0) {
        return QString();
    }
    const bool drained = Drain();
    writer_.reset();
    pending_.clear();
    fd_ = -1;
    if (!drained) {
        target_.Discard();
        return QString();
    }
    return target_.KeepPartial();
}

QString LocalDownloadFile::ErrorText() const {
    // A failure of the target's own (its checks, the commit) has its reason there; a
    // write's is errno's.
    return target_.ErrorCode() == errno_ && errno_ != 0
               ? target_.ErrorText()
               : LocalFileError(errno_, target_.Path()).text;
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

bool LocalUploadFile::SeekTo(qint64 offset) {
    if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) {
        errno_ = errno;
        return false;
    }
    return true;
}

QString LocalUploadFile::ErrorText() const {
    return LocalFileError(errno_, path_).text;
}
