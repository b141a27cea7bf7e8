/*
 * Turns byte counts, speeds and durations into the status texts. File and Run combine these pieces
 * and add the translated time left only when it is not negative. Run takes its counts from
 * RunTotals.
 */
#include "core/progress/ProgressText.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

#include "core/progress/RunMeter.h"

namespace ProgressText {

QString Bytes(qint64 bytes) {
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB"};
    if (bytes < 1024) {
        return QStringLiteral("%1 B").arg(bytes);
    }
    double value = static_cast<double>(bytes) / 1024.0;
    size_t unit = 0;
    // Divides by 1024 until the value is below 1024 or the unit is TB, so 1,572,864 bytes gives
    // 1536 kB, then 1.5 MB, and sizes beyond TB stay in TB with a large number.
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(kUnits[unit]));
}

QString Speed(qint64 bytesPerSecond) {
    return Bytes(bytesPerSecond) + QStringLiteral("/s");
}

QString Duration(qint64 seconds) {
    // Negative seconds show as 0:00.
    seconds = std::max<qint64>(0, seconds);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Hours appear only from 3600 seconds on, and then minutes are padded: 3723 gives 1:02:03,
    // while 750 gives 12:30 with unpadded minutes.
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(secondsText);
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
}

namespace {

QString SpeedAndTimeLeft(qint64 bytesPerSecond, qint64 secondsLeft) {
    QString text = Speed(bytesPerSecond);
    if (secondsLeft >= 0) {
        text += QStringLiteral(", ") +
                QCoreApplication::translate("ProgressText", "%1 left").arg(Duration(secondsLeft));
    }
    return text;
}

}  // namespace

QString File(qint64 done, qint64 total, qint64 bytesPerSecond, qint64 secondsLeft) {
    // A negative total means the size is unknown, so neither the total nor the time left is shown.
    if (total < 0) {
        return Bytes(done) + QStringLiteral(", ") + Speed(bytesPerSecond);
    }
    return Bytes(done) + QStringLiteral(" of ") + Bytes(total) + QStringLiteral(", ") +
           SpeedAndTimeLeft(bytesPerSecond, secondsLeft);
}

QString Run(const RunTotals& totals) {
    return QCoreApplication::translate("ProgressText", "Files %1 of %2, %3 of %4, %5")
        .arg(QString::number(totals.filesDone), QString::number(totals.filesQueued),
             Bytes(totals.bytesDone), Bytes(totals.bytesKnown),
             SpeedAndTimeLeft(totals.bytesPerSecond, totals.secondsLeft));
}

}  // namespace ProgressText
