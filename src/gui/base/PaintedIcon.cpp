/*
 * Turns a paint function into a QIcon whose engine renders a fresh square bitmap for each size Qt
 * asks for, so nothing is scaled up from a fixed picture. Disabled and Selected pictures are
 * derived from the rendered one by the application style. Render is shared by the engine and by
 * direct callers, and both draw through the stored Painter.
 */
#include "gui/base/PaintedIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace {

class PaintedIconEngine : public QIconEngine {
public:
    explicit PaintedIconEngine(PaintedIcon::Painter paint) : paint_(std::move(paint)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The target device's pixel ratio is used, or 1.0 when the painter has no device.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The picture is a square of the rect's shorter side, centred. A 40 x 24 rect gives a 24 x
        // 24 square starting 8 to the right.
        const int side = std::min(rect.width(), rect.height());
        QPixmap picture = scaledPixmap(QSize(side, side), mode, state, ratio);
        const QRect target(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawPixmap(target, picture);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = std::min(size.width(), size.height());
        // QIcon asks with the size already in device pixels; the ratio only labels it.
        QPixmap picture = PaintedIcon::Render(paint_, side, 1.0);
        // Normal and Active pictures are shown as painted. The icon state is ignored, so On and
        // Off look the same.
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        picture.setDevicePixelRatio(scale);
        return picture;
    }

    // Any requested size is accepted, cut down to a square of its shorter side.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    // The sizes the icon lists; painting itself works at any size.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(24, 24),   QSize(32, 32),  QSize(48, 48),
                QSize(64, 64), QSize(128, 128), QSize(256, 256)};
    }

    // A copy keeps the same paint function, so copied icons draw the same picture.
    QIconEngine* clone() const override { return new PaintedIconEngine(paint_); }
    QString key() const override { return QStringLiteral("OstrelPainted"); }

private:
    PaintedIcon::Painter paint_;
};

}  // namespace

QIcon PaintedIcon::Make(Painter paint) {
    // The QIcon takes ownership of the engine.
    return QIcon(new PaintedIconEngine(std::move(paint)));
}

QPixmap PaintedIcon::Render(const Painter& paint, int size, qreal devicePixelRatio) {
    // Pixel count is rounded and at least 1. Size 16 at ratio 1.25 gives 20 pixels, and size 0
    // gives 1.
    const int pixels = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        // The painter ends with this block, before the bitmap's ratio is set and the bitmap is
        // returned.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bounds are the bitmap's whole square, in its pixels.
        paint(painter, QRectF(0, 0, pixels, pixels));
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
