#pragma once

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What the main window adds for people who work with the keyboard alone.
namespace KeyboardAccess {

// The menu key and Shift+F10 in the trees and the queue open their context menu for the
// current item, at that item, instead of for whatever item lies in the middle of the
// view (where a keyboard request places the menu) — which would also make that item the
// current one. Applies to the views named 1690, 1700 and 1610 below window.
void Install(QWidget* window);

// A folder is listed by a click on its name; with the keyboard, the key that opens an
// item (Right, or +) lists the current folder when it has never been listed (it has no
// children yet). isFolder tells folders (and the root) from files; list lists the tree's
// current item.
void ListFoldersOnOpenKey(QTreeWidget* tree, std::function<bool(const QTreeWidgetItem*)> isFolder,
                          std::function<void()> list);

// In a text area Tab is a character; Ctrl+Tab and Ctrl+Shift+Tab move the focus on to the
// next or previous control, so the keyboard never gets stuck in the text.
void LeaveTextWithCtrlTab(QWidget* textArea);

}  // namespace KeyboardAccess
