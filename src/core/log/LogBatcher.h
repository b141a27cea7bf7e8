#pragma once

#include <chrono>
#include <functional>

#include "core/log/LogLine.h"

// Collects a worker's log lines on its thread and hands them on in batches: at most
// four times a second, or sooner when many lines are waiting, and whatever is left when
// the owner flushes (at the end of each operation). A queued call per line would cost
// the user-interface thread more than the transfer of a small file.
class LogBatcher {
public:
    using Clock = std::chrono::steady_clock;
    using Deliver = std::function<void(LogLines lines)>;
    static constexpr std::chrono::milliseconds kInterval{250};
    static constexpr int kMaxWaiting = 1000;

    explicit LogBatcher(Deliver deliver) : deliver_(std::move(deliver)) {}

    void Add(LogLine line, Clock::time_point now);
    // Hands on what waits when a batch is due; called while a transfer runs, so lines do
    // not sit unseen through a long or stalled operation.
    void Poll(Clock::time_point now);
    void Flush();

private:
    Deliver deliver_;
    LogLines waiting_;
    Clock::time_point lastDelivery_{};
};
