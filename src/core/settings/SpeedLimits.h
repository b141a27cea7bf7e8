#pragma once

#include <QString>
#include <QtGlobal>

#include "core/settings/SettingsKeys.h"

class SettingsStore;

// The download and upload limits of a queue run. The user gives each in kB/s for the
// whole run; every worker that starts a file takes an even share of it for that file,
// so the shares follow the number of busy workers from one file to the next.
namespace SpeedLimits {

inline constexpr qint64 kBytesPerKilobyte = 1024;
// The session editor's range; 0 is no limit.
inline constexpr int kMaxKilobytesPerSecond = 1'000'000;

// Text as a limit in kB/s: its leading digits, kept within 0..kMaxKilobytesPerSecond;
// anything that is no number gives 0 (no limit).
int KilobytesPerSecondFromText(const QString& text);

// The store's value named by def (Settings::DownloadLimit or Settings::UploadLimit).
int ReadKilobytesPerSecond(const SettingsStore& store, const SettingDef& def);

// One worker's share in bytes per second of a limit of kilobytesPerSecond split evenly
// among busyWorkers; 0 (no limit) for a limit of 0. A share is never rounded down to
// 0, which libcurl would read as no limit.
qint64 ShareBytesPerSecond(int kilobytesPerSecond, int busyWorkers);

}  // namespace SpeedLimits
