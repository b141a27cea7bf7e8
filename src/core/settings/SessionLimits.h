#pragma once

#include <QString>

#include "core/settings/SettingsKeys.h"

class SettingsStore;

// The two numbers of a session, as the code that uses them may take them. The session
// editor keeps them in range, but the store can hold anything: a hand-edited file or a
// session file's settings line. Every place that uses "Members" or "Timeout" reads them
// through these functions, so a value out of range can neither build 100,000 workers nor
// overflow a count of seconds.
namespace SessionLimits {

inline constexpr int kMinWorkers = 1;
inline constexpr int kMaxWorkers = 50;
// The session editor's range of minutes; the largest times 60 fits in an int with room.
inline constexpr int kMinTimeoutMinutes = 2;
inline constexpr int kMaxTimeoutMinutes = 7200;

// "Members" text as a worker count: its leading digits (none give 0), kept within
// kMinWorkers..kMaxWorkers.
int WorkerCountFromText(const QString& text);

// "Timeout" text as minutes: its leading digits kept within the editor's range; a text
// that does not begin with a number (after blanks and a sign) gives defaultMinutes.
int TimeoutMinutesFromText(const QString& text, int defaultMinutes);

// The store's "Members", as WorkerCountFromText reads it.
int ReadWorkerCount(const SettingsStore& store);

// The store's "Timeout" in minutes. def names the default that applies where the value
// is missing or no number (Settings::TimeoutInWorker or Settings::TimeoutInEditor).
int ReadTimeoutMinutes(const SettingsStore& store, const SettingDef& def);

}  // namespace SessionLimits
