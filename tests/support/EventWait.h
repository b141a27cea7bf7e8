#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop until condition holds. capMs only guards against a hang; a test
// never depends on how long the wait takes. Returns the condition's last value.
inline bool WaitUntil(const std::function<bool()>& condition, int capMs = 60000) {
    const QDeadlineTimer deadline(capMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return condition();
        }
        // Let queued calls and timers run, in short slices, without spinning the CPU.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
