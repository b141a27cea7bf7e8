#include <gtest/gtest.h>

#include "core/session/SessionFile.h"
#include "core/settings/SpeedLimits.h"
#include "core/settings/SettingsStore.h"
#include "support/TempSettings.h"

namespace {

using namespace SpeedLimits;

TEST(SpeedLimitsTest, LimitTextsStayInRangeAndNonNumbersMeanNoLimit) {
    const struct {
        const char* text;
        int limit;
    } cases[] = {
        {"0", 0},     {"2000", 2000},        {"-5", 0},   {"abc", 0},
        {"", 0},      {"99999999999", kMaxKilobytesPerSecond}, {" 64 kB/s", 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KilobytesPerSecondFromText(QString::fromLatin1(c.text)), c.limit) << c.text;
    }
}

// 2,000 kB/s over four busy workers is 512,000 bytes a second each; a share never
// becomes 0, which libcurl would take for no limit at all.
TEST(SpeedLimitsTest, LimitIsSplitEvenlyAmongBusyWorkers) {
    EXPECT_EQ(ShareBytesPerSecond(0, 4), 0);
    EXPECT_EQ(ShareBytesPerSecond(2000, 4), 512'000);
    EXPECT_EQ(ShareBytesPerSecond(2000, 1), 2'048'000);
    EXPECT_EQ(ShareBytesPerSecond(2000, 0), 2'048'000);
    EXPECT_EQ(ShareBytesPerSecond(1, 50), 20);
    EXPECT_GE(ShareBytesPerSecond(1, 5000), 1);
}

TEST(SpeedLimitsTest, LimitsAreReadFromTheSettingsWithNoLimitByDefault) {
    TempSettings settings;
    EXPECT_EQ(ReadKilobytesPerSecond(settings.Store(), Settings::DownloadLimit), 0);
    settings.Store().Write(Settings::UploadLimit, QStringLiteral("300"));
    EXPECT_EQ(ReadKilobytesPerSecond(settings.Store(), Settings::UploadLimit), 300);
    EXPECT_EQ(ReadKilobytesPerSecond(settings.Store(), Settings::DownloadLimit), 0);
}

// The limits belong to the user, not to a session: a session file can neither carry
// nor set them.
TEST(SpeedLimitsTest, SessionFilesDoNotReachTheLimits) {
    for (const SettingDef& def : {Settings::DownloadLimit, Settings::UploadLimit}) {
        EXPECT_TRUE(SessionFile::AcceptedName(QString::fromLatin1(def.name)).isEmpty())
            << def.name;
    }
}

}  // namespace
