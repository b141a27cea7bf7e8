#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "core/host/HostTypes.h"
#include "core/trees/TreeNames.h"

class Messenger;
class SettingsStore;
class WorkerSink;
struct FtpWorkerContext;

// The server operations a worker runs on its thread, one handler per operation code.
// They read their arguments from the context, talk to the server through the context's
// connection and report through the sink; they never touch a widget.

// What a handler may use besides its context.
struct WorkerServices {
    SettingsStore& store;
    Messenger& messenger;
    WorkerSink& sink;
    // Logs the context in (Connect). The worker wraps it so that a cancel can reach the
    // connection it creates.
    std::function<bool()> connect;
};

// Texts the handlers show or ask.
inline constexpr char kSearchCycleQuestion[] = "Search cycle count exceeds 1000.\r\n\r\nContinue?";
inline constexpr int kSearchCycleLimit = 1000;

// Preview lengths of a host file being read, in characters; each preview ends in "...".
inline constexpr int kReadPreviewLengths[] = {2000, 4000, 10000, 20000};

// True for the codes a worker runs (4008, 4009, 4013, 4024, 4025, 4026, 7008, 7010, 7011).
bool IsOperationCode(int operation);

// The host path of an item given the texts of the item and its ancestors below the
// root, topmost first; no texts means the root itself, whose path is "/". Folder texts
// carry their "/", so nothing is added between them: {"a/", "b/"} gives "/a/b/".
QString BuildHostPath(const QStringList& textsBelowRoot);

// The remove-file and create-directory path rule: the path is the current directory
// followed by the name this returns, which is the name with "/" put in front only when
// it does not begin with "/" and the directory ends with neither "/" nor "\\".
QString NameAfterDirectory(const QString& currentDirectory, const QString& name);

// How a failed server call is reported: a refusal (by the server, or of a name the
// service would not send) and a cancel only through the queue row; a local file problem
// and a failure of the service itself (network, protocol, stall) with a message as well.
enum class FailureKind { Refused, Canceled, LocalFile, Service };
FailureKind ClassifyFailure(const FtpWorkerContext& context, const HostError& error);

// Holds the context's inServerCall flag for the lifetime of the object, so that the
// flag is clear again however the handler leaves.
class ServerCallScope {
public:
    explicit ServerCallScope(FtpWorkerContext& context);
    ~ServerCallScope();
    ServerCallScope(const ServerCallScope&) = delete;
    ServerCallScope& operator=(const ServerCallScope&) = delete;

private:
    FtpWorkerContext& context_;
};

// Operation 4013: lists the named folder once and appends its folders, then its files,
// to the host tree item, in batches.
void SearchHost(FtpWorkerContext& context, WorkerServices& services);

// Operation 7011: lists the folder context.hostName (relative to the login folder) and
// hands the whole listing to the sink, without touching the tree.
void ListHostFolder(FtpWorkerContext& context, WorkerServices& services);

// Operation 4008: copies one whole file ("Get" downloads, anything else uploads) and
// marks the queue row. Returns 1.
int TransferFile(FtpWorkerContext& context, WorkerServices& services);

// Operation 4009: reads a host file as text into the text target, with previews.
// Returns 1.
int ReadHostFile(FtpWorkerContext& context, WorkerServices& services);

// Operations 4024, 4025, 4026 and 7008. A folder that is already there counts as made.
void RemoveHostFile(FtpWorkerContext& context, WorkerServices& services);
void RemoveHostDirectory(FtpWorkerContext& context, WorkerServices& services);
void RenameHostFile(FtpWorkerContext& context, WorkerServices& services);
void CreateHostDirectory(FtpWorkerContext& context, WorkerServices& services);

// Marks the context's queue row, when it names one; reason as WorkerSink::MarkQueueRow.
void MarkQueueRow(FtpWorkerContext& context, WorkerSink& sink, bool success,
                  const QString& reason = QString());

// Why a server call failed, as a queue row shows it: a server's refusal as its code and
// reply ("550 No such file or directory."), anything else as the error's text.
// The same with the status word and tooltip given (WorkerSink::MarkQueueRowAs).
void MarkQueueRowAs(FtpWorkerContext& context, WorkerSink& sink, const QString& status,
                    const QString& tip);
QString FailureReason(const HostError& error);
