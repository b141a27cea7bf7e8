#pragma once

#include "core/host/HostConnection.h"
#include "core/log/LogBatcher.h"
#include "core/progress/TransferMeter.h"

class WorkerSink;

// What a worker hears from its connection, passed on through its sink in a measure the
// user-interface thread can take: a file's progress at most four times a second (bytes,
// speed, time left), from a quarter of a second into the file and once at its end, and
// the conversation in batches of lines. Worker thread only: the connection calls it on
// the thread that uses the connection.
class WorkerMonitor : public ConnectionMonitor {
public:
    explicit WorkerMonitor(WorkerSink& sink);

    // An operation under target begins; a file it moves is measured afresh.
    void Begin(quint64 target);
    // The operation has ended: the last progress and every waiting line go over now.
    void End();

    void TransferProgress(qint64 done, qint64 total) override;
    void ConversationLine(LogLine::Kind kind, const QString& text) override;

private:
    void Report();

    WorkerSink& sink_;
    quint64 target_ = 0;
    bool measuring_ = false;
    TransferMeter meter_;
    TransferMeter::Clock::time_point started_{};
    qint64 reportedDone_ = -1;
    LogBatcher batcher_;
};
