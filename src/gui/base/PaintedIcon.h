#pragma once

#include <QIcon>

#include <functional>

class QPainter;
class QRectF;

// An icon drawn in code at whatever size and device pixel ratio a window asks for, so a
// drawn picture is as sharp at 200 % scaling as at 100 %: nothing is scaled up from a
// small bitmap.
namespace PaintedIcon {

// Paints the picture into the given square of device-independent pixels.
using Painter = std::function<void(QPainter& painter, const QRectF& bounds)>;

QIcon Make(Painter paint);

// The picture at size x size device-independent pixels for a screen of the given device
// pixel ratio: a bitmap of (size x ratio) pixels that knows its ratio.
QPixmap Render(const Painter& paint, int size, qreal devicePixelRatio);

}  // namespace PaintedIcon
