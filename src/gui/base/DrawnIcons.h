#pragma once

#include <QIcon>

// Pictures drawn in code for every icon number of the main window and its image list.
// They stand in when the desktop has no icon theme (or the theme lacks a name), so every
// button shows a picture even on a bare machine; no image file is needed.
namespace DrawnIcons {

// The drawn picture of iconId, painted at the size and pixel ratio it is shown at. An unknown
// number gives a plain neutral square rather than nothing.
QIcon Icon(int iconId);

}  // namespace DrawnIcons
