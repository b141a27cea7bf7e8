#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// How a checked tree item and the current item of the other tree become one "Send" or
// "Get" queue row. Pure: the trees hand in paths, the queue takes the row.

enum class TransferDirection { Send, Get };

// One end of a transfer: a client item's path (ClientPath) or a host item's path
// (HostPath, empty for the host root). isRoot marks the root of its tree.
struct TransferEnd {
    QString path;
    bool isRoot = false;
};

struct TransferRow {
    QString action;  // "Send" or "Get"
    QString clientName;
    QString hostName;
    // A "Get" row's host file size as the listing it came from gave it; -1 when unknown.
    qint64 listedSize = -1;

    bool operator==(const TransferRow&) const = default;
};

// The row for sending the client item to the host item or getting the host item into
// the client item, or nothing when there is nothing to move:
//  - the source is a folder, a place or a root (only files are moved; a folder's files
//    are queued by checking them), or the client root takes part at all (its text names
//    no local path);
//  - a target folder (or the host root) gets the source's name appended; a target file
//    is overwritten as it is;
//  - the local file a Get writes must lie in the chosen folder: a host name such as ".."
//    makes no row;
//  - a row never carries an empty name.
std::optional<TransferRow> MakeTransferRow(TransferDirection direction, const TransferEnd& client,
                                           const TransferEnd& host);

// The rows of a drop: each source file moved into targetFolder (a host folder's path,
// or a local folder's path ending in "/"), by the rules of MakeTransferRow. Sources are
// client paths for Send and host paths for Get; sources that make no row are skipped.
std::vector<TransferRow> MakeDropRows(TransferDirection direction, const QStringList& sources,
                                      const TransferEnd& targetFolder);
