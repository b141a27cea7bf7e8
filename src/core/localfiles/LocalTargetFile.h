#pragma once

#include <QByteArray>
#include <QString>

// A local file that Ostrel writes whole: the target of a download, an editor save, a
// session save. The new content goes into a temporary file beside the target, which
// replaces it only at Commit, so a failure leaves whatever was there before.
//
// Only regular files are written. A target that is a device, a FIFO, a socket or a
// folder is refused with a reason naming it, and so is a symbolic link that leads
// nowhere (as cp refuses it): writing through it would create a file outside the folder
// the user chose. A link to an existing regular file is written through: the file it
// leads to is replaced and the link stays. A name longer than the system takes is
// refused at Open, before anything is transferred.
//
// The temporary file is made, renamed and removed relative to the folder as it was
// opened at Open, never by its path again: when the folder is moved or replaced while
// the file is written, the result still lands in the folder that was opened, and a
// failure still removes what Open made.
class LocalTargetFile {
public:
    enum class InPlace {
        Never,
        // When the folder allows no temporary file (a writable file in a read-only
        // folder), the existing file is truncated and written in place instead. Only
        // for saves, whose bytes are all at hand: a failed write then loses the old
        // content, and ErrorText says so.
        WhenFolderRefuses,
    };
    // Commit's mode for keeping the permissions of the file replaced (new files get the
    // ordinary ones).
    static constexpr int kKeepMode = -1;

    explicit LocalTargetFile(QString path, InPlace inPlace = InPlace::Never);
    ~LocalTargetFile();
    LocalTargetFile(const LocalTargetFile&) = delete;
    LocalTargetFile& operator=(const LocalTargetFile&) = delete;

    bool Open();
    // Instead of Open, for a download that goes on from bytes already there: continues
    // partialPath, the temporary file a cut download of this target left (KeepPartial),
    // when it is still there, still a regular file of its own beside the target. False,
    // with nothing opened and no failure recorded, when it is not: the caller opens afresh.
    bool OpenPartial(const QString& partialPath);
    // Instead of Open: adds to the end of the target itself (created when missing), for a
    // cut copy the user chose to resume; its bytes are the user's, so Discard keeps what
    // was written and Commit only closes the file. The same targets are refused as by Open.
    bool OpenAppending();
    const QString& Path() const { return path_; }
    // Where the content goes, from Open until Commit or Discard.
    int Descriptor() const { return fd_; }
    bool WritesInPlace() const { return inPlace_; }
    bool Appends() const { return appending_; }
    // Gives the file its permissions (mode, or kKeepMode), flushes it to the disk when
    // sync is set, and puts it in place.
    bool Commit(int mode, bool sync);
    // Drops what was written (a file written in place keeps what it got).
    void Discard();
    // Closes the temporary file and leaves it where it is, for OpenPartial to go on
    // from; its path, or empty when there is none (nothing written, written in place).
    QString KeepPartial();
    // Removes a temporary file KeepPartial left, once nobody will go on from it. Only a
    // file that still looks like one (a temporary name, a regular file of this user with
    // one link) is removed: whatever else came to stand at that name since is left alone.
    static bool RemoveLeftPartial(const QString& partialPath);

    // Records a failure of the caller's own writes to Descriptor().
    void SetWriteError(int code);
    int ErrorCode() const { return code_; }
    // "<path>: <reason>", the path shortened in its middle when very long.
    QString ErrorText() const;

private:
    bool Fail(int code, const QString& reason = QString());
    bool ResolveTarget(QByteArray* finalPath);
    bool OpenInPlace();
    bool OpenFolder(QByteArray* finalPath);

    QString path_;
    InPlace allowInPlace_;
    int dirFd_ = -1;
    QByteArray baseName_;
    QByteArray folder_;
    QByteArray tempName_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool appending_ = false;
    int code_ = 0;
    QString reason_;
};

// Writes bytes as the whole content of path, through a LocalTargetFile that may write in
// place, flushed to the disk. mode as for Commit.
bool SaveWholeLocalFile(const QString& path, const QByteArray& bytes, int mode, int* errorCode,
                        QString* errorText);

// A path as a message shows it: very long ones keep their start and their end.
QString PathForMessage(const QString& path);
