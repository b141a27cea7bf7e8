#include "core/ftp/WorkerHandlers.h"

#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "core/ftp/FtpWorkerContext.h"
#include "core/ftp/WorkerSink.h"

namespace {

struct ExtensionImage {
    const char* extension;
    int image;
};

// Tested in this order; a later match replaces an earlier one.
constexpr ExtensionImage kExtensionImages[] = {
    {".txt", 7},  {".htm", 8},  {".html", 8}, {".jpg", 9},  {".bmp", 9},
    {".gif", 9},  {".avi", 9},  {".ocx", 10}, {".doc", 11}, {".mpg", 13},
    {".wav", 14}, {".mp3", 14}, {".hlp", 15}, {".chm", 15},
};
constexpr int kFileImage = 3;
constexpr int kSpreadsheetImage = 12;
constexpr int kSpreadsheetRow = 9;  // ".xl" stands between ".doc" and ".mpg"

bool EndsWithNoCase(const QString& name, const char* extension) {
    return name.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// Spreadsheets: every extension that begins with "xl" (.xl, .xls, .xlsx, .xlsm, .xlt).
bool IsSpreadsheetName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot + 1).startsWith(QLatin1String("xl"), Qt::CaseInsensitive);
}

}  // namespace

bool IsOperationCode(int operation) {
    switch (operation) {
        case Ids::kOpFileTransfer:
        case Ids::kOpOpenFile:
        case Ids::kOpTreeHost:
        case Ids::kOpRemoveHostFile:
        case Ids::kOpRemoveHostDirectory:
        case Ids::kOpRenameHostFile:
        case Ids::kOpNewHostDirectory:
        case Ids::kOpConnectOnly:
            return true;
        default:
            return false;
    }
}

bool IsHostFolderText(const QString& text) {
    return text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'));
}

QString BuildHostPath(const QStringList& textsBelowRoot) {
    return QLatin1Char('/') + textsBelowRoot.join(QString());
}

int ImageForFileName(const QString& name) {
    int image = kFileImage;
    int row = 0;
    for (const ExtensionImage& entry : kExtensionImages) {
        if (row == kSpreadsheetRow && IsSpreadsheetName(name)) {
            image = kSpreadsheetImage;
        }
        if (EndsWithNoCase(name, entry.extension)) {
            image = entry.image;
        }
        ++row;
    }
    return image;
}

QString NameAfterDirectory(const QString& currentDirectory, const QString& name) {
    const bool separatorNeeded = !name.startsWith(QLatin1Char('/')) &&
                                 !currentDirectory.endsWith(QLatin1Char('/')) &&
                                 !currentDirectory.endsWith(QLatin1Char('\\'));
    return separatorNeeded ? QLatin1Char('/') + name : name;
}

FailureKind ClassifyFailure(const FtpWorkerContext& context, const FtpError& error) {
    if (context.cancelRequested || error.kind == FtpErrorKind::Cancelled) {
        return FailureKind::Canceled;
    }
    switch (error.kind) {
        case FtpErrorKind::ServerReply:
        case FtpErrorKind::Refused:
            return FailureKind::Refused;
        case FtpErrorKind::LocalFile:
            return FailureKind::LocalFile;
        default:
            return FailureKind::Service;
    }
}

void MarkQueueRow(FtpWorkerContext& context, WorkerSink& sink, bool success) {
    if (context.queueRow >= 0) {
        sink.MarkQueueRow(context.targetId, context.queueRow, success);
    }
}

ServerCallScope::ServerCallScope(FtpWorkerContext& context) : context_(context) {
    context_.inServerCall = true;
}

ServerCallScope::~ServerCallScope() {
    context_.inServerCall = false;
}
