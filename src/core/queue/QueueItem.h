#pragma once

#include <QString>

// One row of the transfer queue: four texts, shown as the queue list's four columns in
// this order.
struct QueueItem {
    QString status;
    QString action;
    QString clientName;
    QString hostName;

    friend bool operator==(const QueueItem&, const QueueItem&) = default;
};

// The words a row's action and status hold. Actions are compared exactly, case included.
namespace QueueWords {
inline const QString kSend = QStringLiteral("Send");
inline const QString kGet = QStringLiteral("Get");
inline const QString kDelete = QStringLiteral("Delete");
inline const QString kRename = QStringLiteral("Rename");
inline const QString kOpen = QStringLiteral("Open");
inline const QString kNewHostDir = QStringLiteral("NewHostDir");

// Waiting: the only status the queue execution picks up.
inline const QString kPending = QStringLiteral("Pending");
inline const QString kTransferring = QStringLiteral("Transfer of Files...");
inline const QString kRemovingFile = QStringLiteral("Remove File...");
inline const QString kRemovingDirectory = QStringLiteral("Remove Directory...");
inline const QString kRenaming = QStringLiteral("Rename File...");
inline const QString kMakingDirectory = QStringLiteral("New Directory...");
inline const QString kOpening = QStringLiteral("Open File...");
inline const QString kSuccess = QStringLiteral("Success");
inline const QString kFailed = QStringLiteral("Failed");
inline const QString kCanceled = QStringLiteral("Canceled");
// A transfer whose target existed and was left as it was, by the user's choice.
inline const QString kSkipped = QStringLiteral("Skipped");
}  // namespace QueueWords
