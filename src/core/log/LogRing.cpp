/*
 * Keeps the newest lines in a vector used as a circular buffer. The vector grows by push_back
 * until it holds capacity_ lines; after that each new line overwrites the oldest at first_ and
 * moves first_ on. At maps a logical index through first_, and the text functions format the lines
 * from oldest to newest.
 */
#include "core/log/LogRing.h"

#include <algorithm>

LogRing::LogRing(int capacity) : capacity_(std::max(1, capacity)) {}

void LogRing::Append(const LogLines& lines) {
    // A batch larger than the ring keeps only its own last lines.
    const qsizetype skip = std::max<qsizetype>(0, lines.size() - capacity_);
    // total_ counts the lines the skip drops as well, and Clear does not reset it.
    total_ += lines.size();
    for (qsizetype i = skip; i < lines.size(); ++i) {
        if (lines_.size() < static_cast<size_t>(capacity_)) {
            lines_.push_back(lines[i]);
            ++count_;
        } else if (count_ < capacity_) {
            lines_[(first_ + count_) % capacity_] = lines[i];
            ++count_;
        } else {
            lines_[first_] = lines[i];
            first_ = (first_ + 1) % capacity_;
        }
    }
}

void LogRing::Clear() {
    lines_.clear();
    first_ = 0;
    count_ = 0;
}

const LogLine& LogRing::At(int index) const {
    return lines_[(first_ + index) % capacity_];
}

QString LogRing::Text() const {
    return LastLinesText(count_);
}

QString LogRing::LastLinesText(int count) const {
    count = std::clamp(count, 0, count_);
    QString text;
    for (int i = count_ - count; i < count_; ++i) {
        text += FormatLogLine(At(i));
        text += QLatin1Char('\n');
    }
    return text;
}
