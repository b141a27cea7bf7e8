#include <gtest/gtest.h>

#include "core/progress/ProgressText.h"
#include "core/progress/RunMeter.h"
#include "core/progress/TransferMeter.h"
#include "core/progress/TransferPacer.h"
#include "support/QStringPrinter.h"

namespace {

using Clock = TransferMeter::Clock;
using std::chrono::milliseconds;

Clock::time_point At(int ms) {
    return Clock::time_point(milliseconds(ms));
}

// The speed is the average over the last five seconds: a burst long ago no longer
// counts, and a file that slows down shows it within the window.
TEST(TransferMeterTest, SpeedIsTheAverageOfTheLastSecondsOnly) {
    TransferMeter meter;
    meter.Start(100'000'000, At(0));
    EXPECT_EQ(meter.BytesPerSecond(), 0);
    EXPECT_EQ(meter.SecondsLeft(), -1);
    // 1 MB/s for ten seconds, in steps of 50 ms as libcurl reports.
    qint64 done = 0;
    for (int ms = 50; ms <= 10'000; ms += 50) {
        done += 50'000;
        meter.Update(done, At(ms));
    }
    EXPECT_NEAR(meter.BytesPerSecond(), 1'000'000, 25'000);
    EXPECT_NEAR(meter.SecondsLeft(), 90, 3);
    // Then 100 kB/s: five seconds later the average has forgotten the fast part.
    for (int ms = 10'050; ms <= 16'000; ms += 50) {
        done += 5'000;
        meter.Update(done, At(ms));
    }
    EXPECT_NEAR(meter.BytesPerSecond(), 100'000, 10'000);
    EXPECT_EQ(meter.Done(), done);
}

TEST(TransferMeterTest, UnknownSizeHasNoTimeLeftAndDoneNeverGoesBack) {
    TransferMeter meter;
    meter.Start(-1, At(0));
    meter.Update(4096, At(1000));
    meter.Update(1024, At(1500));  // a late, stale report
    EXPECT_EQ(meter.Done(), 4096);
    EXPECT_FALSE(meter.TotalKnown());
    EXPECT_GT(meter.BytesPerSecond(), 0);
    EXPECT_EQ(meter.SecondsLeft(), -1);
    meter.SetTotal(8192);
    EXPECT_GE(meter.SecondsLeft(), 1);
}

// Reports go out at most four times a second however often bytes arrive; the first
// after a start goes at once.
TEST(TransferMeterTest, ReportsAtMostFourTimesASecond) {
    TransferMeter meter;
    meter.Start(1000, At(0));
    int reports = 0;
    for (int ms = 0; ms < 2000; ms += 5) {
        meter.Update(ms / 2, At(ms));
        reports += meter.ReportDue(At(ms)) ? 1 : 0;
    }
    EXPECT_EQ(reports, 8);
    meter.Start(1000, At(2001));
    EXPECT_TRUE(meter.ReportDue(At(2001)));
}

TEST(SecondsToMoveTest, RoundsUpAndNeedsASpeed) {
    EXPECT_EQ(SecondsToMove(1000, 0), -1);
    EXPECT_EQ(SecondsToMove(0, 10), 0);
    EXPECT_EQ(SecondsToMove(1001, 1000), 2);
}

// A run of four rows, two workers: files done of queued, bytes of the files known so
// far, and a time left that counts a waiting row as the average file.
TEST(RunMeterTest, AddsUpEndedRunningAndWaitingRows) {
    RunMeter run;
    run.Begin(At(0));
    run.SetWaitingRows(2);
    run.RowStarted(0);
    run.RowStarted(1);
    run.FileProgress(0, 500'000, 1'000'000, At(500));
    run.FileProgress(1, 500'000, 1'000'000, At(1000));
    RunTotals totals = run.Totals();
    EXPECT_EQ(totals.filesDone, 0);
    EXPECT_EQ(totals.filesQueued, 4);
    EXPECT_EQ(totals.bytesDone, 1'000'000);
    EXPECT_EQ(totals.bytesKnown, 2'000'000);
    EXPECT_EQ(totals.bytesPerSecond, 1'000'000);
    // 1 MB left of the two running, 2 MB for the two waiting, at 1 MB/s.
    EXPECT_EQ(totals.secondsLeft, 3);

    run.FileProgress(0, 1'000'000, 1'000'000, At(1500));
    run.RowEnded(0, At(1500));
    run.SetWaitingRows(1);
    run.RowStarted(0);
    totals = run.Totals();
    EXPECT_EQ(totals.filesDone, 1);
    EXPECT_EQ(totals.filesQueued, 4);
    EXPECT_EQ(totals.bytesDone, 1'500'000);
    EXPECT_EQ(totals.bytesKnown, 2'000'000);
}

TEST(RunMeterTest, NoTimeLeftBeforeAnySizeIsKnown) {
    RunMeter run;
    run.Begin(At(0));
    run.SetWaitingRows(10);
    run.RowStarted(0);
    run.FileProgress(0, 100, -1, At(1000));
    const RunTotals totals = run.Totals();
    EXPECT_EQ(totals.bytesDone, 100);
    EXPECT_EQ(totals.secondsLeft, -1);
    EXPECT_GT(totals.bytesPerSecond, 0);
}

// A row that ended without moving a byte (a failed login, a delete) counts as done but
// does not drag the average file size down.
TEST(RunMeterTest, RowsWithoutBytesDoNotCountAsFiles) {
    RunMeter run;
    run.Begin(At(0));
    run.RowStarted(0);
    run.RowEnded(0, At(10));
    run.RowStarted(0);
    run.FileProgress(0, 1000, 1000, At(1000));
    run.RowEnded(0, At(1000));
    run.SetWaitingRows(1);
    const RunTotals totals = run.Totals();
    EXPECT_EQ(totals.filesDone, 2);
    EXPECT_EQ(totals.filesQueued, 3);
    EXPECT_EQ(totals.bytesKnown, 1000);
    EXPECT_EQ(totals.secondsLeft, SecondsToMove(1000, totals.bytesPerSecond));
}

TEST(ProgressTextTest, Texts) {
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {
        {0, "0 B"},          {1023, "1023 B"},      {1024, "1.0 kB"},
        {1536, "1.5 kB"},    {10 << 20, "10.0 MB"}, {qint64(3) << 30, "3.0 GB"},
        {qint64(5) << 40, "5.0 TB"}, {qint64(2048) << 40, "2048.0 TB"},
    };
    for (const auto& c : sizes) {
        EXPECT_EQ(ProgressText::Bytes(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    }
    EXPECT_EQ(ProgressText::Duration(5), QStringLiteral("0:05"));
    EXPECT_EQ(ProgressText::Duration(750), QStringLiteral("12:30"));
    EXPECT_EQ(ProgressText::Duration(3723), QStringLiteral("1:02:03"));
    EXPECT_EQ(ProgressText::File(1536, 10 << 20, 870400, 12),
              QStringLiteral("1.5 kB of 10.0 MB, 850.0 kB/s, 0:12 left"));
    EXPECT_EQ(ProgressText::File(1536, 10 << 20, 0, -1),
              QStringLiteral("1.5 kB of 10.0 MB, 0 B/s"));
    EXPECT_EQ(ProgressText::File(1536, -1, 870400, -1), QStringLiteral("1.5 kB, 850.0 kB/s"));
    RunTotals totals;
    totals.filesDone = 3;
    totals.filesQueued = 2000;
    totals.bytesDone = 15 << 20;
    totals.bytesKnown = 40 << 20;
    totals.bytesPerSecond = 1 << 20;
    totals.secondsLeft = 21;
    EXPECT_EQ(ProgressText::Run(totals),
              QStringLiteral("Files 3 of 2000, 15.0 MB of 40.0 MB, 1.0 MB/s, 0:21 left"));
}

TEST(TransferPacerTest, WaitsOnlyWhileAheadOfTheLimit) {
    struct Case {
        qint64 limit, done, elapsed, wait;
    };
    const Case cases[] = {
        {0, 10'000'000, 1, 0},          // no limit
        {1000, 0, 0, 0},                // nothing moved yet
        {1000, 500, 100, 400},          // half a second due, a tenth gone
        {1000, 500, 500, 0},            // on time
        {1000, 500, 900, 0},            // behind: never a wait to catch up with
        {32 * 1024, 64 * 1024, 0, 2000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransferPacer(c.limit).WaitMsecs(c.done, c.elapsed), c.wait)
            << c.limit << " B/s, " << c.done << " B after " << c.elapsed << " ms";
    }
}

}  // namespace
