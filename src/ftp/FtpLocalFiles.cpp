/*
 * Handles the local side of FTP transfers with POSIX calls. A download goes into a hidden
 * temporary file beside its target; Commit gives it ordinary permissions and renames it over the
 * target, and Discard, which the destructor also runs, closes and removes whatever is left. An
 * upload opens its file read-only, records its size and hands it out in reads. Both classes keep
 * the errno of their last failure so that ErrorText can describe it through LocalFileError, and
 * both can Rewind to start the file again.
 */
#include "ftp/FtpLocalFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name's byte length limit is 255; the temporary name adds a prefix and a suffix.
constexpr qsizetype kMaxBaseNameBytes = 200;

// umask can only be read by setting it, so it is set to 0 and put back at once. The result is 0666
// without the masked bits: a mask of 022 gives 0644.
mode_t OrdinaryFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// The code is the errno value and the text reads "path: reason", with the reason from strerror in
// the local encoding.
FtpError LocalFileError(int errnoValue, const QString& path) {
    return FtpError{
        errnoValue,
        QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errnoValue))),
        FtpErrorKind::LocalFile};
}

FtpDownloadFile::FtpDownloadFile(QString targetPath) : targetPath_(std::move(targetPath)) {}

FtpDownloadFile::~FtpDownloadFile() {
    Discard();
}

// For a target "/home/a/x.txt" the pattern becomes "/home/a/.x.txt.ostrel-XXXXXX", and mkostemp
// replaces the six X's in place.
bool FtpDownloadFile::Open(FtpError* error) {
    const QFileInfo target(targetPath_);
    QByteArray base = QFile::encodeName(target.fileName());
    // 200 bytes plus the leading dot and the 14-byte suffix stay within the 255-byte name limit.
    if (base.size() > kMaxBaseNameBytes) {
        base.truncate(kMaxBaseNameBytes);
    }
    // Hidden, and named after the target, so a left-over (after a crash) explains itself.
    QByteArray pattern = QFile::encodeName(target.absolutePath()) + "/." + base + ".ostrel-XXXXXX";
    // O_CLOEXEC keeps the descriptor out of any process started from this one.
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        errno_ = errno;
        if (error != nullptr) {
            *error = LocalFileError(errno_, targetPath_);
        }
        return false;
    }
    // Because mkostemp rewrote the pattern, it now holds the real name. It is kept only on
    // success, so Discard removes only a file this object created.
    tempPath_ = pattern;
    return true;
}

// write may take fewer bytes than asked, so the loop advances by what was written until nothing is
// left. An EINTR is retried, and any other error records errno through Fail.
bool FtpDownloadFile::Write(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail();
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Emptying the file and seeking back to the start lets a restarted download write from byte zero.
bool FtpDownloadFile::Rewind() {
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) {
        return Fail();
    }
    return true;
}

// fd_ is cleared in both branches before the rename, so a later Discard will not close the
// descriptor again.
bool FtpDownloadFile::Commit(FtpError* error) {
    // The design's "normal attributes": what a newly created file gets here.
    if (fchmod(fd_, OrdinaryFileMode()) != 0 || ::close(fd_) != 0) {
        fd_ = -1;
        Fail();
    } else {
        fd_ = -1;
        if (::rename(tempPath_.constData(), QFile::encodeName(targetPath_).constData()) != 0) {
            Fail();
        }
    }
    // errno_ is non-zero when any step has recorded a failure. Its text goes into error, and the
    // temporary file is removed.
    if (errno_ != 0) {
        if (error != nullptr) {
            *error = LocalFileError(errno_, targetPath_);
        }
        Discard();
        return false;
    }
    // Once renamed, the temporary name no longer exists, so a later Discard, including the
    // destructor's, has nothing to unlink.
    tempPath_.clear();
    return true;
}

// It can be called any number of times, because each step clears the state it has released.
void FtpDownloadFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(tempPath_.constData());
        tempPath_.clear();
    }
}

QString FtpDownloadFile::ErrorText() const {
    return LocalFileError(errno_, targetPath_).text;
}

// errno is copied at once, before another call can change it. It always returns false, so callers
// can return its result directly.
bool FtpDownloadFile::Fail() {
    errno_ = errno;
    return false;
}

FtpUploadFile::FtpUploadFile(QString path) : path_(std::move(path)) {}

FtpUploadFile::~FtpUploadFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool FtpUploadFile::Open(FtpError* error) {
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // errno here comes from whichever of open or fstat failed.
    if (fd_ < 0 || fstat(fd_, &info) != 0) {
        errno_ = errno;
    } else if (S_ISDIR(info.st_mode)) {
        errno_ = EISDIR;
    } else {
        size_ = info.st_size;
        // This is a read-ahead hint only; its result is not checked.
        posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
        return true;
    }
    if (error != nullptr) {
        *error = LocalFileError(errno_, path_);
    }
    return false;
}

// It returns the number of bytes read, 0 at the end of the file, or -1 with errno_ set; an EINTR
// is retried.
qint64 FtpUploadFile::Read(char* buffer, size_t size) {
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

bool FtpUploadFile::Rewind() {
    // lseek returns the new offset, so only 0 means the seek reached the start.
    if (lseek(fd_, 0, SEEK_SET) != 0) {
        errno_ = errno;
        return false;
    }
    return true;
}

QString FtpUploadFile::ErrorText() const {
    return LocalFileError(errno_, path_).text;
}
