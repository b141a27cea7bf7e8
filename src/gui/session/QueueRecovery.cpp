#include "gui/session/QueueRecovery.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/queue/QueueModel.h"
#include "core/session/RecoveryFile.h"
#include "core/settings/Messenger.h"
#include "gui/session/SessionCommands.h"

QueueRecovery::QueueRecovery(SettingsStore& store, QueueModel& queue, QString path, QObject* parent)
    : QObject(parent), store_(store), queue_(queue), path_(std::move(path)) {
    // Started by the first change and not pushed back by later ones, so a queue that
    // changes all the time (a run) is still written once a second.
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMs);
    connect(&delay_, &QTimer::timeout, this, &QueueRecovery::Write);
    connect(&queue_, &QAbstractItemModel::dataChanged, this, &QueueRecovery::Changed);
    connect(&queue_, &QAbstractItemModel::rowsInserted, this, &QueueRecovery::Changed);
    connect(&queue_, &QAbstractItemModel::rowsRemoved, this, &QueueRecovery::Changed);
    connect(&queue_, &QAbstractItemModel::rowsMoved, this, &QueueRecovery::Changed);
    connect(&queue_, &QAbstractItemModel::modelReset, this, &QueueRecovery::Changed);
}

QueueRecovery::~QueueRecovery() {
    if (delay_.isActive()) {
        Write();
    }
}

void QueueRecovery::OfferRestore(Messenger& messenger, SessionCommands& sessions) {
    if (!QFileInfo::exists(path_)) {
        return;
    }
    const bool restore = messenger.AskYesNo(
        QCoreApplication::translate("QueueRecovery",
                                    "Ostrel did not close properly last time, and its queue "
                                    "still had work to do:\r\n\r\n%1\r\n\r\nBring the queue back?")
            .arg(path_));
    if (restore) {
        sessions.RestoreQueue(path_);
    } else {
        RecoveryFile::Remove(path_);
    }
}

void QueueRecovery::SessionSaved() {
    delay_.stop();
    RecoveryFile::Remove(path_);
}

void QueueRecovery::Changed() {
    if (!delay_.isActive()) {
        delay_.start();
    }
}

void QueueRecovery::Write() {
    delay_.stop();
    // A file that cannot be written costs nothing but the safety it gives: the queue
    // itself goes on, and the next change tries again.
    SessionFileIo::FileError ignored;
    RecoveryFile::Update(path_, RecoveryFile::CurrentHeader(store_), queue_.Items(), &ignored);
}
