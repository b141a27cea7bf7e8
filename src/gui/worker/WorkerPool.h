#pragma once

#include <functional>

#include <memory>
#include <vector>

#include "core/host/ListedSizes.h"
#include "core/log/LogLine.h"

class CFtpWorkerDlg;
class LoginGate;
class Messenger;
class QPushButton;
class QWidget;
class SettingsStore;

// The main window's workers: one CFtpWorkerDlg and one indicator button per connection.
// Both arrays exist together or not at all. The buttons are push-like check buttons with
// command id 7009: pressed means "show this worker's window". User-interface thread only.
class WorkerPool {
public:
    WorkerPool(SettingsStore& store, Messenger& messenger);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The gate the workers built from now on share for their logins (not owned).
    void SetLoginGate(LoginGate* gate) { loginGate_ = gate; }
    // Creates count buttons (children of owner, idle picture, each click sends 7009 to
    // send) and count worker windows (parented to owner, indices 0 to count-1).
    void Build(int count, QWidget* owner, const std::function<void(int id)>& send);
    // Empties the pool at once, then destroys the buttons and the worker windows: all
    // workers stop side by side while events keep flowing, and the rows they were
    // working on get their final marks before the windows go.
    void Release();

    // Where the workers built from now on send their conversation (the Log pane).
    void SetLogSink(std::function<void(const LogLines& lines)> sink) { logSink_ = std::move(sink); }

    bool Exists() const { return !workers_.empty(); }
    int Count() const { return static_cast<int>(workers_.size()); }
    CFtpWorkerDlg* Worker(int index) const;
    QPushButton* Button(int index) const;
    // The lowest index whose worker is not busy, or -1.
    int FirstIdle() const;
    // Connect: the first idle worker logs in; once it is in, loggedIn runs (what it
    // starts goes to that worker, the only one idle and logged in), then every other idle
    // worker logs in too, quietly, so that the next operations find their workers ready.
    void ConnectWorkers(const std::function<void()>& loggedIn = {});

    // For each worker: a pressed button writes "ON" into "BUTTON<i>" and shows the
    // worker's window, a released one writes "OFF" and hides it.
    void ApplyVisibility();
    // Shows each worker's state on its button (in a server call, busy, idle); a picture
    // is replaced only when it differs. Returns true when some button went back to idle.
    bool UpdatePictures();

private:
    SettingsStore& store_;
    Messenger& messenger_;
    LoginGate* loginGate_ = nullptr;
    // What one worker's listing told of host file sizes, for the downloads of all (it
    // outlives the workers, which are made and joined while it is there).
    ListedSizes listedSizes_;
    std::vector<std::unique_ptr<QPushButton>> buttons_;
    std::vector<std::unique_ptr<CFtpWorkerDlg>> workers_;
    std::function<void(const LogLines& lines)> logSink_;
};
