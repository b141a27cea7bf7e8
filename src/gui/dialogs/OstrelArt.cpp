/*
 * Draws the program's pictures in code with QPainter. EmblemShapes computes the emblem's disc,
 * bird and arrows for a given square. PaintEmblem fills those shapes on a painter, and EmblemSvg
 * writes the same shapes as SVG text, so both outputs share one geometry. SplashPicture and
 * TipPicture paint into pixmaps sized for a device pixel ratio while drawing in fixed
 * device-independent coordinates. AppIcon hands PaintEmblem to PaintedIcon::Make, and ThemeIcon
 * falls back to the style's icon.
 */
#include "gui/dialogs/OstrelArt.h"

#include "gui/base/PaintedIcon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace OstrelArt {

namespace {
const QColor kDeepBlue(0x12, 0x2b, 0x4a);
const QColor kTeal(0x1f, 0x7a, 0x8c);
const QColor kAmber(0xf2, 0xa9, 0x3b);

// The head takes the full width and 45% of the height at the pointed end, and the shaft is 36% of
// the width. For a 12 x 22 box, the head is 9.9 deep and the shaft runs 2.16 either side of the
// centre.
QPainterPath Arrow(const QRectF& r, bool up) {
    // A slim arrow standing in r, pointing up or down.
    const qreal cx = r.center().x();
    const qreal head = r.height() * 0.45;
    const qreal shaft = r.width() * 0.18;
    QPainterPath path;
    if (up) {
        path.moveTo(cx, r.top());
        path.lineTo(r.right(), r.top() + head);
        path.lineTo(cx + shaft, r.top() + head);
        path.lineTo(cx + shaft, r.bottom());
        path.lineTo(cx - shaft, r.bottom());
        path.lineTo(cx - shaft, r.top() + head);
        path.lineTo(r.left(), r.top() + head);
    } else {
        path.moveTo(cx, r.bottom());
        path.lineTo(r.right(), r.bottom() - head);
        path.lineTo(cx + shaft, r.bottom() - head);
        path.lineTo(cx + shaft, r.top());
        path.lineTo(cx - shaft, r.top());
        path.lineTo(cx - shaft, r.bottom() - head);
        path.lineTo(r.left(), r.bottom() - head);
    }
    // Closing the path joins the last head corner back to the tip, which gives a single
    // seven-sided outline.
    path.closeSubpath();
    return path;
}
}  // namespace

namespace {

// The emblem's shapes for a square of the given bounds; PaintEmblem draws them and
// EmblemSvg writes them, so the installed icon and the window icon are the same picture.
struct Emblem {
    qreal side = 0;
    QRectF disc;
    QPointF glowCentre;
    qreal glowRadius = 0;
    qreal rimWidth = 0;
    QPainterPath bird;
    QPainterPath upArrow;
    QPainterPath downArrow;
};

Emblem EmblemShapes(const QRectF& bounds) {
    Emblem e;
    // The emblem uses the largest centred square that fits the bounds. For 200 x 100 bounds, side
    // is 100 and the square spans x 50 to 150.
    const qreal side = std::min(bounds.width(), bounds.height());
    e.side = side;
    const QRectF square(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    // The disc is inset by 2% of the side, while the rim pen is 3% wide and reaches 1.5% outside
    // the disc, so the rim stays inside the square. At side 100: inset 2, rim 3, overhang 1.5.
    e.disc = square.adjusted(side * 0.02, side * 0.02, -side * 0.02, -side * 0.02);
    e.glowCentre = square.center() - QPointF(side * 0.15, side * 0.2);
    e.glowRadius = side * 0.7;
    // The rim never gets thinner than one unit, even for very small icons.
    e.rimWidth = std::max<qreal>(1.0, side * 0.03);

    // The bird: two swept wings meeting at a small body, seen from below.
    const auto at = [&](qreal x, qreal y) {
        return QPointF(square.left() + x * side, square.top() + y * side);
    };
    // The wings mirror each other about x = 0.5, from 0.14 to 0.86, and the body comes to a point
    // at 0.64 down.
    e.bird.moveTo(at(0.14, 0.40));
    e.bird.cubicTo(at(0.30, 0.30), at(0.42, 0.34), at(0.50, 0.46));
    e.bird.cubicTo(at(0.58, 0.34), at(0.70, 0.30), at(0.86, 0.40));
    e.bird.cubicTo(at(0.70, 0.38), at(0.60, 0.44), at(0.53, 0.58));
    e.bird.lineTo(at(0.50, 0.64));
    e.bird.lineTo(at(0.47, 0.58));
    e.bird.cubicTo(at(0.40, 0.44), at(0.30, 0.38), at(0.14, 0.40));
    e.bird.closeSubpath();
    // The two arrow boxes are each 0.12 wide and 0.22 tall, placed symmetrically below the bird:
    // up on the left, down on the right.
    e.upArrow = Arrow(QRectF(at(0.30, 0.64), at(0.42, 0.86)), true);
    e.downArrow = Arrow(QRectF(at(0.58, 0.64), at(0.70, 0.86)), false);
    return e;
}

QString SvgNumber(qreal value) {
    // Fixed notation with two decimals never produces an exponent, which SVG path data would not
    // accept in this form.
    return QString::number(value, 'f', 2);
}

// Qt stores a cubic segment as one CurveTo element holding the first control point, followed by
// two CurveToData elements holding the second control point and the end point. That maps to "C x1
// y1 x2 y2 x y". Each emblem path is one subpath, so a single closing Z at the end covers it.
QString SvgPath(const QPainterPath& path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        const QString point = SvgNumber(element.x) + QLatin1Char(' ') + SvgNumber(element.y);
        switch (element.type) {
            case QPainterPath::MoveToElement:
                d += QStringLiteral("M") + point;
                break;
            case QPainterPath::LineToElement:
                d += QStringLiteral("L") + point;
                break;
            case QPainterPath::CurveToElement:
                d += QStringLiteral("C") + point;
                break;
            case QPainterPath::CurveToDataElement:
                d += QLatin1Char(' ') + point;
                break;
        }
    }
    return d + QLatin1Char('Z');
}

}  // namespace

void PaintEmblem(QPainter& painter, const QRectF& bounds) {
    const Emblem e = EmblemShapes(bounds);
    // Saving and restoring keeps the caller's pen, brush and render hints unchanged after the
    // emblem is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QRadialGradient sky(e.glowCentre, e.glowRadius);
    sky.setColorAt(0, kTeal.lighter(130));
    sky.setColorAt(1, kDeepBlue);
    painter.setPen(QPen(Qt::white, e.rimWidth));
    painter.setBrush(sky);
    painter.drawEllipse(e.disc);

    // The bird and arrows are filled without an outline, matching the fill-only paths written by
    // EmblemSvg.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAmber);
    painter.drawPath(e.bird);
    painter.setBrush(Qt::white);
    painter.drawPath(e.upArrow);
    painter.drawPath(e.downArrow);
    painter.restore();
}

// QString::arg fills the lowest placeholder numbers still present. The first call fills every %1,
// the eight strings fill %2 to %9, and the last five fill %10 to %14, so the order of the
// arguments must follow the placeholders.
QByteArray EmblemSvg(int side) {
    const Emblem e = EmblemShapes(QRectF(0, 0, side, side));
    const QString svg =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
            "viewBox=\"0 0 %1 %1\">\n"
            "  <title>Ostrel</title>\n"
            "  <defs>\n"
            "    <radialGradient id=\"sky\" gradientUnits=\"userSpaceOnUse\" cx=\"%2\" "
            "cy=\"%3\" r=\"%4\">\n"
            "      <stop offset=\"0\" stop-color=\"%5\"/>\n"
            "      <stop offset=\"1\" stop-color=\"%6\"/>\n"
            "    </radialGradient>\n"
            "  </defs>\n"
            "  <circle cx=\"%7\" cy=\"%8\" r=\"%9\" fill=\"url(#sky)\" stroke=\"#ffffff\" "
            "stroke-width=\"%10\"/>\n"
            "  <path fill=\"%11\" d=\"%12\"/>\n"
            "  <path fill=\"#ffffff\" d=\"%13\"/>\n"
            "  <path fill=\"#ffffff\" d=\"%14\"/>\n"
            "</svg>\n")
            .arg(side)
            .arg(SvgNumber(e.glowCentre.x()), SvgNumber(e.glowCentre.y()), SvgNumber(e.glowRadius),
                 kTeal.lighter(130).name(), kDeepBlue.name(), SvgNumber(e.disc.center().x()),
                 SvgNumber(e.disc.center().y()), SvgNumber(e.disc.width() / 2))
            .arg(SvgNumber(e.rimWidth), kAmber.name(), SvgPath(e.bird), SvgPath(e.upArrow),
                 SvgPath(e.downArrow));
    // The text is encoded as UTF-8 to match the encoding named in the XML declaration.
    return svg.toUtf8();
}

QIcon AppIcon() {
    return PaintedIcon::Make(&PaintEmblem);
}

QPixmap SplashPicture(qreal devicePixelRatio) {
    const QSize size(460, 320);
    // The pixmap holds the logical size times the ratio in real pixels (ratio 1.5 gives 690 x
    // 480). Setting the ratio lets all drawing below use the 460 x 320 coordinates.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, kDeepBlue);
    background.setColorAt(1, kTeal.darker(140));
    painter.fillRect(QRect(QPoint(0, 0), size), background);

    PaintEmblem(painter, QRectF(28, 70, 150, 150));

    QFont title = QApplication::font();
    // Pixel sizes keep the text at a fixed size whatever point size the application font has, so
    // it fits the fixed rectangles it is drawn into.
    title.setPixelSize(64);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(196, 78, 250, 80), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Ostrel"));

    QFont subtitle = QApplication::font();
    subtitle.setPixelSize(20);
    painter.setFont(subtitle);
    painter.setPen(kAmber);
    painter.drawText(QRectF(200, 158, 250, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QCoreApplication::translate("OstrelArt", "FTP client"));

    QFont small = QApplication::font();
    small.setPixelSize(14);
    painter.setFont(small);
    painter.setPen(QColor(0xdd, 0xe6, 0xee));
    painter.drawText(
        QRectF(200, 190, 250, 24), Qt::AlignLeft | Qt::AlignVCenter,
        QCoreApplication::translate("OstrelArt", "Version %1").arg(QLatin1String(OSTREL_VERSION)));

    painter.setPen(QColor(0x9f, 0xb4, 0xc6));
    painter.drawText(
        QRectF(20, size.height() - 40, size.width() - 40, 24), Qt::AlignLeft | Qt::AlignVCenter,
        QCoreApplication::translate("OstrelArt", "Two trees, one queue, many connections."));

    // The thin border of a captionless window.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0x0a, 0x18, 0x2a));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    // The painter is ended before the pixmap is returned, so the pixmap is no longer being painted
    // on when the caller receives it.
    painter.end();
    return pixmap;
}

QPixmap TipPicture(qreal devicePixelRatio) {
    const int side = 48;
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Rays
    painter.setPen(QPen(kAmber, 2, Qt::SolidLine, Qt::RoundCap));
    // Seven rays at -180 to 0 degrees in 30-degree steps fan from left over the top to right,
    // since y points down. Each ray runs from radius 15 to 20, which is 4 outside the glass of
    // radius 11.
    const QPointF centre(24, 19);
    for (int k = 0; k < 7; ++k) {
        painter.save();
        painter.translate(centre);
        painter.rotate(-90 + (k - 3) * 30);
        painter.drawLine(QPointF(15, 0), QPointF(20, 0));
        painter.restore();
    }
    // Glass
    QRadialGradient glow(QPointF(21, 15), 13);
    glow.setColorAt(0, QColor(0xff, 0xf8, 0xd0));
    glow.setColorAt(1, QColor(0xf7, 0xd0, 0x4a));
    painter.setPen(QPen(QColor(0x8a, 0x6a, 0x10), 1.2));
    painter.setBrush(glow);
    QPainterPath glass;
    glass.addEllipse(centre, 11, 11);
    QPainterPath neck;
    neck.addRect(QRectF(19, 26, 10, 6));
    // Uniting the circle and the neck gives one outline, so no stroke is drawn where they meet.
    painter.drawPath(glass.united(neck));
    // Base
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x6b, 0x72, 0x7a));
    // The three base pieces narrow from 11 to 9 to 5 wide, and each is centred on x = 24 under the
    // glass (18.5 + 5.5 = 24).
    painter.drawRoundedRect(QRectF(18.5, 32, 11, 4), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(19.5, 37, 9, 3.5), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(21.5, 41.5, 5, 2.5), 1.2, 1.2);
    return pixmap;
}

QIcon ThemeIcon(const char* themeName, QStyle::StandardPixmap fallback) {
    // fromTheme returns the style's standard icon only when the desktop theme has no icon of that
    // name.
    return QIcon::fromTheme(QString::fromLatin1(themeName),
                            QApplication::style()->standardIcon(fallback));
}

}  // namespace OstrelArt
