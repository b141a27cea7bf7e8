#include "gui/base/MessageText.h"

#include <QStringList>

namespace {
const QChar kEllipsis(0x2026);

// Keeps the first and the last characters of a line and puts an ellipsis between them,
// without splitting a surrogate pair.
QString ElideMiddle(const QString& line, int maxLength) {
    qsizetype head = (maxLength - 1) / 2;
    qsizetype tail = maxLength - 1 - head;
    if (head > 0 && line[head - 1].isHighSurrogate()) {
        --head;
    }
    if (tail > 0 && line[line.size() - tail].isLowSurrogate()) {
        --tail;
    }
    return line.left(head) + kEllipsis + line.right(tail);
}
}  // namespace

QString MessageText::Shown(const QString& text) {
    // The texts use Windows line ends; a CR would show as a stray glyph here.
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = unified.split(QLatin1Char('\n'));
    if (lines.size() > kMaxLines) {
        const qsizetype head = kMaxLines / 2;
        const qsizetype tail = kMaxLines - 1 - head;
        QStringList kept = lines.mid(0, head);
        kept << QString(kEllipsis);
        kept << lines.mid(lines.size() - tail);
        lines = kept;
    }
    for (QString& line : lines) {
        if (line.size() > kMaxLineLength) {
            line = ElideMiddle(line, kMaxLineLength);
        }
    }
    return lines.join(QLatin1Char('\n'));
}
