#include "core/progress/TransferMeter.h"

#include <algorithm>

namespace {

// libcurl reports progress many times a second; keeping one sample per tenth of a
// second is plenty for a five-second average and keeps the list short.
constexpr std::chrono::milliseconds kSampleStep{100};

}  // namespace

qint64 SecondsToMove(qint64 remaining, qint64 bytesPerSecond) {
    if (bytesPerSecond <= 0) {
        return -1;
    }
    if (remaining <= 0) {
        return 0;
    }
    return (remaining + bytesPerSecond - 1) / bytesPerSecond;
}

void TransferMeter::Start(qint64 total, Clock::time_point now) {
    total_ = total;
    done_ = 0;
    now_ = now;
    samples_.clear();
    samples_.push_back({now, 0});
    reported_ = false;
}

void TransferMeter::Update(qint64 done, Clock::time_point now) {
    if (samples_.empty()) {
        Start(total_, now);
    }
    done_ = std::max(done_, done);
    now_ = std::max(now_, now);
    if (now_ - samples_.back().time >= kSampleStep) {
        samples_.push_back({now_, done_});
    }
    // Keep one sample at or before the window's start, so the average always spans it.
    while (samples_.size() > 1 && now_ - samples_[1].time >= kSpeedWindow) {
        samples_.pop_front();
    }
}

bool TransferMeter::ReportDue(Clock::time_point now) {
    if (reported_ && now - lastReport_ < kReportInterval) {
        return false;
    }
    reported_ = true;
    lastReport_ = now;
    return true;
}

qint64 TransferMeter::BytesPerSecond() const {
    if (samples_.empty()) {
        return 0;
    }
    const Sample& oldest = samples_.front();
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(now_ - oldest.time);
    if (span.count() <= 0) {
        return 0;
    }
    return (done_ - oldest.bytes) * 1000 / span.count();
}

qint64 TransferMeter::SecondsLeft() const {
    if (!TotalKnown()) {
        return -1;
    }
    return SecondsToMove(total_ - done_, BytesPerSecond());
}
