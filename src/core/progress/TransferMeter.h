#pragma once

#include <QtGlobal>

#include <chrono>
#include <deque>

// Bytes moved against time for one transfer (or one run): how many, of how many, the
// speed as a moving average over the last few seconds, and the time left. It also says
// when a report is due, so whoever shows the figures redraws at most four times a
// second however often the bytes move. Plain arithmetic on the times it is given: one
// thread at a time, and tests hand in their own clock.
class TransferMeter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kReportInterval{250};
    // The speed looks this far back: long enough to smooth the bursts of a busy line,
    // short enough to follow a change of speed within a few seconds.
    static constexpr std::chrono::milliseconds kSpeedWindow{5000};

    // A new transfer of total bytes (negative: not known) begins at now.
    void Start(qint64 total, Clock::time_point now);
    // The size became known (or changed) after the start.
    void SetTotal(qint64 total) { total_ = total; }
    // done bytes have moved by now; done never goes back.
    void Update(qint64 done, Clock::time_point now);

    // True when a report should go out now: the first after a start, then at most once
    // per kReportInterval. A report that is let through counts as sent.
    bool ReportDue(Clock::time_point now);

    qint64 Done() const { return done_; }
    qint64 Total() const { return total_; }
    bool TotalKnown() const { return total_ >= 0; }
    // Bytes per second over the last kSpeedWindow; 0 before any time has passed.
    qint64 BytesPerSecond() const;
    // Seconds until done reaches total at the present speed; -1 when the size or the
    // speed is not known.
    qint64 SecondsLeft() const;

private:
    struct Sample {
        Clock::time_point time;
        qint64 bytes = 0;
    };

    qint64 total_ = -1;
    qint64 done_ = 0;
    Clock::time_point now_{};
    // Samples at most every kSampleStep, oldest first, covering the speed window.
    std::deque<Sample> samples_;
    bool reported_ = false;
    Clock::time_point lastReport_{};
};

// Seconds to move remaining bytes at bytesPerSecond, rounded up; -1 without a speed.
qint64 SecondsToMove(qint64 remaining, qint64 bytesPerSecond);
