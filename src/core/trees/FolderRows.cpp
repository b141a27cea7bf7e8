/*
 * Works out where a whole checked folder lands and turns a local folder walk into queue rows.
 * HostFolderForSend and LocalFolderForGet each pick the destination folder from the two tree ends.
 * SendFolderRows then joins each walked entry's relative path to both bases: a folder becomes a
 * new-host-folder row and a file becomes a send row. A trailing "/" marks a folder, and names are
 * split at the last "/".
 */
#include "core/trees/FolderRows.h"

#include "core/host/HostNames.h"
#include "core/queue/QueueItem.h"
#include "core/trees/TreeNames.h"

namespace {

// Strips every trailing "/" but keeps a lone "/": "a/b//" gives "a/b", while "/" stays "/".
QString WithoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

// The folder part of a path, with its trailing "/"; empty when it has none.
QString FolderPart(const QString& path) {
    // Example: "pub/x/a.txt" gives "pub/x/"; with no "/", lastIndexOf gives -1 and left(0) is
    // empty.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

std::optional<QString> HostFolderForSend(const TransferEnd& clientFolder,
                                         const TransferEnd& hostTarget) {
    if (clientFolder.isRoot || !clientFolder.path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    // Slashes are stripped first because NamePart of "/home/u/docs/" would be empty; this way it
    // gives "docs". The path "/" stays "/", has an empty name and is refused below.
    const QString name = NamePart(WithoutTrailingSlash(clientFolder.path));
    if (name.isEmpty() || !IsUsableEntryName(name)) {
        return std::nullopt;
    }
    QString base = hostTarget.path;
    // A host target that names a file (no trailing "/" or "\") is replaced by its folder, so
    // "pub/x/a.txt" becomes "pub/x/". An empty path stays empty.
    if (!hostTarget.isRoot && !base.isEmpty() && !IsHostFolderText(base)) {
        base = FolderPart(base);
    }
    // The host root always gives an empty base, whatever its path holds, so the folder lands
    // directly under it as "docs/".
    if (hostTarget.isRoot) {
        base.clear();
    }
    // Example: client "/home/u/docs" with host "pub/" gives "pub/docs/".
    return base + name + QLatin1Char('/');
}

std::optional<QString> LocalFolderForGet(const TransferEnd& clientTarget) {
    if (clientTarget.isRoot || !clientTarget.path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    // Example: "/home/u/" is kept as it is; "/home/u/a.txt" gives "/home/u/".
    return IsLocalFolderText(clientTarget.path) ? clientTarget.path
                                                : FolderPart(clientTarget.path);
}

std::vector<TransferRow> SendFolderRows(const QString& localFolder, const QString& hostFolder,
                                        const std::vector<LocalFolderWalk::Entry>& entries) {
    const QString local = WithoutTrailingSlash(localFolder);
    // localBase ends in exactly one "/": "/home/u/docs/" stays "/home/u/docs/", and "/" stays "/"
    // rather than "//".
    const QString localBase = local == QLatin1String("/") ? local : local + QLatin1Char('/');
    std::vector<TransferRow> rows;
    rows.reserve(entries.size());
    for (const LocalFolderWalk::Entry& entry : entries) {
        if (entry.isFolder) {
            // A folder row has no client name. Because the walk records a folder before reading
            // inside it, this row comes before the rows below it: "sub" under "pub/docs/" gives
            // "pub/docs/sub/".
            rows.push_back(TransferRow{QueueWords::kNewHostDir, QString(),
                                       hostFolder + entry.relativePath + QLatin1Char('/')});
        } else {
            // Example: "sub/a.txt" sends "/home/u/docs/sub/a.txt" to "pub/docs/sub/a.txt";
            // listedSize stays -1.
            rows.push_back(TransferRow{QueueWords::kSend, localBase + entry.relativePath,
                                       hostFolder + entry.relativePath});
        }
    }
    return rows;
}
