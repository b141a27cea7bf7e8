#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "core/host/HostTypes.h"
#include "core/localfiles/LocalTargetFile.h"

class WriteBehind;

// The local end of a download: a temporary file beside the target that replaces it only
// once the whole file has arrived, so a failed or cancelled download leaves whatever was
// there before untouched. Discarded in the destructor unless committed. Which targets are
// written, and how, is LocalTargetFile's rule: regular files only, links to them written
// through, names checked before the transfer starts. A file that is replaced keeps its
// permissions; a new one gets the ordinary ones.
class LocalDownloadFile {
public:
    // When Write puts the bytes on disk. Behind: past the first megabyte, a thread of the
    // file's own writes them while the next piece arrives, for plain downloads, where
    // receiving costs little.
    // Inline: the calling thread writes them, gathered into larger pieces, for a download whose
    // receiver decrypts (a writer thread would take CPU from the decryption, which is what limits
    // it) and for saves that write everything at once.
    enum class Writes { Behind, Inline };

    explicit LocalDownloadFile(QString targetPath, Writes writes = Writes::Behind);
    ~LocalDownloadFile();
    LocalDownloadFile(const LocalDownloadFile&) = delete;
    LocalDownloadFile& operator=(const LocalDownloadFile&) = delete;

    bool Open(HostError* error);
    // Instead of Open: goes on from partialPath, the temporary file a cut download of
    // this target left (KeepPartial), when it is still there; else opens afresh.
    bool OpenPartial(const QString& partialPath, HostError* error);
    // Instead of Open: continues the target itself from its end, for a cut copy the user
    // chose to resume. Its bytes are the user's to keep, so nothing is thrown away: a
    // failure or Discard leaves what has arrived, Commit only closes the file.
    bool OpenToContinue(HostError* error);
    // What a resumed download opens: the partial file when it is still there, else the
    // target itself from its end when fromTarget is set, else a fresh temporary file.
    bool OpenForResume(const QString& partialPath, bool fromTarget, HostError* error);
    bool Write(const char* data, size_t size);
    // The file's length so far: where a retry goes on.
    qint64 Written() const { return written_; }
    // Back to an empty file, for a retried transfer.
    bool Rewind();
    // Gives the file its permissions and moves it over the target.
    bool Commit(HostError* error);
    void Discard();
    // Instead of Discard, after a cut download: leaves the temporary file with what
    // arrived, for OpenPartial; its path, empty when nothing is left.
    QString KeepPartial();

    int ErrorCode() const { return errno_; }
    QString ErrorText() const;

private:
    bool Fail();

    bool Drain();
    bool Opened(bool ok, HostError* error);

    Writes writes_;
    LocalTargetFile target_;
    int fd_ = -1;
    std::unique_ptr<WriteBehind> writer_;
    std::vector<char> pending_;  // bytes gathered in the calling thread, not yet written
    qint64 written_ = 0;
    int errno_ = 0;
};

// The local end of an upload: the source file, read from the start (or, continuing a
// cut upload, from where the host file ends) for each attempt.
class LocalUploadFile {
public:
    explicit LocalUploadFile(QString path);
    ~LocalUploadFile();
    LocalUploadFile(const LocalUploadFile&) = delete;
    LocalUploadFile& operator=(const LocalUploadFile&) = delete;

    bool Open(HostError* error);
    qint64 Size() const { return size_; }
    // Count read, 0 at the end, -1 on failure.
    qint64 Read(char* buffer, size_t size);
    bool Rewind() { return SeekTo(0); }
    // The next Read starts at offset.
    bool SeekTo(qint64 offset);

    int ErrorCode() const { return errno_; }
    QString ErrorText() const;

private:
    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;
    int errno_ = 0;
};

// "path: reason" for a local file failure, the reason from the system.
HostError LocalFileError(int errnoValue, const QString& path);
