#pragma once

#include <QHash>
#include <QString>

#include <vector>

#include "core/queue/QueueItem.h"
#include "core/session/SessionFile.h"
#include "core/session/SessionFileIo.h"

class SettingsStore;

// The queue kept safe while it runs: a session file that a crash leaves behind, so the
// next start can bring the rows back. It is written in the session file format (a file
// saved by hand reads the same) with the session's settings, readable by its owner only,
// and removed once nothing is left to do.
namespace RecoveryFile {

// $XDG_STATE_HOME/ostrel/recovery.xfr, or ~/.local/state/ostrel/recovery.xfr when the
// variable is unset or not an absolute path.
QString DefaultPath();

// The header a session file gets from the store: the connection settings as stored (the
// password in its stored form), the time of now, and sessionKey.
SessionFile::Header CurrentHeader(const SettingsStore& store, const QString& sessionKey = {});

// True while some row still has work ahead: "Pending" or on its way.
bool HasWorkLeft(const std::vector<QueueItem>& rows);

// The rows worth bringing back: all but those that ended "Success" or "Skipped", which
// would otherwise be moved again. The format keeps no status, so they come back "Pending".
std::vector<QueueItem> RowsToKeep(const std::vector<QueueItem>& rows);

// Writes the file for rows when HasWorkLeft, removes it otherwise. The folder is made
// (mode 0700) when missing; the file replaces the last one whole, mode 0600.
bool Update(const QString& path, const SessionFile::Header& header,
            const std::vector<QueueItem>& rows, SessionFileIo::FileError* error);

// Removes the file; true when none is left (also when there was none).
bool Remove(const QString& path);

// Reads a recovery file: CannotOpen when there is none. values as for SessionFile::Read.
SessionFileIo::ReadResult Load(const QString& path, const QHash<QString, QString>& values,
                               SessionFile::Content* content, SessionFileIo::FileError* error);

}  // namespace RecoveryFile
