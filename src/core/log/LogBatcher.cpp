/*
 * Queues lines in waiting_ and swaps them out whole to deliver_. Add flushes once kMaxWaiting
 * lines wait, Poll flushes after kInterval since the last delivery, and Flush does nothing on an
 * empty queue.
 */
#include "core/log/LogBatcher.h"

void LogBatcher::Add(LogLine line, Clock::time_point now) {
    waiting_.append(std::move(line));
    if (waiting_.size() >= kMaxWaiting) {
        Flush();
        lastDelivery_ = now;
    } else {
        Poll(now);
    }
}

void LogBatcher::Poll(Clock::time_point now) {
    if (!waiting_.isEmpty() && now - lastDelivery_ >= kInterval) {
        Flush();
        lastDelivery_ = now;
    }
}

void LogBatcher::Flush() {
    if (waiting_.isEmpty()) {
        return;
    }
    LogLines batch;
    batch.swap(waiting_);
    deliver_(std::move(batch));
}
