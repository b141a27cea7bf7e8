/*
 * Checks the retry pauses of transfers: PauseBefore doubles the base pause with each retry, and
 * WaitBefore waits out that pause unless its cancel check answers true.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/host/TransferRetry.h"

namespace {

TEST(TransferRetry, PauseDoublesWithEachRetry) {
    using std::chrono::milliseconds;
    EXPECT_EQ(TransferRetry::PauseBefore(1, milliseconds(2000)), milliseconds(2000));
    EXPECT_EQ(TransferRetry::PauseBefore(2, milliseconds(2000)), milliseconds(4000));
    EXPECT_EQ(TransferRetry::PauseBefore(3, milliseconds(2000)), milliseconds(8000));
    // Retry 0 gets the bare base pause, and by retry 20 the doubling has stopped at 80 ms.
    EXPECT_EQ(TransferRetry::PauseBefore(0, milliseconds(5)), milliseconds(5));
    EXPECT_EQ(TransferRetry::PauseBefore(20, milliseconds(5)), milliseconds(80));
}

// A cancel ends the pause at once, however long it was to be.
TEST(TransferRetry, ACancelEndsThePause) {
    // A cancel makes WaitBefore answer false.
    EXPECT_FALSE(TransferRetry::WaitBefore(3, std::chrono::hours(1), [] { return true; }));
    EXPECT_TRUE(TransferRetry::WaitBefore(1, std::chrono::milliseconds(1), [] { return false; }));
}

}  // namespace
