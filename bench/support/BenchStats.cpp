/*
 * Small figures the benchmarks print: a median, the calling thread's processor time, and memory
 * fields read from the process's own status file.
 */
#include "support/BenchStats.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <ctime>

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Sorting works on the copy and leaves the caller's vector alone; for sorted {1, 2, 3, 9} the
    // result is (2 + 3) / 2 = 2.5.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

qint64 ProcessStatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}
