#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Messenger;
class QueueModel;
class SessionCommands;
class SettingsStore;

// Keeps the queue safe from a crash: while rows have work ahead, the queue is written to
// the recovery file (core/session/RecoveryFile) within a second of each change to it, and
// the file goes once nothing is left to do or the user has saved the session. At start,
// a file left behind by a program that did not close is offered back.
class QueueRecovery : public QObject {
    Q_OBJECT
public:
    // The longest a change waits before it is in the file.
    static constexpr int kDelayMs = 1000;

    QueueRecovery(SettingsStore& store, QueueModel& queue, QString path, QObject* parent = nullptr);
    // Writes what is still waiting: a close while rows are pending is no crash, but the
    // file then says how the queue ended.
    ~QueueRecovery() override;

    // Asks whether to bring back the queue of a file left behind; Yes reads it into the
    // queue through sessions (the rows come back "Pending"), No removes it. Nothing is
    // asked when there is no file. Call before the queue is watched changes.
    void OfferRestore(Messenger& messenger, SessionCommands& sessions);
    // The user saved the session: the file is no longer needed.
    void SessionSaved();

    const QString& Path() const { return path_; }

private:
    void Changed();
    void Write();

    SettingsStore& store_;
    QueueModel& queue_;
    QString path_;
    QTimer delay_;
};
