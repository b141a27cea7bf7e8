/*
 * Turns the stored text of the worker count and the timeout into ints within fixed ranges, with
 * ParseLeadingInt for the digits and std::clamp for the range.
 */
#include "core/settings/SessionLimits.h"

#include <algorithm>

#include "core/settings/SettingsStore.h"

namespace SessionLimits {

namespace {

// Whether ParseLeadingInt finds digits: blanks, an optional sign, then a digit.
bool StartsWithNumber(const QString& text) {
    // Skips the same blanks as ParseLeadingInt (space, and tab through carriage return), so both
    // agree on where the digits begin.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') ||
                               (text[i] >= QLatin1Char('\t') && text[i] <= QLatin1Char('\r')))) {
        ++i;
    }
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        ++i;
    }
    return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
}

}  // namespace

int WorkerCountFromText(const QString& text) {
    // Text without digits gives 0, which is raised to kMinWorkers: "" gives 1, and "80" gives 50.
    return std::clamp(ParseLeadingInt(text), kMinWorkers, kMaxWorkers);
}

int TimeoutMinutesFromText(const QString& text, int defaultMinutes) {
    // ParseLeadingInt gives 0 for both "0" and "abc", so this check tells them apart: "abc" takes
    // defaultMinutes, while "0" is raised to 2.
    const int minutes = StartsWithNumber(text) ? ParseLeadingInt(text) : defaultMinutes;
    return std::clamp(minutes, kMinTimeoutMinutes, kMaxTimeoutMinutes);
}

int ReadWorkerCount(const SettingsStore& store) {
    return WorkerCountFromText(store.Read(Settings::Members));
}

int ReadTimeoutMinutes(const SettingsStore& store, const SettingDef& def) {
    // The default comes from def's own text, "5" for TimeoutInEditor and "2" for TimeoutInWorker.
    return TimeoutMinutesFromText(store.Read(def),
                                  ParseLeadingInt(QString::fromLatin1(def.defaultText)));
}

}  // namespace SessionLimits
