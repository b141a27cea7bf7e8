/*
 * Tracks each worker's current file in current_, keyed by worker. When a row ends, its bytes fold
 * into endedBytes_, and the sum of ended and current bytes feeds one TransferMeter started with an
 * unknown total. Totals reads that meter for bytes and speed and estimates the time left. Begin
 * resets every count and must come before a run's updates.
 */
#include "core/progress/RunMeter.h"

#include <algorithm>

void RunMeter::Begin(Clock::time_point now) {
    running_ = true;
    meter_.Start(-1, now);
    current_.clear();
    rowsEnded_ = 0;
    filesEnded_ = 0;
    endedBytes_ = 0;
    waitingRows_ = 0;
}

void RunMeter::RowStarted(int worker) {
    current_.insert(worker, Current{});
}

void RunMeter::FileProgress(int worker, qint64 done, qint64 total, Clock::time_point now) {
    Current& current = current_[worker];
    current.done = done;
    current.total = total;
    Measure(now);
}

void RunMeter::RowEnded(int worker, Clock::time_point now) {
    const auto it = current_.constFind(worker);
    if (it != current_.cend()) {
        // A row counts as a moved file only when bytes moved or its size was known, so a row that
        // never reported progress does not pull the average size down.
        if (it->done > 0 || it->total >= 0) {
            ++filesEnded_;
            endedBytes_ += it->done;
        }
        current_.erase(it);
    }
    ++rowsEnded_;
    Measure(now);
}

void RunMeter::Measure(Clock::time_point now) {
    qint64 done = endedBytes_;
    for (const Current& current : current_) {
        done += current.done;
    }
    meter_.Update(done, now);
}

RunTotals RunMeter::Totals() const {
    RunTotals totals;
    totals.filesDone = rowsEnded_;
    totals.filesQueued = rowsEnded_ + static_cast<int>(current_.size()) + waitingRows_;
    totals.bytesDone = meter_.Done();
    totals.bytesKnown = endedBytes_;
    qint64 remaining = 0;
    qint64 knownSizes = endedBytes_;
    int knownFiles = filesEnded_;
    int unknownFiles = waitingRows_;
    for (const Current& current : current_) {
        if (current.total >= 0) {
            totals.bytesKnown += current.total;
            remaining += std::max<qint64>(0, current.total - current.done);
            knownSizes += current.total;
            ++knownFiles;
        } else {
            totals.bytesKnown += current.done;
            ++unknownFiles;
        }
    }
    totals.bytesPerSecond = meter_.BytesPerSecond();
    if (unknownFiles > 0) {
        if (knownFiles == 0) {
            return totals;  // nothing to go by yet
        }
        // Waiting rows and current files of unknown size each count as the average known file: 30
        // MB over 3 known files with 2 unknown adds 20 MB.
        remaining += knownSizes / knownFiles * unknownFiles;
    }
    totals.secondsLeft = SecondsToMove(remaining, totals.bytesPerSecond);
    return totals;
}
