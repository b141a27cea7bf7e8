#pragma once

class QWidget;

// What the main window adds for people who work with the keyboard alone.
namespace KeyboardAccess {

// The menu key and Shift+F10 in the trees and the queue open their context menu for the
// current item, at that item, instead of for whatever item lies in the middle of the
// view (where a keyboard request places the menu) — which would also make that item the
// current one. Applies to the views named 1690, 1700 and 1610 below window.
void Install(QWidget* window);

}  // namespace KeyboardAccess
