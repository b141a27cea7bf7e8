/*
 * Turns the user's kB/s text into a clamped limit, and splits a limit into byte-per-second shares
 * among busy workers.
 */
#include "core/settings/SpeedLimits.h"

#include <algorithm>

#include "core/settings/SettingsStore.h"

namespace SpeedLimits {

int KilobytesPerSecondFromText(const QString& text) {
    return std::clamp(ParseLeadingInt(text), 0, kMaxKilobytesPerSecond);
}

int ReadKilobytesPerSecond(const SettingsStore& store, const SettingDef& def) {
    return KilobytesPerSecondFromText(store.Read(def));
}

qint64 ShareBytesPerSecond(int kilobytesPerSecond, int busyWorkers) {
    if (kilobytesPerSecond <= 0) {
        return 0;
    }
    const qint64 bytes = qint64(kilobytesPerSecond) * kBytesPerKilobyte;
    // Example: 100 kB/s among 3 workers gives 102400 / 3 = 34133 bytes each; a worker count of 0
    // counts as 1.
    return std::max<qint64>(1, bytes / std::max(1, busyWorkers));
}

}  // namespace SpeedLimits
