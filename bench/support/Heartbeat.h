#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// What a user feels of a run: a precise timer on the user-interface thread beats every
// few milliseconds, and the longest time between two beats is the longest the window went
// without answering.
class Heartbeat {
public:
    static constexpr int kDefaultIntervalMs = 10;

    explicit Heartbeat(int intervalMs = kDefaultIntervalMs);

    // Called after each beat has been counted (a run that polls for its end).
    void OnBeat(std::function<void()> onBeat) { onBeat_ = std::move(onBeat); }

    // Starts the clock and the beats.
    void Start();
    // Counts the time since the last beat, as a beat would: a call that returns before
    // its work is done must not hide the time it took.
    void Note();
    // No more beats.
    void Stop();

    int IntervalMs() const { return intervalMs_; }
    double ElapsedMs() const { return clock_.nsecsElapsed() / 1e6; }
    double LongestGapMs() const { return longestGapMs_; }
    // When the longest gap ended, from Start().
    double LongestGapEndMs() const { return longestGapEndMs_; }

private:
    int intervalMs_;
    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer sinceBeat_;
    double longestGapMs_ = 0;
    double longestGapEndMs_ = 0;
    std::function<void()> onBeat_;
};
