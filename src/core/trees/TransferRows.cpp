/*
 * Turns a pair of tree items into a single Send or Get queue row, and a drop of several sources
 * into one row for each usable source. MakeTransferRow checks that the source end is a file,
 * appends the source's name when the target is a folder, and for a Get builds the local path with
 * LocalPathForHostName. MakeDropRows calls it once per source, with the target folder on the other
 * side.
 */
#include "core/trees/TransferRows.h"

#include "core/host/HostNames.h"
#include "core/trees/TreeNames.h"

std::optional<TransferRow> MakeTransferRow(TransferDirection direction, const TransferEnd& client,
                                           const TransferEnd& host) {
    // The client root or an empty client path is refused in both directions.
    if (client.isRoot || client.path.isEmpty()) {
        return std::nullopt;
    }
    TransferRow row;
    if (direction == TransferDirection::Send) {
        if (IsLocalFolderText(client.path)) {
            return std::nullopt;
        }
        row.action = QStringLiteral("Send");
        row.clientName = client.path;
        row.hostName = host.path;
        // Example: sending "/home/u/a.txt" to "pub/" gives "pub/a.txt", and to the host root with
        // path "" gives "a.txt".
        if (host.isRoot || host.path.isEmpty() || IsHostFolderText(host.path)) {
            row.hostName += NamePart(client.path);
        }
    } else {
        if (host.isRoot || host.path.isEmpty() || IsHostFolderText(host.path)) {
            return std::nullopt;
        }
        row.action = QStringLiteral("Get");
        row.hostName = host.path;
        // For a client folder, the path ends in "/", so folder is the whole path and the name
        // comes from the host: "/home/u/" with "pub/a.txt" gives "a.txt" there. A client file such
        // as "/home/u/b.txt" keeps its own name.
        const qsizetype slash = client.path.lastIndexOf(QLatin1Char('/'));
        const QString folder = client.path.left(slash + 1);
        const QString name =
            IsLocalFolderText(client.path) ? NamePart(host.path) : client.path.mid(slash + 1);
        // The file a Get writes is built by the one rule that keeps it inside the folder.
        QString error;
        if (!LocalPathForHostName(folder, name, &row.clientName, &error)) {
            return std::nullopt;
        }
    }
    // Final guard, in both directions, against a row with an empty name.
    if (row.clientName.isEmpty() || row.hostName.isEmpty()) {
        return std::nullopt;
    }
    return row;
}

std::vector<TransferRow> MakeDropRows(TransferDirection direction, const QStringList& sources,
                                      const TransferEnd& targetFolder) {
    std::vector<TransferRow> rows;
    rows.reserve(static_cast<size_t>(sources.size()));
    for (const QString& source : sources) {
        // The source goes on its own side (client for Send, host for Get) and is never a root; the
        // target folder goes on the other side.
        const std::optional<TransferRow> row =
            direction == TransferDirection::Send
                ? MakeTransferRow(direction, {source, false}, targetFolder)
                : MakeTransferRow(direction, targetFolder, {source, false});
        if (row) {
            rows.push_back(*row);
        }
    }
    return rows;
}
