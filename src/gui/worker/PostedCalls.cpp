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

void PostedCalls::Post(std::function<void()> call) {
    bool postPass = false;
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(call));
        postPass = PassWanted();
    }
    if (postPass) {
        QMetaObject::invokeMethod(this, &PostedCalls::RunPass, Qt::QueuedConnection);
    }
}

void PostedCalls::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void PostedCalls::Release() {
    bool postPass = false;
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        postPass = PassWanted();
    }
    if (postPass) {
        QMetaObject::invokeMethod(this, &PostedCalls::RunPass, Qt::QueuedConnection);
    }
}

void PostedCalls::RunPass() {
    {
        std::lock_guard lock(mutex_);
        passPosted_ = false;
    }
    QElapsedTimer spent;
    spent.start();
    do {
        std::function<void()> call;
        bool postPass = false;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                return;
            }
            call = std::move(waiting_.front());
            waiting_.pop_front();
            postPass = PassWanted();
        }
        if (postPass) {
            QMetaObject::invokeMethod(this, &PostedCalls::RunPass, Qt::QueuedConnection);
        }
        call();
    } while (spent.elapsed() < kMsPerPass);
}
