#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/trees/LocalFolderWalk.h"
#include "core/trees/TransferRows.h"

// Where a whole checked folder goes, and the rows that send one. A folder sent to the
// host becomes a "NewHostDir" row for itself and for each folder below it (their host
// paths end in "/"), and a "Send" row for each file; a folder fetched from the host
// becomes "Get" rows only, since a Get makes the local folders its file needs.

// The host folder a Send of the local folder makes: the target folder (the host root
// for an empty path, the file's own folder when the target is a file) with the local
// folder's name added, ending in "/". Nothing for the client root, a place that names no
// folder ("/"), or a name no host could take.
std::optional<QString> HostFolderForSend(const TransferEnd& clientFolder,
                                         const TransferEnd& hostTarget);

// The local folder a Get of a host folder fills from the client target: the folder
// itself, or a file's own folder. Nothing for the client root.
std::optional<QString> LocalFolderForGet(const TransferEnd& clientTarget);

// The rows for entries of a walk below localFolder, sent below hostFolder ("pub/x/").
std::vector<TransferRow> SendFolderRows(const QString& localFolder, const QString& hostFolder,
                                        const std::vector<LocalFolderWalk::Entry>& entries);
