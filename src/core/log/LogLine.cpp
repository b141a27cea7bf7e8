#include "core/log/LogLine.h"

#include <QDateTime>

#include <cstdio>
#include <limits>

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

// The local time of day of msecs as "HH:mm:ss.zzz". A busy run logs tens of thousands of
// lines; rather than converting each through the time zone, the offset from UTC is looked
// up once a minute.
QString TimeOfDay(qint64 msecs) {
    constexpr qint64 kMinute = 60'000;
    constexpr qint64 kDay = 86'400'000;
    thread_local qint64 cachedMinute = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMsecs = 0;
    if (msecs / kMinute != cachedMinute) {
        cachedMinute = msecs / kMinute;
        offsetMsecs = qint64(QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc()) * 1000;
    }
    const qint64 ofDay = ((msecs + offsetMsecs) % kDay + kDay) % kDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", int(ofDay / 3'600'000),
                  int(ofDay / 60'000 % 60), int(ofDay / 1000 % 60), int(ofDay % 1000));
    return QString::fromLatin1(text);
}

}  // namespace

QString FormatLogLine(const LogLine& line) {
    return TimeOfDay(line.msecsSinceEpoch) + QStringLiteral(" [") + QString::number(line.worker) +
           QStringLiteral("] ") + KindMark(line.kind) + QLatin1Char(' ') + line.text;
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
