#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Guards a call that must return, such as a window waiting for a worker thread. When it
// has not returned within the cap, the test program stops at once with a message naming
// the test and the call: a deadlock fails quickly instead of hanging until ctest's
// time-out. The cap only bounds a hang; a working call returns long before it.
class HangGuard {
public:
    explicit HangGuard(std::string what, std::chrono::seconds cap = std::chrono::seconds(60))
        : watcher_([this, what = std::move(what), cap] {
              std::unique_lock lock(mutex_);
              if (!returned_.wait_for(lock, cap, [this] { return done_; })) {
                  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
                  std::fprintf(stderr, "\n%s.%s: %s did not return within %lld s (deadlock?)\n",
                               test != nullptr ? test->test_suite_name() : "?",
                               test != nullptr ? test->name() : "?", what.c_str(),
                               static_cast<long long>(cap.count()));
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          }) {}

    ~HangGuard() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        returned_.notify_all();
        watcher_.join();
    }

    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable returned_;
    bool done_ = false;
    std::thread watcher_;  // last: starts once the members above exist
};
