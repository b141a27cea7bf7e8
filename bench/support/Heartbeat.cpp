/*
 * Tracks the longest stretch between beats of a repeating precise timer; each beat and each
 * explicit Note() closes the current gap and starts a new one.
 */
#include "support/Heartbeat.h"

Heartbeat::Heartbeat(int intervalMs) : intervalMs_(intervalMs) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        Note();
        if (onBeat_) {
            onBeat_();
        }
    });
}

void Heartbeat::Start() {
    // Resets the record, so a Heartbeat that is started again reports only its latest run.
    longestGapMs_ = 0;
    longestGapEndMs_ = 0;
    clock_.start();
    sinceBeat_.start();
    timer_.start(intervalMs_);
}

void Heartbeat::Note() {
    const double gap = sinceBeat_.nsecsElapsed() / 1e6;
    if (gap > longestGapMs_) {
        longestGapMs_ = gap;
        longestGapEndMs_ = ElapsedMs();
    }
    sinceBeat_.restart();
}

void Heartbeat::Stop() {
    timer_.stop();
}
