#pragma once

#include <QHash>
#include <QtGlobal>

#include "core/progress/TransferMeter.h"

// The figures of a whole queue run, as the main window's status line shows them.
struct RunTotals {
    int filesDone = 0;
    int filesQueued = 0;
    qint64 bytesDone = 0;
    qint64 bytesKnown = 0;
    qint64 bytesPerSecond = 0;
    qint64 secondsLeft = -1;  // -1: not known yet
};

// Adds up the files of a queue run: the ones that have ended, the one each worker is
// moving, and the rows still waiting. Sizes become known as files start, so the time
// left counts a waiting row as the average file so far; it is an estimate that
// settles as the run goes on. User-interface thread; times are handed in.
class RunMeter {
public:
    using Clock = TransferMeter::Clock;

    void Begin(Clock::time_point now);
    bool Running() const { return running_; }
    void End() { running_ = false; }

    // The file worker is moving: done bytes of total (negative: size not known).
    void FileProgress(int worker, qint64 done, qint64 total, Clock::time_point now);
    // worker's row has ended, whether its file moved or not; what did move counts.
    void RowEnded(int worker, Clock::time_point now);
    // The rows still waiting to start.
    void SetWaitingRows(int rows) { waitingRows_ = rows; }
    // A worker took a row (its file's bytes arrive later through FileProgress).
    void RowStarted(int worker);

    RunTotals Totals() const;

    // True at most four times a second, as TransferMeter::ReportDue.
    bool ReportDue(Clock::time_point now) { return meter_.ReportDue(now); }

private:
    struct Current {
        qint64 done = 0;
        qint64 total = -1;
    };

    void Measure(Clock::time_point now);

    bool running_ = false;
    TransferMeter meter_;
    QHash<int, Current> current_;  // by worker index
    int rowsEnded_ = 0;
    int filesEnded_ = 0;  // rows that moved bytes, for the average size
    qint64 endedBytes_ = 0;
    int waitingRows_ = 0;
};
