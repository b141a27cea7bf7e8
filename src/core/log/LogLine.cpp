#include "core/log/LogLine.h"

#include <QDateTime>

namespace {

const QString kMask = QStringLiteral("****");

QChar KindMark(LogLine::Kind kind) {
    switch (kind) {
        case LogLine::Kind::Sent:
            return QLatin1Char('>');
        case LogLine::Kind::Received:
            return QLatin1Char('<');
        case LogLine::Kind::Info:
            break;
    }
    return QLatin1Char('*');
}

}  // namespace

QString FormatLogLine(const LogLine& line) {
    const QString time = QDateTime::fromMSecsSinceEpoch(line.msecsSinceEpoch)
                             .toLocalTime()
                             .toString(QStringLiteral("HH:mm:ss.zzz"));
    return time + QStringLiteral(" [") + QString::number(line.worker) + QStringLiteral("] ") +
           KindMark(line.kind) + QLatin1Char(' ') + line.text;
}

QString MaskPassword(const QString& text, const QString& password) {
    // "PASS" with whatever follows, whatever the case and the blanks the line carries.
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= 4 && trimmed.left(4).compare(QLatin1String("PASS"), Qt::CaseInsensitive) == 0 &&
        (trimmed.size() == 4 || trimmed.at(4).isSpace())) {
        return QStringLiteral("PASS ") + kMask;
    }
    if (password.isEmpty() || !text.contains(password)) {
        return text;
    }
    QString masked = text;
    masked.replace(password, kMask);
    return masked;
}
