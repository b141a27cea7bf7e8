/*
 * Moves a download's bytes to disk on a second thread: Append fills a chunk of kChunkBytes, and
 * Queue hands it under the mutex to Run, which writes it with WriteWhole and returns the emptied
 * buffer to spare_ for reuse. Drain waits until nothing is queued or being written; the destructor
 * sets stop_ and joins once Run has taken every queued chunk.
 */
#include "core/host/WriteBehind.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

int WriteWhole(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written =
            ::write(fd, data, size < kWritePieceBytes ? size : kWritePieceBytes);
        // EINTR repeats the same piece; a short write moves data on by what went out and loops for
        // the rest.
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

WriteBehind::WriteBehind(int fd) : fd_(fd), thread_([this] { Run(); }) {
    current_.reserve(kChunkBytes);
}

WriteBehind::~WriteBehind() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool WriteBehind::Append(const char* data, size_t size) {
    while (size > 0 && errno_ == 0) {
        const size_t room = kChunkBytes - current_.size();
        const size_t take = size < room ? size : room;
        current_.insert(current_.end(), data, data + take);
        data += take;
        size -= take;
        if (current_.size() == kChunkBytes) {
            Queue();
        }
    }
    return errno_ == 0;
}

bool WriteBehind::Drain() {
    if (!current_.empty()) {
        Queue();
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return errno_ == 0;
}

void WriteBehind::Queue() {
    std::unique_lock lock(mutex_);
    // Blocks while kQueuedChunks chunks wait, which bounds memory; a failed write lets it through
    // at once.
    changed_.wait(lock, [this] { return queue_.size() < kQueuedChunks || errno_ != 0; });
    queue_.push_back(std::move(current_));
    if (!spare_.empty()) {
        current_ = std::move(spare_.back());
        spare_.pop_back();
    } else {
        current_ = std::vector<char>();
        current_.reserve(kChunkBytes);
    }
    lock.unlock();
    changed_.notify_all();
}

void WriteBehind::Run() {
    for (;;) {
        std::vector<char> chunk;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;  // stopped with nothing left
            }
            chunk = std::move(queue_.front());
            queue_.pop_front();
            // writing_ keeps Drain waiting for this chunk even though it has left the queue.
            writing_ = true;
        }
        // After a failure, later chunks are taken but not written, so the queue still empties and
        // Drain and the destructor return.
        if (errno_ == 0) {
            const int failure = WriteWhole(fd_, chunk.data(), chunk.size());
            if (failure != 0) {
                errno_ = failure;
            }
        }
        chunk.clear();
        {
            std::lock_guard lock(mutex_);
            writing_ = false;
            spare_.push_back(std::move(chunk));
        }
        changed_.notify_all();
    }
}
