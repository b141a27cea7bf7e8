#include "gui/worker/PostedCalls.h"

#include <QElapsedTimer>

#include <utility>

namespace {

// How long one pass of the event loop runs the calls.
constexpr qint64 kMsPerPass = 8;

}  // namespace

bool PostedCalls::PassWanted() {
    return !held_ && !waiting_.empty() && !std::exchange(passPosted_, true);
}

void PostedCalls::PostPassIfWanted(std::unique_lock<std::mutex>& lock) {
    const bool wanted = PassWanted();
    // The pass may start on the window's thread at once: it must find the mutex free.
    lock.unlock();
    if (wanted) {
        QMetaObject::invokeMethod(this, &PostedCalls::RunPass, Qt::QueuedConnection);
    }
}

void PostedCalls::Post(std::function<void()> call) {
    std::unique_lock lock(mutex_);
    waiting_.push_back(std::move(call));
    PostPassIfWanted(lock);
}

void PostedCalls::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void PostedCalls::Release() {
    std::unique_lock lock(mutex_);
    held_ = false;
    PostPassIfWanted(lock);
}

void PostedCalls::RunPass() {
    {
        std::lock_guard lock(mutex_);
        passPosted_ = false;
    }
    QElapsedTimer spent;
    spent.start();
    do {
        std::unique_lock lock(mutex_);
        if (waiting_.empty()) {
            return;
        }
        std::function<void()> call = std::move(waiting_.front());
        waiting_.pop_front();
        PostPassIfWanted(lock);
        call();
    } while (spent.elapsed() < kMsPerPass);
}
