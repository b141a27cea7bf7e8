/*
 * Builds the client tree's top places from "/", the home folder and the mount points in a
 * mounts-style table. MountedVolumes splits each table line into whitespace-separated fields
 * (source, mount point, type) and keeps device-backed mounts. LocalPlaces puts those after "/" and
 * home, drops repeats, and drops any folder that cannot be entered.
 */
#include "core/trees/LocalPlaces.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Mount tables escape blanks, tabs, newlines and backslashes in octal ("\040").
QByteArray DecodeMountField(const QByteArray& field) {
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Decodes only a backslash followed by three octal digits; anything else is copied as it
        // stands. Example: "my\040disk" becomes "my disk".
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits) {
                ok = ok && d >= '0' && d <= '7';
            }
            if (ok) {
                // Read in base 8: "040" is 32, a blank.
                decoded.append(static_cast<char>(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        decoded.append(c);
    }
    return decoded;
}

QString WithSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/'))) {
        path.append(QLatin1Char('/'));
    }
    return path;
}

// R_OK allows listing the folder and X_OK allows entering it; both are needed.
bool IsOpenableFolder(const QString& path) {
    return QFileInfo(path).isDir() &&
           ::access(QFile::encodeName(path).constData(), R_OK | X_OK) == 0;
}

}  // namespace

QStringList MountedVolumes(const QByteArray& mountTable) {
    QStringList volumes;
    for (const QByteArray& line : mountTable.split('\n')) {
        // simplified() turns runs of whitespace into single blanks, while escaped blanks stay
        // "\040" inside a field, so fields split cleanly. Short lines, such as the empty one after
        // the last newline, are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3) {
            continue;
        }
        const QByteArray& source = fields[0];
        const QByteArray& type = fields[2];
        // Example: "/dev/sda1" is kept, while "/dev/loop3", "tmpfs" and any squashfs mount are
        // skipped.
        if (!source.startsWith("/dev/") || source.startsWith("/dev/loop") || type == "squashfs") {
            continue;
        }
        const QString point = WithSlash(QFile::decodeName(DecodeMountField(fields[1])));
        // A mount point that is not absolute is dropped. A point mounted twice keeps its first
        // place in the table.
        if (point.startsWith(QLatin1Char('/')) && !volumes.contains(point)) {
            volumes.append(point);
        }
    }
    return volumes;
}

QStringList LocalPlaces(const QString& mountTablePath, const QString& homePath) {
    // "/" always comes first as a candidate, but it is still checked below like the others.
    QStringList candidates{QStringLiteral("/")};
    if (!homePath.isEmpty()) {
        candidates.append(WithSlash(homePath));
    }
    QFile table(mountTablePath);
    // /proc files report no size, so the table is read to its end, not by its size.
    if (table.open(QIODevice::ReadOnly)) {
        candidates.append(MountedVolumes(table.readAll()));
    }
    QStringList places;
    for (const QString& candidate : candidates) {
        // A repeat, such as a home folder that is also a mount point, keeps its first position.
        if (!places.contains(candidate) && IsOpenableFolder(candidate)) {
            places.append(candidate);
        }
    }
    return places;
}
