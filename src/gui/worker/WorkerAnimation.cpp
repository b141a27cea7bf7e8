/*
 * Draws the busy animation's frames at run time, each an arrow on an arc turned one step further
 * than the last, and picks the Cancel button's picture.
 */
#include "gui/worker/WorkerAnimation.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace {

// Each frame icon holds both sizes, so Qt can pick the pixmap nearest the size asked for.
constexpr int kSizes[] = {16, 32};

// A three-quarter circle arrow turned by angle degrees.
QPixmap DrawFrame(int size, qreal angle) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rotating about the centre turns the arc in place; frame 4 of 16 is turned 4 × 22.5 = 90
    // degrees.
    painter.translate(size / 2.0, size / 2.0);
    painter.rotate(angle);
    const qreal radius = size * 0.34;
    const QColor color(0x35, 0x84, 0xe4);
    painter.setPen(QPen(color, size / 8.0, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree: the arc starts at the top and runs 270 degrees
    // counterclockwise, leaving the top-right quarter open for the head.
    painter.drawArc(QRectF(-radius, -radius, 2 * radius, 2 * radius), 90 * 16, 270 * 16);
    // The head at the arc's open end (the top), pointing along the turn.
    const qreal head = size * 0.2;
    QPainterPath arrow;
    arrow.moveTo(0, -radius - head / 1.4);
    arrow.lineTo(head, -radius);
    arrow.lineTo(0, -radius + head / 1.4);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(arrow);
    return pixmap;
}

}  // namespace

namespace WorkerAnimation {

std::vector<QIcon> Frames() {
    std::vector<QIcon> frames;
    frames.reserve(kFrameCount);
    for (int frame = 0; frame < kFrameCount; ++frame) {
        QIcon icon;
        for (int size : kSizes) {
            icon.addPixmap(DrawFrame(size, frame * 360.0 / kFrameCount));
        }
        frames.push_back(icon);
    }
    return frames;
}

QIcon CancelIcon() {
    QIcon icon = QIcon::fromTheme(QStringLiteral("process-stop"));
    // When the icon theme has no process-stop icon, the style's cancel button icon is used
    // instead.
    if (icon.isNull()) {
        icon = QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton);
    }
    return icon;
}

}  // namespace WorkerAnimation
