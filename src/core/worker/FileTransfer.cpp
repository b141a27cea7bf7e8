#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

#include "core/editor/EditorText.h"
#include "core/settings/MessageTexts.h"
#include "core/settings/Messenger.h"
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

bool EnsureConnected(FtpWorkerContext& context, WorkerServices& services) {
    if (!context.connected) {
        services.connect();
    }
    return context.connected && context.connection != nullptr;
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
    bool copied = false;
    HostError error;
    if (!context.cancelRequested) {
        ServerCallScope serverCall(context);
        context.connection->SetSpeedLimits(context.receiveLimit, context.sendLimit);
        if (context.action == QLatin1String("Get")) {
            copied = context.connection->GetFile(context.hostName, context.localPath, &error);
        } else {
            copied = context.connection->PutFile(context.localPath, context.hostName, &error);
        }
    }
    if (!copied) {
        ReportFailure(context, services, error);
    }
    // A transfer that ended in an error is marked too: its row must not stay in its
    // running state for ever.
    MarkQueueRow(context, services.sink, copied, FailureReason(error));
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
        FileOperationFailedText(QStringLiteral("Open"), EFBIG, QStringLiteral("File too large"));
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
