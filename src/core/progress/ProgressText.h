#pragma once

#include <QString>

struct RunTotals;

// The texts of progress: sizes and speeds count in units of 1024 bytes, as the speed
// limits do ("kB/s").
namespace ProgressText {

// "0 B", "512 B", "1.5 kB", "12.0 MB", "3.2 GB".
QString Bytes(qint64 bytes);
// "850.0 kB/s".
QString Speed(qint64 bytesPerSecond);
// "0:05", "12:30", "1:02:03".
QString Duration(qint64 seconds);

// One file: "1.5 MB of 10.0 MB, 850.0 kB/s, 0:10 left"; a file of unknown size shows
// bytes and speed only: "1.5 MB, 850.0 kB/s". The time left is left out until known.
QString File(qint64 done, qint64 total, qint64 bytesPerSecond, qint64 secondsLeft);

// The run: "Files 3 of 2000, 15.2 MB of 40.0 MB, 1.2 MB/s, 0:21 left".
QString Run(const RunTotals& totals);

}  // namespace ProgressText
