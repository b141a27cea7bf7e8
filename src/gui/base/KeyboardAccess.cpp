#include "gui/base/KeyboardAccess.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QApplication>
#include <QTreeWidget>

#include "core/settings/Ids.h"

namespace {

class ContextMenuKeys : public QObject {
public:
    static constexpr const char* kName = "ostrelContextMenuKeys";
    explicit ContextMenuKeys(QAbstractItemView* view) : QObject(view), view_(view) {
        setObjectName(QLatin1String(kName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view_) {
            return false;
        }
        const bool menuKey =
            event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        const bool shiftF10 = event->type() == QEvent::KeyPress &&
                              static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
                              static_cast<QKeyEvent*>(event)->modifiers() == Qt::ShiftModifier;
        if (!menuKey && !shiftF10) {
            return false;
        }
        // The window's handler takes the position in viewport coordinates and makes the
        // item there current: give it the current item's own place.
        const QRect item = view_->visualRect(view_->currentIndex());
        const QPoint at = item.isValid() ? item.center() : QPoint(0, 0);
        emit view_->customContextMenuRequested(at);
        return true;
    }

private:
    QAbstractItemView* view_;
};

// Shows which view has the keyboard: its current row in the highlight colour, while the
// views without the focus show theirs in a quiet grey (both trees otherwise look alike
// whichever has the focus). No style sheet draws an outline: a view with a style sheet of
// its own no longer takes the window's palette, and a dark theme would leave it white.
class FocusShown : public QObject {
public:
    explicit FocusShown(QAbstractItemView* view) : QObject(view), view_(view) {
        Show(view->hasFocus());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            Show(event->type() == QEvent::FocusIn);
        }
        return false;
    }

private:
    void Show(bool focused) {
        // Only the two highlight roles are the view's own: every other colour still comes
        // from the window, so a theme or palette change reaches the view.
        QPalette palette;
        const QPalette normal = QApplication::palette(view_);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight,
                             focused ? normal.color(QPalette::Active, QPalette::Highlight)
                                     : normal.color(QPalette::Active, QPalette::Midlight));
            palette.setColor(group, QPalette::HighlightedText,
                             focused ? normal.color(QPalette::Active, QPalette::HighlightedText)
                                     : normal.color(QPalette::Active, QPalette::Text));
        }
        view_->setPalette(palette);
    }

    QAbstractItemView* view_;
};

class OpenKeyLists : public QObject {
public:
    OpenKeyLists(QTreeWidget* tree, std::function<bool(const QTreeWidgetItem*)> isFolder,
                 std::function<void()> list)
        : QObject(tree), tree_(tree), isFolder_(std::move(isFolder)), list_(std::move(list)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != tree_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Right && key->key() != Qt::Key_Plus) {
            return false;
        }
        const QTreeWidgetItem* item = tree_->currentItem();
        if (item == nullptr || item->childCount() > 0 || !isFolder_(item)) {
            return false;  // Qt opens or walks into what is already listed
        }
        list_();
        return true;
    }

private:
    QTreeWidget* tree_;
    std::function<bool(const QTreeWidgetItem*)> isFolder_;
    std::function<void()> list_;
};

class CtrlTabLeaves : public QObject {
public:
    explicit CtrlTabLeaves(QWidget* text) : QObject(text), text_(text) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != text_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) ||
            (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)) {
            return false;
        }
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        QWidget* next = text_;
        do {
            next = back ? next->previousInFocusChain() : next->nextInFocusChain();
        } while (next != text_ &&
                 !(next->isVisibleTo(text_->window()) && next->isEnabled() &&
                   (next->focusPolicy() & Qt::TabFocus) && next->window() == text_->window()));
        next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }

private:
    QWidget* text_;
};

}  // namespace

void KeyboardAccess::LeaveTextWithCtrlTab(QWidget* textArea) {
    textArea->installEventFilter(new CtrlTabLeaves(textArea));
}

void KeyboardAccess::ListFoldersOnOpenKey(QTreeWidget* tree,
                                          std::function<bool(const QTreeWidgetItem*)> isFolder,
                                          std::function<void()> list) {
    tree->installEventFilter(new OpenKeyLists(tree, std::move(isFolder), std::move(list)));
}

void KeyboardAccess::Install(QWidget* window) {
    for (const int id : {Ids::kClientTree, Ids::kHostTree, Ids::kQueueList}) {
        auto* view = window->findChild<QAbstractItemView*>(QString::number(id));
        if (view == nullptr || view->findChild<QObject*>(QLatin1String(ContextMenuKeys::kName),
                                                         Qt::FindDirectChildrenOnly) != nullptr) {
            continue;
        }
        view->installEventFilter(new ContextMenuKeys(view));
        view->installEventFilter(new FocusShown(view));
    }
}
