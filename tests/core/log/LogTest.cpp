#include <QDateTime>

#include <gtest/gtest.h>

#include "core/log/LogBatcher.h"
#include "core/log/LogLine.h"
#include "core/log/LogRing.h"
#include "support/QStringPrinter.h"

namespace {

using Clock = LogBatcher::Clock;
using std::chrono::milliseconds;

LogLine Line(const QString& text, LogLine::Kind kind = LogLine::Kind::Received) {
    LogLine line;
    line.kind = kind;
    line.worker = 2;
    line.text = text;
    return line;
}

LogLines Lines(int from, int count) {
    LogLines lines;
    for (int i = from; i < from + count; ++i) {
        lines.append(Line(QString::number(i)));
    }
    return lines;
}

// The ring keeps the newest lines, oldest first, whatever the sizes of the batches.
TEST(LogRingTest, KeepsTheNewestLinesInOrder) {
    LogRing ring(5);
    ring.Append(Lines(0, 3));
    ASSERT_EQ(ring.Count(), 3);
    EXPECT_EQ(ring.At(0).text, QStringLiteral("0"));
    ring.Append(Lines(3, 4));  // wraps: 2..6 stay
    ASSERT_EQ(ring.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ring.At(i).text, QString::number(i + 2));
    }
    ring.Append(Lines(7, 12));  // a batch larger than the ring
    ASSERT_EQ(ring.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ring.At(i).text, QString::number(i + 14));
    }
    EXPECT_EQ(ring.TotalAppended(), 19);
    EXPECT_EQ(ring.LastLinesText(2).count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(ring.LastLinesText(2).endsWith(QStringLiteral("< 18\n")));
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0);
    ring.Append(Lines(0, 1));
    EXPECT_EQ(ring.At(0).text, QStringLiteral("0"));
}

TEST(LogRingTest, HoldsTenThousandLinesByDefault) {
    LogRing ring;
    for (int batch = 0; batch < 30; ++batch) {
        ring.Append(Lines(batch * 1000, 1000));
    }
    EXPECT_EQ(ring.Count(), 10'000);
    EXPECT_EQ(ring.At(0).text, QStringLiteral("20000"));
    EXPECT_EQ(ring.At(9999).text, QStringLiteral("29999"));
}

TEST(LogLineTest, FormatShowsTimeWorkerAndDirection) {
    LogLine line = Line(QStringLiteral("USER anonymous"), LogLine::Kind::Sent);
    const QDateTime when(QDate(2026, 1, 2), QTime(13, 4, 5, 67));
    line.msecsSinceEpoch = when.toMSecsSinceEpoch();
    EXPECT_EQ(FormatLogLine(line), QStringLiteral("13:04:05.067 [2] > USER anonymous"));
    line.kind = LogLine::Kind::Received;
    EXPECT_TRUE(FormatLogLine(line).contains(QStringLiteral("] < USER")));
    line.kind = LogLine::Kind::Info;
    EXPECT_TRUE(FormatLogLine(line).contains(QStringLiteral("] * USER")));
}

// The password is never shown: not in PASS, whatever its case and blanks, and not where
// a server repeats it.
TEST(LogLineTest, PasswordIsAlwaysMasked) {
    const QString secret = QStringLiteral("s3cr|t pw");
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"PASS s3cr|t pw", "PASS ****"},
        {"pass s3cr|t pw\r\n", "PASS ****"},
        {"  PASS   other", "PASS ****"},
        {"PASS", "PASS ****"},
        {"230 Welcome, s3cr|t pw is right", "230 Welcome, **** is right"},
        {"PASSIVE is not a command", "PASSIVE is not a command"},
        {"USER anonymous", "USER anonymous"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskPassword(QString::fromLatin1(c.text), secret), QString::fromLatin1(c.shown))
            << c.text;
    }
    EXPECT_EQ(MaskPassword(QStringLiteral("220 ready"), QString()), QStringLiteral("220 ready"));
}

// Lines go over in batches: none per line, at most four a second, the rest at a flush.
TEST(LogBatcherTest, HandsLinesOverInBatches) {
    std::vector<LogLines> batches;
    LogBatcher batcher([&](LogLines lines) { batches.push_back(std::move(lines)); });
    const Clock::time_point start{milliseconds(10'000)};
    for (int i = 0; i < 100; ++i) {
        batcher.Add(Line(QString::number(i)), start + milliseconds(i * 10));  // one second
    }
    batcher.Flush();
    batcher.Flush();  // nothing left: no empty batch
    ASSERT_LE(batches.size(), 6U);
    ASSERT_GE(batches.size(), 4U);
    int next = 0;
    for (const LogLines& batch : batches) {
        for (const LogLine& line : batch) {
            EXPECT_EQ(line.text, QString::number(next++));
        }
    }
    EXPECT_EQ(next, 100);

    // A quiet spell: Poll hands over what waits once a batch is due.
    batches.clear();
    const Clock::time_point later = start + milliseconds(5000);
    batcher.Add(Line(QStringLiteral("a")), later);
    batcher.Add(Line(QStringLiteral("b")), later + milliseconds(1));
    batcher.Poll(later + milliseconds(100));
    EXPECT_EQ(batches.size(), 1U);
    batcher.Poll(later + milliseconds(300));
    ASSERT_EQ(batches.size(), 2U);
    EXPECT_EQ(batches[1].front().text, QStringLiteral("b"));

    // A flood is cut into bounded batches even within one interval.
    batches.clear();
    for (int i = 0; i < 2500; ++i) {
        batcher.Add(Line(QStringLiteral("x")), later + milliseconds(301));
    }
    for (const LogLines& batch : batches) {
        EXPECT_LE(batch.size(), LogBatcher::kMaxWaiting);
    }
    EXPECT_EQ(batches.size(), 2U);
}

}  // namespace
