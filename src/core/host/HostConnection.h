#pragma once

#include <QCoreApplication>
#include <QString>

#include <memory>

#include "core/host/HostTypes.h"
#include "core/log/LogLine.h"

class HostTextReader;
class ListedSizes;

// What a connection tells its owner while it works, on the connection's thread. Both
// calls come often (progress many times a second while file data moves); the owner
// decides what to pass on and when.
class ConnectionMonitor {
public:
    virtual ~ConnectionMonitor() = default;
    // A file transfer has moved done bytes of total (negative: the size is not known).
    // A transfer that starts again (a retry) begins again at 0.
    virtual void TransferProgress(qint64 done, qint64 total) = 0;
    // One line of the conversation: a command sent, a reply, a connection made or
    // closed, a handshake summed up in one line. The password never appears in it.
    virtual void ConversationLine(LogLine::Kind kind, const QString& text) = 0;
};

// One logged-in connection to a server, whatever protocol it speaks. The worker's
// handlers use only this; MakeHostConnection chooses the protocol by the server text.
//
// Threading: every call except Cancel() and ClearCancel() is synchronous and runs on the
// calling thread; one thread at a time may use a connection (the worker owning it).
// Cancel() may be called from any thread: the operation in progress stops within a second
// and fails with a cancel error, and so does every later one until the owner calls
// ClearCancel(). No operation clears it as it begins, so a cancel that arrives just
// before an operation starts is not lost.
//
// Paths: a path beginning with "/" is absolute on the server; any other path is
// relative to the login folder. Names containing CR, LF or NUL are refused before
// anything is sent. Listing names come back through DecodeHostName, so a name read from
// a listing reaches the same file.
class HostConnection {
public:
    virtual ~HostConnection() = default;

    // Connects and logs in; on success the login folder is known.
    virtual bool Login(HostError* error) = 0;
    virtual bool IsLoggedIn() const = 0;

    // The server's current directory for the login, e.g. "/" or "/home/u".
    virtual QString CurrentDirectory() const = 0;
    // Whether the login and what follows it are encrypted (FTP over TLS, SSH), as the
    // last login settled; the windows show it.
    virtual bool IsProtected() const = 0;

    // Whole-file binary transfers. A download lands in a temporary file beside
    // localPath and replaces it only when complete: on failure or cancel an existing
    // local file is left as it was.
    virtual bool GetFile(const QString& remotePath, const QString& localPath, HostError* error) = 0;
    virtual bool PutFile(const QString& localPath, const QString& remotePath, HostError* error) = 0;

    // Transfers that continue a cut copy. A download goes on from the partial file a cut
    // one left or, when asked, from the end of the target itself (written in place: the
    // user chose to keep its bytes); cut again, it leaves its partial file for the next
    // one. An upload goes on from the end of the host file. Each checks the whole file's
    // size against the source at the end. A server that cannot continue makes it start
    // over, and the note says so. These defaults always start over.
    virtual bool ResumeGetFile(const QString& remotePath, const QString& localPath,
                               HostResume* resume, HostError* error) {
        resume->partialPath.clear();
        if (resume->fromTarget) {
            resume->note = QCoreApplication::translate(
                "HostConnection", "This connection cannot resume; the file was moved whole.");
        }
        return GetFile(remotePath, localPath, error);
    }
    virtual bool ResumePutFile(const QString& localPath, const QString& remotePath, QString* note,
                               HostError* error) {
        if (note != nullptr) {
            *note = QCoreApplication::translate(
                "HostConnection", "This connection cannot resume; the file was moved whole.");
        }
        return PutFile(localPath, remotePath, error);
    }

    // The size and modification time of a host file; false when the file is not there
    // or the server tells neither.
    virtual bool FileInfo(const QString& remotePath, HostFileInfo* info, HostError* error) {
        (void)remotePath;
        (void)info;
        (void)error;
        return false;
    }

    // Opens a host file for reading as text. nullptr and error on failure. The file
    // streams on the calling thread, a piece at a time as Read asks for it, so memory
    // stays flat whatever the size. While the reader is open the connection does nothing
    // else. The reader must not outlive the connection's thread of use.
    virtual std::unique_ptr<HostTextReader> OpenTextFile(const QString& remotePath,
                                                         HostError* error) = 0;

    virtual bool Remove(const QString& remotePath, HostError* error) = 0;
    virtual bool RemoveDirectory(const QString& remotePath, HostError* error) = 0;
    virtual bool CreateDirectory(const QString& remotePath, HostError* error) = 0;
    virtual bool Rename(const QString& fromPath, const QString& toPath, HostError* error) = 0;

    // Lists a folder ("" or "/" style paths; a trailing "*" pattern is accepted and
    // ignored) without "." and "..".
    virtual bool List(const QString& remotePath, HostListing* entries, HostError* error) = 0;

    // Thread-safe: stops the operation in progress (if any) and every later one, until
    // ClearCancel(), which the owner calls when it hands the connection new work.
    virtual void Cancel() = 0;
    virtual void ClearCancel() = 0;

    // Closes the connection to the server; the object can Login again.
    virtual void Close() = 0;

    // Who hears of progress and of the conversation; nullptr for nobody. Set by the owner
    // before Login or between operations; the monitor must outlive the connection.
    virtual void SetMonitor(ConnectionMonitor* monitor) { (void)monitor; }
    // Listed sizes shared with the other connections of the pool (nullptr: none), for
    // downloads whose server names no size when they begin; it must outlive the
    // connection.
    virtual void ShareListedSizes(ListedSizes* sizes) { (void)sizes; }
    // The speeds file transfers may use from the next one on, in bytes per second, 0 for
    // no limit; a transfer already running keeps the limits it started with.
    virtual void SetSpeedLimits(qint64 receiveBytesPerSecond, qint64 sendBytesPerSecond) {
        (void)receiveBytesPerSecond;
        (void)sendBytesPerSecond;
    }
};

// A host file being read as text. Read calls block until data arrives or the end.
class HostTextReader {
public:
    virtual ~HostTextReader() = default;
    // The byte count the server announced, 0 when unknown.
    virtual qint64 Length() const = 0;
    // Reads up to maxBytes into buffer; returns the count, 0 at the end, -1 on failure
    // (then error is filled).
    virtual qint64 Read(char* buffer, qint64 maxBytes, HostError* error) = 0;
    virtual void Close() = 0;
};
