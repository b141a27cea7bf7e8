#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <thread>
#include <vector>

#include "gui/worker/PostedCalls.h"

namespace {

// Keeps the thread busy, as making a batch of tree items does.
void Spin(int milliseconds) {
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < milliseconds) {
    }
}

// Runs the event loop, ticking every tickMs, until done says so; a generous deadline
// fails the test instead of hanging it.
void RunLoopUntil(int tickMs, const std::function<bool()>& done, const char* neverText) {
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    tick.start(tickMs);
    QTimer::singleShot(60000, &loop, [&] {
        ADD_FAILURE() << neverText;
        loop.quit();
    });
    loop.exec();
}

// Posted faster than they run, the calls still leave the event loop passes in which a
// timer runs, and they run in the order they were posted, from whichever thread.
TEST(PostedCallsTest, SlowCallsLeaveTheEventLoopRoomAndKeepTheirOrder) {
    constexpr int kCalls = 20;
    PostedCalls calls;
    std::vector<int> ran;
    int timerTicksMidway = 0;
    std::thread poster([&] {
        for (int i = 0; i < kCalls; ++i) {
            calls.Post([&ran, i] {
                Spin(3);
                ran.push_back(i);
            });
        }
    });
    poster.join();

    RunLoopUntil(
        0,
        [&] {
            if (!ran.empty() && ran.size() < kCalls) {
                ++timerTicksMidway;
            }
            return ran.size() == kCalls;
        },
        "the posted calls never all ran");

    ASSERT_EQ(ran.size(), static_cast<size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    }
    // 60 ms of calls against passes of a few milliseconds.
    EXPECT_GE(timerTicksMidway, 3);
}

// Calls held back (a file's end) get no pass of their own however long the event loop
// runs; at the release they all run, in order.
TEST(PostedCallsTest, HeldCallsGoTogetherAtTheRelease) {
    PostedCalls calls;
    std::vector<int> ran;
    std::thread poster([&] {
        calls.Hold();
        calls.Post([&ran] { ran.push_back(0); });
        calls.Post([&ran] { ran.push_back(1); });
    });
    poster.join();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.empty());

    std::thread releaser([&] {
        calls.Post([&ran] { ran.push_back(2); });
        calls.Release();
    });
    releaser.join();
    RunLoopUntil(
        1, [&] { return ran.size() == 3; }, "the held calls never ran");
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

}  // namespace
