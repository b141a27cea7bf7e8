/*
 * Local disk operations as thin wrappers over single system calls, with Qt paths turned into the
 * file system's byte encoding by Native. Folder items carry a trailing slash. DeleteLocalItem uses
 * it to choose rmdir, and the renaming and folder-making code strips it with WithoutTrailingSlash
 * first.
 */
#include "core/localfiles/LocalFileOps.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

QString WithoutTrailingSlash(QString path) {
    // Stops at one character, so the root / stays /.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

}  // namespace

bool DeleteLocalItem(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // rmdir removes only an empty folder; a folder with content makes this fail.
    if (path.endsWith(QLatin1Char('/'))) {
        return ::rmdir(Native(path).constData()) == 0;
    }
    return ::unlink(Native(path).constData()) == 0;
}

QString RenameTarget(const QString& itemPath, const QString& newName) {
    const QString name = WithoutTrailingSlash(newName.trimmed());
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) {
        // An empty or absolute name is given back as it stands.
        return name;
    }
    const QString item = WithoutTrailingSlash(itemPath);
    const qsizetype slash = item.lastIndexOf(QLatin1Char('/'));
    // With the item /home/u/docs/ and the name notes, slash is 7 and the result is /home/u/notes;
    // an item without a slash gives the name alone.
    return item.left(slash + 1) + name;
}

bool RenameNoReplace(const QString& from, const QString& to, int* error) {
    const QByteArray source = Native(WithoutTrailingSlash(from));
    const QByteArray target = Native(WithoutTrailingSlash(to));
    int result =
        ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // Only these errors mean that the flag itself is unsupported; EEXIST and every other failure
    // are reported as they are.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // File systems without the no-replace flag: a hard link fails when the target
        // exists, so link and unlink gives the same rule for files.
        struct stat info {};
        // Folders cannot be hard-linked, so on such file systems renaming a folder fails with
        // ENOTSUP. If unlink fails after link, both names remain and false is returned.
        if (lstat(source.constData(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            result = ::link(source.constData(), target.constData());
            if (result == 0) {
                result = ::unlink(source.constData());
            }
        } else {
            errno = ENOTSUP;
        }
    }
    if (result != 0 && error != nullptr) {
        *error = errno;
    }
    return result == 0;
}

bool CreateLocalDirectory(const QString& path) {
    return !path.isEmpty() && ::mkdir(Native(path).constData(), 0777) == 0;
}

bool MakeLocalFolders(const QString& path, int* error) {
    const auto fail = [error](int code) {
        if (error != nullptr) {
            *error = code;
        }
        return false;
    };
    if (!path.startsWith(QLatin1Char('/'))) {
        return fail(EINVAL);
    }
    const QString folder = WithoutTrailingSlash(path);
    // Most often the folder is there already (the files of a folder come one after the
    // other): one look settles it.
    struct stat whole {};
    if (::stat(Native(folder).constData(), &whole) == 0 && S_ISDIR(whole.st_mode)) {
        return true;
    }
    qsizetype slash = 0;
    // Each pass checks one more leading part: for /a/b the parts are /a, then /a/b, after which
    // slash is -1 and the loop ends.
    while (slash >= 0) {
        slash = folder.indexOf(QLatin1Char('/'), slash + 1);
        const QByteArray part = Native(slash < 0 ? folder : folder.left(slash));
        struct stat info {};
        // stat follows links, so a link to a folder counts as a folder; anything else on the way
        // fails with ENOTDIR.
        if (::stat(part.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                return fail(ENOTDIR);
            }
            continue;
        }
        // Another worker may make the same folder at the same moment.
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) {
            return fail(errno);
        }
    }
    return true;
}
