#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A Win32-style event: auto-reset events release one waiter and clear themselves,
// manual-reset events stay set until Reset.
class SyncEvent {
public:
    enum class Mode { AutoReset, ManualReset };

    explicit SyncEvent(Mode mode, bool initiallySet = false) : mode_(mode), set_(initiallySet) {}

    void Set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        if (mode_ == Mode::AutoReset) {
            cv_.notify_one();
        } else {
            cv_.notify_all();
        }
    }

    void Reset() {
        std::lock_guard lock(mutex_);
        set_ = false;
    }

    // Tests the state without waiting; an auto-reset event is consumed by a true answer.
    bool TryWait() {
        std::lock_guard lock(mutex_);
        return ConsumeLocked();
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return set_; });
        ConsumeLocked();
    }

    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [this] { return set_; })) {
            return false;
        }
        return ConsumeLocked();
    }

    bool IsSet() const {
        std::lock_guard lock(mutex_);
        return set_;
    }

private:
    bool ConsumeLocked() {
        if (!set_) {
            return false;
        }
        if (mode_ == Mode::AutoReset) {
            set_ = false;
        }
        return true;
    }

    const Mode mode_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool set_;
};
