#pragma once

#include <QTemporaryDir>

#include <memory>

#include "core/settings/SettingsStore.h"

// A settings store in a fresh temporary folder, so no test sees the user's settings or
// another test's values.
class TempSettings {
public:
    TempSettings() : store_(std::make_unique<SettingsStore>(dir_.filePath("Ostrel.conf"))) {}
    SettingsStore& Store() { return *store_; }
    QString Path() const { return dir_.filePath("Ostrel.conf"); }
    QString DirPath() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<SettingsStore> store_;
};
