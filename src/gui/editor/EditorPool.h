#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/log/LogLine.h"

class CFileEditorDlg;
class Messenger;
class QWidget;
class SettingsStore;

// The main window's text editors, one per connection, built and released with the
// workers. User-interface thread only.
class EditorPool {
public:
    EditorPool(SettingsStore& store, Messenger& messenger);
    ~EditorPool();
    EditorPool(const EditorPool&) = delete;
    EditorPool& operator=(const EditorPool&) = delete;

    // Creates count hidden editors with owner as parent; configure, when given, is run
    // on each new editor (tests put their dialogs in here).
    void Build(int count, QWidget* owner);
    // Waits for the editors' uploads to end, offers to save every editor's unsaved text,
    // then closes and destroys them all; an editor whose own wait is under way further
    // down the call stack is destroyed once that wait ends.
    void Release();
    // Where the conversation of the workers the editors make for their uploads goes (the
    // Log pane): editor i's lines are numbered after the count workers, count + i + 1.
    void SetLogSink(std::function<void(const LogLines& lines)> sink) { logSink_ = std::move(sink); }
    void SetConfigure(std::function<void(CFileEditorDlg&)> configure) {
        configure_ = std::move(configure);
    }

    bool Exists() const { return !editors_.empty(); }
    int Count() const { return static_cast<int>(editors_.size()); }
    CFileEditorDlg* Editor(int index) const;
    // The first editor that is not in use, or nullptr.
    CFileEditorDlg* FirstFree() const;

private:
    SettingsStore& store_;
    Messenger& messenger_;
    std::function<void(CFileEditorDlg&)> configure_;
    std::function<void(const LogLines& lines)> logSink_;
    std::vector<std::unique_ptr<CFileEditorDlg>> editors_;
};
