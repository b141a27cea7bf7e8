#pragma once

#include <QByteArray>
#include <QGuiApplication>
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

// The emblem as an SVG document of side x side units: the installed application icon.
QByteArray EmblemSvg(int side);

// The pictures are drawn for the screen's device pixel ratio, so they stay sharp when the
// desktop scales windows; their size in device-independent pixels does not change.
// Picture 1080: name, emblem and version, at the splash window's size (460 x 320).
QPixmap SplashPicture(qreal devicePixelRatio = qApp->devicePixelRatio());

// Picture 104: the light bulb beside "Did you know..." (48 x 48).
QPixmap TipPicture(qreal devicePixelRatio = qApp->devicePixelRatio());

// An icon of the desktop's theme, or the style's own picture when the theme has none.
QIcon ThemeIcon(const char* themeName, QStyle::StandardPixmap fallback);

}  // namespace OstrelArt
