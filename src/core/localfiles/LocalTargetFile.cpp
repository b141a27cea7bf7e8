/*
 * Implements writing through a temporary file. Open, OpenPartial and OpenAppending each first call
 * OpenFolder, which clears the last error, drops any earlier temporary file, follows links with
 * ResolveTarget and opens the target's folder as dirFd_. The caller then writes to Descriptor()
 * and ends with Commit, Discard or KeepPartial; the destructor discards whatever was not
 * committed. Every failure goes through Fail, which stores an errno and a reason for ErrorCode and
 * ErrorText. SaveWholeLocalFile runs the whole sequence for bytes already in memory.
 */
#include "core/localfiles/LocalTargetFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary name adds a prefix and a suffix to the target's name, which may itself
// be as long as the system allows.
constexpr qsizetype kMaxTempBaseBytes = 200;
constexpr int kMaxLinks = 40;  // the kernel's own limit
// Paths longer than this many characters are shortened by PathForMessage.
constexpr qsizetype kMessagePathChars = 160;

QString SystemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// 0666 less the process's umask. Reading the umask with umask() would change it for
// a moment under every other thread; the kernel reports it in /proc instead. Ostrel
// never changes its umask, so it is read once: /proc/self/status is slow to make, and a
// run of small files would read it once per file.
mode_t ReadOrdinaryFileMode() {
    // 022 is used when /proc cannot be read or has no Umask line.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // mid(6) skips the key, and the value is octal: 0022 gives the mask 022 and so the
                // mode 0644.
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    mask = static_cast<mode_t>(value);
                }
            }
        }
    }
    return 0666 & ~mask;
}

mode_t OrdinaryFileMode() {
    static const mode_t mode = ReadOrdinaryFileMode();
    return mode;
}

const char* KindOf(mode_t mode) {
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

QString NotRegularReason(mode_t mode) {
    const QString kind = QString::fromLatin1(KindOf(mode));
    // KindOf's fallback already reads as a full reason and is used unchanged; the other kinds
    // become, for example, is a FIFO, not a regular file.
    return kind.startsWith(QLatin1String("not"))
               ? kind
               : QCoreApplication::translate("LocalTargetFile", "is %1, not a regular file")
                     .arg(kind);
}

// Whether the path and each of its names fit the system's limits (PATH_MAX, NAME_MAX).
bool WithinNameLimits(const QByteArray& path) {
    if (path.size() >= PATH_MAX) {
        return false;
    }
    for (const QByteArray& name : path.split('/')) {
        if (name.size() > NAME_MAX) {
            return false;
        }
    }
    return true;
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// Beside the file it replaces, so the rename stays on one file system. Hidden, and
// named after the target, so a left-over (after a crash) explains itself.
QByteArray TempStem(const QByteArray& baseName) {
    return "." + baseName.left(kMaxTempBaseBytes) + ".ostrel-";
}

constexpr qsizetype kRandomSuffixBytes = 6;

QByteArray RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(kRandomSuffixBytes, 'x');
    for (char& c : suffix) {
        c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    }
    return suffix;
}

// write may take fewer bytes than asked or be interrupted by a signal, so this loops until all
// bytes are written or a real error sets code.
bool WriteAll(int fd, const char* data, qsizetype size, int* code) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            *code = errno;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

QString PathForMessage(const QString& path) {
    if (path.size() <= kMessagePathChars) {
        return path;
    }
    const qsizetype half = kMessagePathChars / 2;
    // A 200-character path becomes its first 80 characters, an ellipsis and its last 80.
    return path.left(half) + QChar(0x2026) + path.right(half);
}

LocalTargetFile::LocalTargetFile(QString path, InPlace inPlace)
    : path_(std::move(path)), allowInPlace_(inPlace) {}

LocalTargetFile::~LocalTargetFile() {
    Discard();
    if (dirFd_ >= 0) {
        ::close(dirFd_);
    }
}

bool LocalTargetFile::Fail(int code, const QString& reason) {
    code_ = code;
    reason_ = reason.isEmpty() ? SystemReason(code) : reason;
    return false;
}

void LocalTargetFile::SetWriteError(int code) {
    Fail(code);
}

QString LocalTargetFile::ErrorText() const {
    QString text = QStringLiteral("%1: %2").arg(PathForMessage(path_), reason_);
    // inPlace_ is still set when a Commit of an in-place write has failed, so the warning about
    // incomplete content goes with that error.
    if (inPlace_) {
        text += QCoreApplication::translate(
            "LocalTargetFile",
            " (its folder allows no temporary file, so it was written in place, not as a "
            "whole: the file may now be incomplete)");
    }
    return text;
}

// Where writing to the path ends up: the path itself, or the file its chain of links
// leads to. Refuses what is not, or would not be, a regular file.
bool LocalTargetFile::ResolveTarget(QByteArray* finalPath) {
    // Made absolute first, so that FolderOf can resolve a relative link target against the link's
    // own folder.
    QByteArray path = QFile::encodeName(QFileInfo(path_).absoluteFilePath());
    for (int link = 0; link <= kMaxLinks; ++link) {
        if (!WithinNameLimits(path)) {
            return Fail(ENAMETOOLONG);
        }
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) {
            // A missing name at the first step is a new file; a missing name reached through a
            // link means the link leads nowhere.
            if (errno == ENOENT && link > 0) {
                return Fail(ENOENT, QCoreApplication::translate(
                                        "LocalTargetFile", "not writing through dangling link"));
            }
            if (errno != ENOENT) {
                return Fail(errno);
            }
            *finalPath = path;  // a new file
            return true;
        }
        if (S_ISDIR(info.st_mode)) {
            return Fail(EISDIR);
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISREG(info.st_mode)) {
                return Fail(EINVAL, NotRegularReason(info.st_mode));
            }
            *finalPath = path;
            return true;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
        if (length < 0) {
            return Fail(errno);
        }
        if (length >= target.size()) {
            return Fail(ENAMETOOLONG);
        }
        target.truncate(length);
        if (!target.startsWith('/')) {
            // A relative target is taken from the link's folder: /d/l pointing to ../f continues
            // at /d/../f.
            target.prepend(FolderOf(path) + '/');
        }
        path = target;
    }
    return Fail(ELOOP);
}

// The target's folder, opened; the name the file takes in it.
bool LocalTargetFile::OpenFolder(QByteArray* finalPath) {
    // Resets the state that an earlier open left, so the same object can be opened again; the
    // error fields are cleared before anything can fail.
    Discard();
    code_ = 0;
    reason_.clear();
    appending_ = false;
    if (path_.isEmpty()) {
        return Fail(ENOENT);
    }
    if (!ResolveTarget(finalPath)) {
        return false;
    }
    if (dirFd_ >= 0) {
        ::close(dirFd_);
    }
    folder_ = FolderOf(*finalPath);
    dirFd_ = ::open(folder_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) {
        return Fail(errno);
    }
    baseName_ = NameOf(*finalPath);
    // The name limit of this folder's own file system, which may be below NAME_MAX; the check is
    // skipped when no limit is reported.
    const long nameMax = ::fpathconf(dirFd_, _PC_NAME_MAX);
    if (nameMax > 0 && baseName_.size() > nameMax) {
        return Fail(ENAMETOOLONG);
    }
    return true;
}

bool LocalTargetFile::Open() {
    QByteArray finalPath;
    if (!OpenFolder(&finalPath)) {
        return false;
    }
    const QByteArray stem = TempStem(baseName_);
    int code = EEXIST;
    // Up to 100 random names are tried while each one already exists; any other error ends the
    // tries at once.
    for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
        const QByteArray name = stem + RandomSuffix();
        // O_EXCL never opens a file that is already there, and 0600 keeps the content private
        // until Commit sets the real permissions.
        fd_ = ::openat(dirFd_, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            tempName_ = name;
            return true;
        }
        code = errno;
    }
    // Only a refusal by permission or by a read-only file system falls back to writing in place;
    // running out of space, for example, does not.
    if (allowInPlace_ == InPlace::WhenFolderRefuses &&
        (code == EACCES || code == EPERM || code == EROFS) && OpenInPlace()) {
        return true;
    }
    return Fail(code);
}

bool LocalTargetFile::OpenPartial(const QString& partialPath) {
    QByteArray finalPath;
    const QByteArray partial = QFile::encodeName(QFileInfo(partialPath).absoluteFilePath());
    if (partialPath.isEmpty() || !OpenFolder(&finalPath)) {
        // A failure here is not an error of this object, since the caller then opens afresh, so
        // nothing is recorded.
        code_ = 0;
        reason_.clear();
        return false;
    }
    // Only a temporary file Open made for this very target: a name from elsewhere must
    // not become the target's content.
    const QByteArray name = NameOf(partial);
    const QByteArray stem = TempStem(baseName_);
    // The name must be exactly the stem that Open makes for this target plus six characters, as in
    // .report.pdf.ostrel-Ab3xYz, and it must lie in the folder just opened.
    if (FolderOf(partial) != folder_ || !name.startsWith(stem) ||
        name.size() != stem.size() + kRandomSuffixBytes) {
        return false;
    }
    const int fd = ::openat(dirFd_, name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // The file must have one link, belong to this user and have its read position at its end; then
    // the bytes already there are kept and new ones follow them.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        info.st_uid != ::geteuid() || ::lseek(fd, 0, SEEK_END) != info.st_size) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    tempName_ = name;
    return true;
}

bool LocalTargetFile::OpenAppending() {
    QByteArray finalPath;
    if (!OpenFolder(&finalPath)) {
        return false;
    }
    // O_NOFOLLOW refuses a link that has appeared at the resolved name. O_NONBLOCK keeps the
    // opening of a FIFO from waiting for a reader, so the check below can refuse it.
    fd_ = ::openat(dirFd_, baseName_.constData(),
                   O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                   OrdinaryFileMode());
    if (fd_ < 0) {
        return Fail(errno);
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int code = errno;
        ::close(std::exchange(fd_, -1));
        return Fail(code);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(std::exchange(fd_, -1));
        return Fail(EINVAL, NotRegularReason(info.st_mode));
    }
    appending_ = true;
    return true;
}

// The existing regular file, opened for writing and emptied.
bool LocalTargetFile::OpenInPlace() {
    // Without O_CREAT only an existing file is opened, and it is emptied only after fstat shows
    // that it is a regular file.
    const int fd =
        ::openat(dirFd_, baseName_.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    inPlace_ = true;
    return true;
}

bool LocalTargetFile::Commit(int mode, bool sync) {
    if (fd_ < 0) {
        // Commit without an open file reports EBADF, unless an earlier failure is already
        // recorded, in which case that failure is kept.
        return code_ == 0 ? Fail(EBADF) : false;
    }
    bool ok = true;
    if (!inPlace_ && !appending_) {
        // The permissions of the regular file replaced, less set-id and sticky bits,
        // which a written file must not inherit; else the ordinary ones.
        mode_t newMode = static_cast<mode_t>(mode);
        struct stat old {};
        if (mode == kKeepMode) {
            // A replaced file with the mode 04755 gives 0755; with no regular file at the name and
            // a umask of 022, the result is 0644.
            newMode = ::fstatat(dirFd_, baseName_.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISREG(old.st_mode)
                          ? old.st_mode & 0777
                          : OrdinaryFileMode();
        }
        if (::fchmod(fd_, newMode) != 0) {
            ok = Fail(errno);
        }
    } else if (inPlace_ && mode != kKeepMode) {
        // Best effort: the file written in place may belong to someone else.
        ::fchmod(fd_, static_cast<mode_t>(mode));
    }
    if (ok && sync && ::fsync(fd_) != 0) {
        ok = Fail(errno);
    }
    // fd_ is cleared before close, so Discard and the destructor never close it a second time.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && ok) {
        ok = Fail(errno);
    }
    if (ok && !inPlace_ && !appending_) {
        // What stands at the name now may have changed since Open.
        struct stat now {};
        // A missing file, a regular file or a link at the name is replaced by the rename, which
        // replaces a link itself and not the file it leads to.
        if (::fstatat(dirFd_, baseName_.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(now.st_mode) && !S_ISLNK(now.st_mode)) {
            ok = S_ISDIR(now.st_mode) ? Fail(EISDIR) : Fail(EINVAL, NotRegularReason(now.st_mode));
        } else if (::renameat(dirFd_, tempName_.constData(), dirFd_, baseName_.constData()) != 0) {
            ok = Fail(errno);
        } else {
            // With the name cleared, Discard and the destructor no longer remove the file that now
            // stands at the target.
            tempName_.clear();
        }
    }
    if (!ok) {
        // Removes the temporary file; a file written in place or appended to keeps what it got.
        Discard();
        return false;
    }
    inPlace_ = false;
    appending_ = false;
    return true;
}

QString LocalTargetFile::KeepPartial() {
    if (tempName_.isEmpty() || fd_ < 0) {
        return QString();
    }
    struct stat info {};
    // An empty temporary file is not worth going on from, so it is removed instead of kept.
    const bool worthKeeping = ::fstat(fd_, &info) == 0 && info.st_size > 0;
    ::close(std::exchange(fd_, -1));
    if (!worthKeeping) {
        Discard();
        return QString();
    }
    const QString path = QFile::decodeName(folder_ + '/' + tempName_);
    tempName_.clear();
    return path;
}

bool LocalTargetFile::RemoveLeftPartial(const QString& partialPath) {
    if (partialPath.isEmpty()) {
        return false;
    }
    const QByteArray partial = QFile::encodeName(QFileInfo(partialPath).absoluteFilePath());
    const QByteArray name = NameOf(partial);
    // The name must start with a dot and end in .ostrel- plus six suffix bytes; a name too short
    // to hold a suffix gives a stemEnd of 0 or less.
    const qsizetype stemEnd = name.size() - kRandomSuffixBytes;
    if (!name.startsWith('.') || stemEnd <= 0 || !name.left(stemEnd).endsWith(".ostrel-")) {
        return false;
    }
    const int dirFd = ::open(FolderOf(partial).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return false;
    }
    struct stat info {};
    // These are the same checks as in OpenPartial, made relative to the opened folder, so only a
    // lone regular file of this user is removed.
    const bool removed = ::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(info.st_mode) && info.st_nlink == 1 &&
                         info.st_uid == ::geteuid() &&
                         ::unlinkat(dirFd, name.constData(), 0) == 0;
    ::close(dirFd);
    return removed;
}

void LocalTargetFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.isEmpty()) {
        ::unlinkat(dirFd_, tempName_.constData(), 0);
        tempName_.clear();
    }
}

bool SaveWholeLocalFile(const QString& path, const QByteArray& bytes, int mode, int* errorCode,
                        QString* errorText) {
    LocalTargetFile file(path, LocalTargetFile::InPlace::WhenFolderRefuses);
    bool ok = file.Open();
    int code = 0;
    if (ok && !WriteAll(file.Descriptor(), bytes.constData(), bytes.size(), &code)) {
        file.SetWriteError(code);
        ok = false;
    }
    // Commit is skipped after a failed Open or write, and the destructor then discards whatever
    // Open made.
    ok = ok && file.Commit(mode, true);
    if (!ok) {
        if (errorCode != nullptr) {
            *errorCode = file.ErrorCode();
        }
        if (errorText != nullptr) {
            *errorText = file.ErrorText();
        }
    }
    return ok;
}
