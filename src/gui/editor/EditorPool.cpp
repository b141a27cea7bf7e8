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
        if (configure_) {
            configure_(*editor);
        }
        editors_.push_back(std::move(editor));
    }
}

void EditorPool::Release() {
    for (const auto& editor : editors_) {
        editor->OfferToSave();
        editor->CloseEditor();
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
