#pragma once

#include <QString>

#include <vector>

#include "core/log/LogLine.h"

// The last lines of the conversation, at most a fixed number: the oldest line gives way
// to the newest, so a long run keeps memory flat. User-interface thread.
class LogRing {
public:
    static constexpr int kDefaultCapacity = 10'000;

    explicit LogRing(int capacity = kDefaultCapacity);

    void Append(const LogLines& lines);
    void Clear();

    int Capacity() const { return capacity_; }
    int Count() const { return count_; }
    // index 0 is the oldest line kept.
    const LogLine& At(int index) const;
    // Every line ever appended, the ones given way included: a view that has shown
    // TotalAppended() lines before knows how many are new.
    qint64 TotalAppended() const { return total_; }

    // The kept lines, formatted, oldest first, each ending in a line feed: what Copy
    // puts on the clipboard and Save writes.
    QString Text() const;
    // The newest count lines, formatted as Text.
    QString LastLinesText(int count) const;

private:
    int capacity_;
    std::vector<LogLine> lines_;
    int first_ = 0;  // where the oldest line is
    int count_ = 0;
    qint64 total_ = 0;
};
