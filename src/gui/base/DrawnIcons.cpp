/*
 * Paints the program's icons in code. Each icon id selects a glyph built from a few shape helpers
 * on a 32 by 32 grid. Icon wraps the drawing in a PaintedIcon that maps this grid onto whatever
 * bounds are asked for. Every helper sets the pen it draws with, and those that fill set their
 * brush too, so each helper works no matter what was drawn before it. Within a glyph, later shapes
 * cover earlier ones. Paired client and host glyphs tell the sides apart by colour, usually green
 * for client and blue for host.
 */
#include "gui/base/DrawnIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

#include "core/settings/Ids.h"
#include "gui/base/PaintedIcon.h"

namespace {

// Every glyph is drawn in a 32 x 32 box; the painter is scaled to the wanted size.
const QColor kInk(0x2e, 0x34, 0x36);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kFolder(0xe9, 0xb9, 0x4a);
const QColor kBlue(0x34, 0x65, 0xa4);
const QColor kGreen(0x3c, 0x9a, 0x2d);
const QColor kRed(0xcc, 0x22, 0x22);
const QColor kAmber(0xe0, 0x8a, 0x10);
const QColor kGrey(0x88, 0x8a, 0x85);

// Round joins and caps keep thick strokes from ending in corners. Widths are in grid units, so
// they shrink and grow with the icon.
QPen Outline(const QColor& color = kInk, qreal width = 1.5) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The folded corner takes 30% of the width: the default page is 20 wide, so the fold is 6 and the
// top edge ends at x 20. The two lines after the outline draw the crease, from (20,3) down to
// (20,9) and across to (26,9).
void Page(QPainter& p, const QRectF& r = QRectF(6, 3, 20, 26)) {
    const qreal fold = r.width() * 0.3;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// It draws count lines, each step below the last. Top 12, step 4 and count 3 give lines at y 12,
// 16 and 20.
void TextLines(QPainter& p, qreal left, qreal top, qreal width, int count, qreal step = 4) {
    p.setPen(Outline(kGrey, 1.5));
    for (int i = 0; i < count; ++i) {
        p.drawLine(QPointF(left, top + i * step), QPointF(left + width, top + i * step));
    }
}

// The tab runs to 38% of the width, then slopes down 3 units to 46%; for the default width 26 that
// is about x 12.9 and x 15. A lighter rectangle from 6 below the top to the bottom then covers the
// body as the folder's front.
void Folder(QPainter& p, const QRectF& r = QRectF(3, 7, 26, 19)) {
    QPainterPath path;
    path.moveTo(r.left(), r.top() + 3);
    path.lineTo(r.left(), r.top());
    path.lineTo(r.left() + r.width() * 0.38, r.top());
    path.lineTo(r.left() + r.width() * 0.46, r.top() + 3);
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(Outline(kFolder.darker(160)));
    p.setBrush(kFolder);
    p.drawPath(path);
    p.setBrush(kFolder.lighter(115));
    p.drawRect(QRectF(r.left(), r.top() + 6, r.width(), r.height() - 6));
}

// The shaft stops at the base of the head, so its round cap does not show past the point. The head
// is 2.2 times the width long and half as wide as 0.8 of that length on each side: width 4 gives a
// head 8.8 long and 14.08 wide. A zero-length arrow returns before it would divide by zero.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& color, qreal width = 4) {
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    if (length <= 0) {
        return;
    }
    const QPointF unit = d / length;
    const QPointF normal(-unit.y(), unit.x());
    const qreal head = width * 2.2;
    const QPointF base = to - unit * head;
    p.setPen(Outline(color, width));
    p.drawLine(from, base);
    p.setPen(Outline(color.darker(130), 1));
    p.setBrush(color);
    const QPointF tip[3] = {to, base + normal * head * 0.8, base - normal * head * 0.8};
    p.drawPolygon(tip, 3);
}

// The stroke grows with the arm length: r 6 gives a stroke 3.3 wide.
void Cross(QPainter& p, QPointF c, qreal r, const QColor& color = kRed) {
    p.setPen(Outline(color, r * 0.55));
    p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
    p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
}

// The stroke is 0.6 of the arm length, so r 6 strokes 3.6 wide.
void Plus(QPainter& p, QPointF c, qreal r, const QColor& color = kGreen) {
    p.setPen(Outline(color, r * 0.6));
    p.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
    p.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
}

// The outline is a darker shade of the fill, so a dot stands out on any background.
void Dot(QPainter& p, QPointF c, qreal r, const QColor& color) {
    p.setPen(Outline(color.darker(150), 1.2));
    p.setBrush(color);
    p.drawEllipse(c, r, r);
}

// The pencil lies on fixed coordinates across the right half, pointing to (13,27), and covers what
// is under it, so glyphs draw it after their page and lines.
void Pencil(QPainter& p) {
    QPainterPath body;
    body.moveTo(13, 27);
    body.lineTo(14, 21);
    body.lineTo(26, 9);
    body.lineTo(31, 14);
    body.lineTo(19, 26);
    body.closeSubpath();
    p.setPen(Outline(kInk, 1.2));
    p.setBrush(kAmber);
    p.drawPath(body);
    p.setBrush(kInk);
    const QPointF tip[3] = {QPointF(13, 27), QPointF(13.6, 24), QPointF(16, 26.4)};
    p.drawPolygon(tip, 3);
}

void Monitor(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(0xd3, 0xd7, 0xcf));
    p.drawRoundedRect(QRectF(3, 4, 26, 18), 2, 2);
    p.setBrush(kBlue.lighter(130));
    p.drawRect(QRectF(6, 7, 20, 12));
    p.setBrush(QColor(0xba, 0xbd, 0xb6));
    p.drawRect(QRectF(12, 22, 8, 3));
    p.drawRoundedRect(QRectF(7, 25, 18, 4), 1, 1);
}

void Drive(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(0xba, 0xbd, 0xb6));
    p.drawRoundedRect(QRectF(3, 10, 26, 13), 3, 3);
    Dot(p, QPointF(24, 16.5), 2, kGreen.lighter(130));
    TextLines(p, 7, 14.5, 10, 2, 4);
}

void Server(QPainter& p, const QColor& light) {
    p.setPen(Outline());
    p.setBrush(QColor(0xd3, 0xd7, 0xcf));
    p.drawRoundedRect(QRectF(8, 2, 16, 28), 2, 2);
    TextLines(p, 11, 7, 10, 3, 4);
    Dot(p, QPointF(16, 24), 2.5, light);
}

void Floppy(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(8, 4, 16, 10));
    p.setBrush(QColor(0xd3, 0xd7, 0xcf));
    p.drawRect(QRectF(10, 19, 12, 9));
}

// Two plug halves; joined when connected, apart with a gap otherwise.
void Plug(QPainter& p, bool joined, const QColor& color) {
    // Apart, each half moves 2.5 outward. The two prong lines and the leads to the edges x 1 and x
    // 31 stretch to meet them, and joined prongs are 2 units long.
    const qreal gap = joined ? 0 : 5;
    p.setPen(Outline());
    p.setBrush(color);
    p.drawRoundedRect(QRectF(4 - gap / 2, 11, 11, 10), 2, 2);
    p.drawRoundedRect(QRectF(17 + gap / 2, 11, 11, 10), 2, 2);
    p.setPen(Outline(kInk, 2));
    p.drawLine(QPointF(15 - gap / 2, 14), QPointF(17 + gap / 2, 14));
    p.drawLine(QPointF(15 - gap / 2, 18), QPointF(17 + gap / 2, 18));
    p.drawLine(QPointF(1, 16), QPointF(4 - gap / 2, 16));
    p.drawLine(QPointF(28 + gap / 2, 16), QPointF(31, 16));
}

// A framed list with four grey rows 4.5 apart, from y 10 to y 23.5.
void ListRows(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 5, 22, 22));
    TextLines(p, 7, 10, 14, 4, 4.5);
}

// A coloured label over the lower half of the default page, at x 9 to 23 and y 15 to 25.
void Badge(QPainter& p, const QColor& color) {
    p.setPen(Outline(color.darker(140), 1));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(9, 15, 14, 10), 2, 2);
}

// An id with no case falls to the default, a plain grey rounded square.
void DrawGlyph(QPainter& p, int iconId) {
    switch (iconId) {
        case Ids::kIconApp:
            p.setPen(Outline(kBlue.darker(140)));
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
            // Two opposed arrows on a blue tile: light to the right on top, folder yellow to the
            // left below.
            Arrow(p, QPointF(7, 12), QPointF(25, 12), kPaper, 3.5);
            Arrow(p, QPointF(25, 21), QPointF(7, 21), kFolder, 3.5);
            break;
        case Ids::kIconOpenSession:
            Folder(p);
            Arrow(p, QPointF(16, 30), QPointF(16, 12), kGreen, 3);
            break;
        case Ids::kIconCloseSession:
            Page(p);
            Cross(p, QPointF(16, 18), 6);
            break;
        case Ids::kIconNewSession:
            Page(p);
            Plus(p, QPointF(16, 18), 6);
            break;
        case Ids::kIconEditSession:
            // The page is moved left to x 3 to leave room for the pencil on the right.
            Page(p, QRectF(3, 3, 20, 26));
            TextLines(p, 7, 12, 10, 3);
            Pencil(p);
            break;
        case Ids::kIconSaveSession:
            Floppy(p);
            break;
        case Ids::kIconConnectIdle:
            Plug(p, true, kGrey.lighter(130));
            break;
        case Ids::kIconConnectActive:
            Plug(p, true, kGreen);
            break;
        case Ids::kIconDisconnectActive:
            Plug(p, false, kRed);
            break;
        case Ids::kIconDisconnectIdle:
            Plug(p, false, kGrey.lighter(130));
            break;
        case Ids::kIconGet:
            Arrow(p, QPointF(28, 16), QPointF(4, 16), kBlue, 6);
            break;
        case Ids::kIconSend:
            Arrow(p, QPointF(4, 16), QPointF(28, 16), kGreen, 6);
            break;
        case Ids::kIconClientOpen:
        case Ids::kIconHostOpen:
            Page(p);
            // One case serves both ids; only the arrow's colour tells them apart.
            Arrow(p, QPointF(10, 24), QPointF(22, 12),
                  iconId == Ids::kIconClientOpen ? kGreen : kBlue, 3);
            break;
        case Ids::kIconClientRename:
        case Ids::kIconHostRename:
            Page(p, QRectF(3, 3, 20, 26));
            TextLines(p, 7, 12, 10, 3);
            Pencil(p);
            // This small dot tells the host rename from the client rename: blue for host, green
            // for client.
            Dot(p, QPointF(7, 7), 3, iconId == Ids::kIconHostRename ? kBlue : kGreen);
            break;
        case Ids::kIconClientDelete:
        case Ids::kIconHostDelete:
            Page(p);
            Cross(p, QPointF(16, 18), 7);
            // Only the host variant gets a mark, a blue dot at the top left.
            if (iconId == Ids::kIconHostDelete) {
                Dot(p, QPointF(9, 7), 3, kBlue);
            }
            break;
        case Ids::kIconClientQueue:
        case Ids::kIconHostQueue:
            ListRows(p);
            Plus(p, QPointF(24, 24), 6, iconId == Ids::kIconClientQueue ? kGreen : kBlue);
            break;
        case Ids::kIconClientTransfer:
            Arrow(p, QPointF(3, 11), QPointF(29, 11), kGreen, 4);
            Arrow(p, QPointF(3, 22), QPointF(29, 22), kGreen, 4);
            break;
        case Ids::kIconHostTransfer:
            Arrow(p, QPointF(29, 11), QPointF(3, 11), kBlue, 4);
            Arrow(p, QPointF(29, 22), QPointF(3, 22), kBlue, 4);
            break;
        // The braces give the local array its own scope inside the switch; 1176 needs them for the
        // same reason.
        case Ids::kIconQueueTransfer: {
            p.setPen(Outline(kGreen.darker(150)));
            p.setBrush(kGreen);
            const QPointF play[3] = {QPointF(8, 5), QPointF(27, 16), QPointF(8, 27)};
            p.drawPolygon(play, 3);
            break;
        }
        case Ids::kIconQueueCancel:
            p.setPen(Outline(kRed.darker(150)));
            p.setBrush(kRed);
            p.drawRoundedRect(QRectF(6, 6, 20, 20), 3, 3);
            break;
        case Ids::kIconQueueSelectAll:
            ListRows(p);
            p.setPen(Outline(kGreen, 3.5));
            p.drawPolyline(QPolygonF({QPointF(13, 21), QPointF(19, 27), QPointF(30, 12)}));
            break;
        case Ids::kIconQueueClear:
            ListRows(p);
            Cross(p, QPointF(23, 23), 6);
            break;
        case Ids::kIconWorkerIdle:
            Dot(p, QPointF(16, 16), 10, kGrey.lighter(140));
            break;
        case Ids::kIconWorkerBusy:
            Dot(p, QPointF(16, 16), 10, kAmber);
            break;
        // This glyph is larger than the idle and busy dots (radius 12 against 10) and carries two
        // light arrows.
        case Ids::kIconWorkerInServerCall:
            Dot(p, QPointF(16, 16), 12, kGreen);
            Arrow(p, QPointF(9, 13), QPointF(23, 13), kPaper, 2.5);
            Arrow(p, QPointF(23, 20), QPointF(9, 20), kPaper, 2.5);
            break;

        // The shared image list.
        case Ids::kIconComputer:
            Monitor(p);
            break;
        case Ids::kIconDrive:
            Drive(p);
            break;
        case Ids::kIconFolder:
            Folder(p);
            break;
        case Ids::kIconFile:
            Page(p);
            break;
        case Ids::kIconQueueRow:
            Page(p);
            Arrow(p, QPointF(9, 19), QPointF(24, 19), kBlue, 3);
            break;
        case Ids::kIconHostConnected:
            Server(p, kGreen.lighter(120));
            break;
        case Ids::kIconHostDisconnected:
            Server(p, kRed);
            break;
        case Ids::kIconTextFile:
            Page(p);
            TextLines(p, 10, 12, 12, 4);
            break;
        case Ids::kIconHtmlFile:
            Page(p);
            Dot(p, QPointF(16, 19), 6, kBlue.lighter(130));
            p.setPen(Outline(kPaper, 1));
            p.drawLine(QPointF(10, 19), QPointF(22, 19));
            p.drawLine(QPointF(16, 13), QPointF(16, 25));
            break;
        case Ids::kIconImageFile: {
            Page(p);
            p.setPen(Outline(kGreen.darker(140), 1));
            p.setBrush(kGreen);
            const QPointF hill[3] = {QPointF(9, 26), QPointF(15, 16), QPointF(21, 26)};
            p.drawPolygon(hill, 3);
            Dot(p, QPointF(20, 13), 2.5, kAmber);
            break;
        }
        case Ids::kIconControlFile:
            Page(p);
            Badge(p, kGrey);
            break;
        case Ids::kIconDocumentFile:
            Page(p);
            Badge(p, kBlue);
            break;
        case Ids::kIconSpreadsheetFile:
            Page(p);
            Badge(p, kGreen);
            p.setPen(Outline(kPaper, 1));
            p.drawLine(QPointF(16, 15), QPointF(16, 25));
            p.drawLine(QPointF(9, 20), QPointF(23, 20));
            break;
        case Ids::kIconVideoFile:
            Page(p);
            Badge(p, kInk);
            p.setPen(Outline(kPaper, 1.5));
            // x takes 11, 15 and 19, putting three film holes in the top row at y 17 and three in
            // the bottom row at y 23.
            for (qreal x = 11; x < 22; x += 4) {
                p.drawPoint(QPointF(x, 17));
                p.drawPoint(QPointF(x, 23));
            }
            break;
        case Ids::kIconAudioFile:
            Page(p);
            Dot(p, QPointF(13, 23), 3, kInk);
            p.setPen(Outline(kInk, 2));
            p.drawLine(QPointF(16, 23), QPointF(16, 12));
            p.drawLine(QPointF(16, 12), QPointF(21, 15));
            break;
        case Ids::kIconHelpFile:
            Page(p);
            Dot(p, QPointF(16, 19), 6, kAmber);
            Dot(p, QPointF(16, 19), 1.8, kPaper);
            break;
        default:
            p.setPen(Outline(kGrey));
            p.setBrush(kPaper);
            p.drawRoundedRect(QRectF(5, 5, 22, 22), 3, 3);
            break;
    }
}

}  // namespace

// The lambda captures iconId by value, so the drawing does not depend on this call's frame. The
// painter is translated before it is scaled, so the offset is in device units. A 16 by 16 bound
// scales the grid by 0.5, and a 48 by 48 bound by 1.5.
QIcon DrawnIcons::Icon(int iconId) {
    return PaintedIcon::Make([iconId](QPainter& painter, const QRectF& bounds) {
        painter.translate(bounds.topLeft());
        painter.scale(bounds.width() / 32.0, bounds.height() / 32.0);
        DrawGlyph(painter, iconId);
    });
}
