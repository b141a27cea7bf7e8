#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <thread>
#include <vector>

#include "gui/worker/PostedCalls.h"
#include "support/EventWait.h"

namespace {

// Keeps the thread busy, as making a batch of tree items does.
void Spin(int milliseconds) {
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < milliseconds) {
    }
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

    QEventLoop loop;
    QTimer everyPass;
    QObject::connect(&everyPass, &QTimer::timeout, [&] {
        if (!ran.empty() && ran.size() < kCalls) {
            ++timerTicksMidway;
        }
        if (ran.size() == kCalls) {
            loop.quit();
        }
    });
    everyPass.start(0);
    QTimer::singleShot(60000, &loop, [&] {
        ADD_FAILURE() << "the posted calls never all ran";
        loop.quit();
    });
    loop.exec();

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
    EXPECT_TRUE(WaitUntil([&] { return ran.size() == 3; })) << "the held calls never ran";
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

}  // namespace
