/*
 * Declares the main dialog: a QDialog that holds references to a settings store and a messenger,
 * plus a callback that can be set for the tip of the day.
 */
#pragma once

#include <QDialog>

#include <functional>

class Messenger;
class SettingsStore;

// Placeholder until the main window lands.
class CMainDlg : public QDialog {
    Q_OBJECT
public:
    CMainDlg(SettingsStore& store, Messenger& messenger, QWidget* parent = nullptr);
    void SetTipOfTheDay(std::function<void()> showTip) { showTipOfTheDay_ = std::move(showTip); }

private:
    // These are references, so the store and messenger must outlive the dialog.
    SettingsStore& store_;
    Messenger& messenger_;
    std::function<void()> showTipOfTheDay_;
};
