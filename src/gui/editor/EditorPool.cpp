#include "gui/editor/EditorPool.h"

#include "gui/editor/CFileEditorDlg.h"

EditorPool::EditorPool(SettingsStore& store, Messenger& messenger)
    : store_(store), messenger_(messenger) {}

EditorPool::~EditorPool() {
    editors_.clear();
}

void EditorPool::Build(int count, QWidget* owner) {
    Release();
    for (int i = 0; i < count; ++i) {
        auto editor = std::make_unique<CFileEditorDlg>(store_, messenger_, owner);
        if (logSink_) {
            editor->SetLogSink(logSink_, count + i + 1);
        }
        if (configure_) {
            configure_(*editor);
        }
        editors_.push_back(std::move(editor));
    }
}

void EditorPool::Release() {
    // An upload is let finish first: cut short, it would leave a part of the file on
    // the host, and a pool worker it runs on is about to be released.
    for (const auto& editor : editors_) {
        editor->WaitForUpload();
    }
    for (auto& editor : editors_) {
        editor->OfferToSave();
        editor->CloseEditor();
        if (editor->IsWaiting()) {
            // Called from inside that editor's wait (a command of the main window run
            // while it waited): it goes once the wait has ended.
            editor.release()->DeleteWhenWaitEnds();
        }
    }
    editors_.clear();
}

CFileEditorDlg* EditorPool::Editor(int index) const {
    return index >= 0 && index < Count() ? editors_[static_cast<size_t>(index)].get() : nullptr;
}

CFileEditorDlg* EditorPool::FirstFree() const {
    for (const auto& editor : editors_) {
        if (!editor->IsInUse()) {
            return editor.get();
        }
    }
    return nullptr;
}
