#pragma once

#include <QIcon>
#include <QStringList>

#include <array>
#include <vector>

// Ostrel's pictures by icon number (the Ids::kIcon... constants). A picture comes from the
// desktop's freedesktop icon theme when the theme has one of the names listed for the
// number; otherwise it is drawn (DrawnIcons), so a picture is never missing.
namespace IconLibrary {

// The image list shared by both trees and the queue list: the icon numbers in image-index
// order (index 4 marks queue rows, 5 and 6 the host root connected and disconnected).
inline constexpr int kImageListSize = 16;
const std::array<int, kImageListSize>& ImageListIconIds();

// Never null.
QIcon Icon(int iconId);
// The freedesktop names tried for iconId, in order of preference; empty when the number
// is always drawn (the program's own icon 1).
QStringList ThemeNames(int iconId);
// The 16 pictures of the shared image list, in index order.
std::vector<QIcon> SharedImageList();

}  // namespace IconLibrary
