/*
 * Keeps a crash-recovery copy of the queue on disk. Update decides from the rows' statuses whether
 * to write or delete. With work left it makes the folder chain, serialises the header and kept
 * rows through SessionFile::Write and saves them atomically; with none it unlinks the file. Load
 * reads the file whole, capped at SessionFile::kMaxFileBytes, and parses it only when the read
 * succeeded.
 */
#include "core/session/RecoveryFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "core/settings/SessionPassword.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

namespace RecoveryFile {

namespace {

// IsOver also counts "Failed" and "Canceled", which end work, but only done rows are left out of
// the file, so failed and canceled ones come back.
bool IsDone(const QueueItem& row) {
    return row.status == QueueWords::kSuccess || row.status == QueueWords::kSkipped;
}

bool IsOver(const QueueItem& row) {
    return IsDone(row) || row.status == QueueWords::kFailed || row.status == QueueWords::kCanceled;
}

// Makes folder and the missing folders above it; the ones made are for this user only.
bool MakeFolder(const QString& folder, SessionFileIo::FileError* error) {
    const QByteArray name = QFile::encodeName(folder);
    struct stat info {};
    // An existing entry ends the climb, so only missing folders are made, from the top down as the
    // recursion unwinds.
    if (::stat(name.constData(), &info) == 0) {
        return true;
    }
    const QString parent = QFileInfo(folder).path();
    // QFileInfo::path of a root gives the root back, which stops the recursion.
    if (parent != folder && !MakeFolder(parent, error)) {
        return false;
    }
    // EEXIST counts as success, so a folder made by another process in between does no harm; errno
    // is copied before strerror so the code reported is the one mkdir left.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        if (error != nullptr) {
            const int code = errno;
            *error = SessionFileIo::FileError{code, QString::fromLocal8Bit(std::strerror(code))};
        }
        return false;
    }
    return true;
}

}  // namespace

QString DefaultPath() {
    QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    // An empty value, as for an unset variable, or a relative one falls back to the home-folder
    // default.
    if (!QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/ostrel/recovery.xfr");
}

SessionFile::Header CurrentHeader(const SettingsStore& store, const QString& sessionKey) {
    SessionFile::Header header;
    header.timeText =
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    header.sessionKey = sessionKey;
    header.lastServer = store.Read(Settings::LastServer);
    header.lastUser = store.Read(Settings::LastUser);
    // As in a saved session file: the keyring's password scrambled, never one given for
    // this run only.
    header.lastPass = SessionPassword::ForSessionFile(store);
    header.members = store.Read(Settings::Members);
    header.timeout = store.Read(Settings::TimeoutInWorker);
    return header;
}

bool HasWorkLeft(const std::vector<QueueItem>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const QueueItem& row) { return !IsOver(row); });
}

std::vector<QueueItem> RowsToKeep(const std::vector<QueueItem>& rows) {
    std::vector<QueueItem> kept;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
                 [](const QueueItem& row) { return !IsDone(row); });
    return kept;
}

bool Update(const QString& path, const SessionFile::Header& header,
            const std::vector<QueueItem>& rows, SessionFileIo::FileError* error) {
    // With nothing left to do the file is removed instead; the result is the removal's, and error
    // is left untouched.
    if (!HasWorkLeft(rows)) {
        return Remove(path);
    }
    if (!MakeFolder(QFileInfo(path).path(), error)) {
        return false;
    }
    // Rows the format cannot carry are left out, as in a saved session.
    const SessionFile::Written written = SessionFile::Write(header, RowsToKeep(rows));
    return SessionFileIo::SaveFileAtomically(path, written.bytes, error);
}

bool Remove(const QString& path) {
    // ENOENT counts as success, so removing a file that is already gone returns true.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

SessionFileIo::ReadResult Load(const QString& path, const QHash<QString, QString>& values,
                               SessionFile::Content* content, SessionFileIo::FileError* error) {
    QByteArray bytes;
    const SessionFileIo::ReadResult result =
        SessionFileIo::ReadWholeFile(path, SessionFile::kMaxFileBytes, &bytes, error);
    // content is written only on Ok; on any other result the caller's content stays as it was.
    if (result == SessionFileIo::ReadResult::Ok) {
        *content = SessionFile::Read(bytes, values);
    }
    return result;
}

}  // namespace RecoveryFile
