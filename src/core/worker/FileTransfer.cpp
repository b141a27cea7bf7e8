#include <QCoreApplication>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "core/editor/EditorText.h"
#include "core/localfiles/LocalFileOps.h"
#include "core/localfiles/LocalTargetFile.h"
#include "core/queue/ExistingTarget.h"
#include "core/queue/QueueItem.h"
#include "core/settings/MessageTexts.h"
#include "core/settings/Messenger.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/worker/FtpWorkerContext.h"
#include "core/worker/WorkerHandlers.h"
#include "core/worker/WorkerSink.h"

namespace {

constexpr qint64 kReadBlockSize = 16 * 1024;

int ClampToInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

// Reports a failed server call the way its kind asks for. A refusal shows in the
// queue row; an operation without a row (the editor's upload) has only the box to
// tell the user.
void ReportFailure(FtpWorkerContext& context, WorkerServices& services, const HostError& error) {
    switch (ClassifyFailure(context, error)) {
        case FailureKind::Refused:
            if (context.queueRow < 0) {
                services.messenger.Warn(StatusUpdateText(error));
            }
            break;
        case FailureKind::Canceled:
            break;
        case FailureKind::LocalFile:
            services.messenger.Warn(
                FileOperationFailedText(QStringLiteral("Open"), error.code, error.text));
            break;
        case FailureKind::Service:
            services.messenger.Warn(StatusUpdateText(error));
            break;
    }
}

// A Get from a whole host folder makes the local folders its file lies in. A folder that
// cannot be made fails the row only: a message for each of a folder's files would be
// too many.
bool MakeFolderOf(const QString& localPath, HostError* error) {
    const QString folder = localPath.left(localPath.lastIndexOf(QLatin1Char('/')) + 1);
    int code = 0;
    if (folder.isEmpty() || MakeLocalFolders(folder, &code)) {
        return true;
    }
    *error = HostError{
        code,
        QCoreApplication::translate("FileTransfer", "Cannot create the local folder %1: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(code))),
        HostErrorKind::Refused};
    return false;
}

bool EnsureConnected(FtpWorkerContext& context, WorkerServices& services) {
    if (!context.connected) {
        services.connect();
    }
    return context.connected && context.connection != nullptr;
}

}  // namespace

namespace {

// What a queued transfer does about its target, decided before anything moves.
struct TransferPlan {
    TargetAction action = TargetAction::Write;
    QString status;  // the row's word when nothing is to move ("Skipped", "Success")
    QString tip;
};

FileFacts LocalFacts(const QString& path, bool* exists) {
    const QFileInfo info(path);
    *exists = info.exists();
    FileFacts facts;
    if (*exists) {
        facts.size = info.size();
        facts.modified = info.lastModified().toUTC();
    }
    return facts;
}

FileFacts HostFacts(HostConnection& connection, const QString& path, bool* exists) {
    HostFileInfo info;
    HostError ignored;
    *exists = connection.FileInfo(path, &info, &ignored);
    FileFacts facts;
    facts.size = info.size;
    facts.modified = info.modified;
    facts.precisionSeconds = info.precisionSeconds;
    return facts;
}

// The choice for a target that exists: the setting's (in choice), or the run's answer when
// it says "Ask". False when the wait for the answer was cancelled.
bool ChooseForTarget(FtpWorkerContext& context, WorkerServices& services,
                     const ExistingTargetFound& found, ExistingTargetChoice* choice) {
    if (*choice != ExistingTargetChoice::Ask) {
        return true;
    }
    context.targetAnswer.Reset();
    if (!services.sink.AskExistingTarget(context.targetId, found)) {
        *choice = ExistingTargetChoice::Overwrite;
        return true;
    }
    return context.targetAnswer.Wait(context.cancelRequested, choice);
}

// Looks at the target of a queued transfer; a target that exists gets the setting's or
// the user's choice. The transfer's paths change when the file is to take a free name.
bool PlanTransfer(FtpWorkerContext& context, WorkerServices& services, bool download,
                  TransferPlan* plan) {
    ExistingTargetChoice choice = ChoiceFromWord(services.store.Read(Settings::ExistingTarget));
    if (choice == ExistingTargetChoice::Overwrite) {
        return true;  // nothing to look at: the target is replaced either way
    }
    HostConnection& connection = *context.connection;
    ExistingTargetFound found;
    found.download = download;
    bool exists = false;
    if (download) {
        found.targetPath = context.localPath;
        found.target = LocalFacts(context.localPath, &exists);
        if (!exists) {
            return true;
        }
        bool sourceThere = false;
        found.source = HostFacts(connection, context.hostName, &sourceThere);
    } else {
        found.targetPath = context.hostName;
        found.target = HostFacts(connection, context.hostName, &exists);
        if (!exists) {
            return true;
        }
        bool sourceThere = false;
        found.source = LocalFacts(context.localPath, &sourceThere);
    }
    if (!ChooseForTarget(context, services, found, &choice)) {
        return false;
    }
    const TargetPlan targetPlan = PlanForExistingTarget(choice, found.source, found.target);
    plan->action = targetPlan.action;
    switch (targetPlan.action) {
        case TargetAction::Skip:
            plan->status = QueueWords::kSkipped;
            break;
        case TargetAction::Complete:
            plan->status = QueueWords::kSuccess;
            plan->tip = QCoreApplication::translate(
                "FileTransfer", "The target already was the whole file; nothing was moved.");
            break;
        case TargetAction::WriteFree: {
            const auto taken = [&](const QString& path) {
                bool there = false;
                if (download) {
                    LocalFacts(path, &there);
                    // A dangling link counts as taken too: writing through it is refused.
                    there = there || QFileInfo(path).isSymLink();
                } else {
                    HostFacts(connection, path, &there);
                }
                return there;
            };
            const QString freeName = FreeName(found.targetPath, taken);
            if (freeName.isEmpty()) {
                plan->action = TargetAction::Skip;
                plan->status = QueueWords::kFailed;
                plan->tip = QCoreApplication::translate("FileTransfer", "No free name beside %1.")
                                .arg(found.targetPath);
                break;
            }
            (download ? context.localPath : context.hostName) = freeName;
            plan->tip = QCoreApplication::translate("FileTransfer", "Written as %1.").arg(freeName);
            break;
        }
        case TargetAction::Write:
        case TargetAction::Resume:
            break;
    }
    return true;
}

}  // namespace

int TransferFile(FtpWorkerContext& context, WorkerServices& services) {
    if (context.server.isEmpty() || context.localPath.isEmpty() || context.hostName.isEmpty() ||
        context.action.isEmpty()) {
        return 1;
    }
    if (!EnsureConnected(context, services)) {
        return 1;
    }
    // The host name is relative to the login folder; no further normalisation, so a
    // login folder "/" gives "//name", which servers read as "/name".
    context.hostName = context.connection->CurrentDirectory() + QLatin1Char('/') + context.hostName;
    const bool download = context.action == QLatin1String("Get");
    bool copied = false;
    HostError error;
    TransferPlan plan;
    if (!context.cancelRequested) {
        ServerCallScope serverCall(context);
        // Only a queued row asks about its target: the editor's upload writes back the
        // file it opened.
        if (context.queueRow >= 0 && !PlanTransfer(context, services, download, &plan)) {
            MarkQueueRowAs(context, services.sink, QueueWords::kCanceled, QString());
            return 1;
        }
        if (!plan.status.isEmpty()) {
            MarkQueueRowAs(context, services.sink, plan.status, plan.tip);
            return 1;
        }
        context.connection->SetSpeedLimits(context.receiveLimit, context.sendLimit);
        QString note;
        if (download && !MakeFolderOf(context.localPath, &error)) {
            copied = false;
        } else if (download && (context.queueRow >= 0 || plan.action == TargetAction::Resume)) {
            // A queued download that is cut leaves its temporary file for the row's next
            // run, which goes on from it.
            HostResume resume;
            resume.partialPath = context.partialPath;
            resume.fromTarget = plan.action == TargetAction::Resume;
            resume.listedSize = context.listedSize;
            copied = context.connection->ResumeGetFile(context.hostName, context.localPath, &resume,
                                                       &error);
            context.partialPath = resume.partialPath;
            note = resume.note;
            if (!copied && ClassifyFailure(context, error) == FailureKind::Canceled) {
                // Only a row that failed keeps what arrived.
                LocalTargetFile::RemoveLeftPartial(std::exchange(context.partialPath, {}));
            }
        } else if (plan.action == TargetAction::Resume) {
            copied = context.connection->ResumePutFile(context.localPath, context.hostName, &note,
                                                       &error);
        } else if (download) {
            copied = context.connection->GetFile(context.hostName, context.localPath, &error);
        } else {
            copied = context.connection->PutFile(context.localPath, context.hostName, &error);
        }
        if (copied && !note.isEmpty()) {
            plan.tip = plan.tip.isEmpty() ? note : plan.tip + QLatin1Char(' ') + note;
        }
    }
    if (!copied) {
        ReportFailure(context, services, error);
        // A transfer that ended in an error is marked too: its row must not stay in its
        // running state for ever.
        MarkQueueRow(context, services.sink, false, FailureReason(error));
    } else {
        MarkQueueRowAs(context, services.sink, QueueWords::kSuccess, plan.tip);
    }
    return 1;
}

int ReadHostFile(FtpWorkerContext& context, WorkerServices& services) {
    if (context.server.isEmpty() || context.sourceName.isEmpty()) {
        return 1;
    }
    if (!EnsureConnected(context, services) || context.cancelRequested) {
        return 1;
    }
    WorkerSink& sink = services.sink;
    HostError error;
    std::unique_ptr<HostTextReader> reader;
    {
        ServerCallScope serverCall(context);
        reader = context.connection->OpenTextFile(context.sourceName, &error);
    }
    if (reader == nullptr) {
        // The text window shows no result of its own, so a file the server will not
        // give is reported; the target keeps what it had.
        if (ClassifyFailure(context, error) != FailureKind::Canceled) {
            services.messenger.Warn(StatusUpdateText(error));
        }
        return 1;
    }
    const QString tooLarge =
        FileOperationFailedText(QStringLiteral("Open"), EFBIG,
                                QCoreApplication::translate("FileTransfer", "File too large"));
    if (reader->Length() > kMaxEditorFileBytes) {
        services.messenger.Warn(tooLarge);
        reader->Close();
        return 1;
    }

    ServerCallScope serverCall(context);
    sink.SetProgressRange(0, ClampToInt(reader->Length()));
    sink.SetProgressPosition(0);
    QByteArray bytes;
    // The start of the text, decoded as it arrives, for the previews only: a host file
    // is read as a local one is (UTF-8, else Latin-1), so once the bytes turn out not
    // to be UTF-8 the previews are Latin-1 too.
    QString preview;
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool latin1 = false;
    std::array<char, kReadBlockSize> block{};
    size_t nextPreview = 0;
    bool failed = false;
    bool tooBig = false;
    for (;;) {
        const qint64 count = reader->Read(block.data(), kReadBlockSize, &error);
        if (count < 0) {
            failed = true;
            break;
        }
        if (count == 0) {
            break;
        }
        // The announced size may be missing or wrong; the text is held in memory.
        if (bytes.size() + count > kMaxEditorFileBytes) {
            services.messenger.Warn(tooLarge);
            tooBig = true;
            break;
        }
        bytes.append(block.data(), count);
        if (nextPreview < std::size(kReadPreviewLengths)) {
            const qsizetype before = preview.size();
            if (!latin1) {
                preview += utf8.decode(QByteArrayView(block.data(), count));
                if (utf8.hasError()) {
                    latin1 = true;
                    preview = QString::fromLatin1(bytes);
                }
            } else {
                preview += QString::fromLatin1(block.data(), count);
            }
            // Blocks may carry the text past several preview lengths at once; the target
            // still sees every preview, in order.
            while (nextPreview < std::size(kReadPreviewLengths) &&
                   kReadPreviewLengths[nextPreview] <= preview.size()) {
                const int length = kReadPreviewLengths[nextPreview++];
                if (length > before) {
                    sink.SetTargetText(context.targetId,
                                       preview.left(length) + QStringLiteral("..."));
                }
            }
            if (nextPreview == std::size(kReadPreviewLengths)) {
                preview = QString();
            }
        }
        sink.SetProgressPosition(ClampToInt(bytes.size()));
    }
    if (failed && ClassifyFailure(context, error) != FailureKind::Canceled) {
        services.messenger.Warn(StatusUpdateText(error));
    } else if (!failed && !tooBig) {
        sink.SetTargetFile(context.targetId, bytes);
    }
    reader->Close();
    reader.reset();
    sink.SetProgressRange(0, 100);
    sink.SetProgressPosition(0);
    return 1;
}
