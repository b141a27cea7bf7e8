#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStyle>

class QPainter;
class QRectF;

// Ostrel's pictures, drawn in code so that the program needs no image files: the emblem,
// the window icon, the splash picture and the picture of the tip of the day.
namespace OstrelArt {

// The emblem: a bird in flight over a disc, with the two arrows of a transfer.
void PaintEmblem(QPainter& painter, const QRectF& bounds);

// Icon 1: the window icon of every Ostrel window.
QIcon AppIcon();

// Picture 1080: name, emblem and version, at the splash window's size.
QPixmap SplashPicture();

// Picture 104: the light bulb beside "Did you know...".
QPixmap TipPicture();

// An icon of the desktop's theme, or the style's own picture when the theme has none.
QIcon ThemeIcon(const char* themeName, QStyle::StandardPixmap fallback);

}  // namespace OstrelArt
