#include <gtest/gtest.h>

#include <climits>

#include "core/settings/SessionLimits.h"
#include "support/TempSettings.h"

namespace {

using namespace SessionLimits;

// Whatever the store holds, the worker count stays within 1..50: a hand-edited
// "Members=100000" once built 100,000 workers.
TEST(SessionLimitsTest, WorkerCountStaysWithinOneToFifty) {
    const struct {
        const char* text;
        int workers;
    } cases[] = {
        {"7", 7}, {"50", 50}, {"51", 50}, {"100000", 50}, {"99999999999999", 50},
        {"0", 1}, {"-4", 1},  {"abc", 1}, {"", 1},        {" 12 connections", 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorkerCountFromText(QString::fromLatin1(c.text)), c.workers) << c.text;
    }
}

// Minutes stay within the session editor's 2..7200, so minutes x 60 cannot overflow; a
// text that is no number behaves as the default of the reader.
TEST(SessionLimitsTest, TimeoutMinutesStayInTheEditorsRangeAndNonNumbersTakeTheDefault) {
    const struct {
        const char* text;
        int minutes;
    } cases[] = {
        {"30", 30},  {"2", 2},       {"1", 2},       {"0", 2},
        {"-5", 2},   {"7200", 7200}, {"7201", 7200}, {"99999999999", 7200},
        {"none", 9}, {"", 9},        {"  +15m", 15}, {"-", 9},
        {"m15", 9},
    };
    for (const auto& c : cases) {
        const int minutes = TimeoutMinutesFromText(QString::fromLatin1(c.text), 9);
        EXPECT_EQ(minutes, c.minutes) << '"' << c.text << '"';
        EXPECT_LE(minutes, INT_MAX / 60) << c.text;
    }
}

// Each reader applies its own default: 2 minutes for a worker, 5 in the editor.
TEST(SessionLimitsTest, StoreReadersApplyTheirOwnDefaults) {
    TempSettings temp;
    SettingsStore& store = temp.Store();
    EXPECT_EQ(ReadWorkerCount(store), 10);
    EXPECT_EQ(ReadTimeoutMinutes(store, Settings::TimeoutInWorker), 2);
    EXPECT_EQ(ReadTimeoutMinutes(store, Settings::TimeoutInEditor), 5);
    store.Write(Settings::TimeoutInWorker, "soon");
    store.Write(Settings::Members, "100000");
    EXPECT_EQ(ReadTimeoutMinutes(store, Settings::TimeoutInWorker), 2);
    EXPECT_EQ(ReadTimeoutMinutes(store, Settings::TimeoutInEditor), 5);
    EXPECT_EQ(ReadWorkerCount(store), 50);
}

}  // namespace
