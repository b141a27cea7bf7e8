#include "core/trees/TransferRows.h"

#include "core/trees/TreeNames.h"

namespace {

// The local file a Get writes: name inside folder, or nothing when the name would leave
// the folder or names no file.
std::optional<QString> LocalTargetPath(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0'))) {
        return std::nullopt;
    }
    return folder + name;
}

}  // namespace

std::optional<TransferRow> MakeTransferRow(TransferDirection direction, const TransferEnd& client,
                                           const TransferEnd& host) {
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
        if (host.isRoot || host.path.isEmpty() || IsHostFolderText(host.path)) {
            row.hostName += NamePart(client.path);
        }
    } else {
        if (host.isRoot || host.path.isEmpty() || IsHostFolderText(host.path)) {
            return std::nullopt;
        }
        row.action = QStringLiteral("Get");
        row.hostName = host.path;
        const qsizetype slash = client.path.lastIndexOf(QLatin1Char('/'));
        const QString folder = client.path.left(slash + 1);
        const QString name =
            IsLocalFolderText(client.path) ? NamePart(host.path) : client.path.mid(slash + 1);
        const std::optional<QString> target = LocalTargetPath(folder, name);
        if (!target) {
            return std::nullopt;
        }
        row.clientName = *target;
    }
    if (row.clientName.isEmpty() || row.hostName.isEmpty()) {
        return std::nullopt;
    }
    return row;
}
