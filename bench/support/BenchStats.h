#pragma once

#include <QtGlobal>

#include <vector>

// Figures every benchmark reports the same way.

// The middle of the values (the mean of the two middles for an even count).
double Median(std::vector<double> values);

// Time the calling thread spent on a processor: on a machine shared with other work it
// says what the code costs, where the wall clock also counts waiting for a processor.
double ThreadCpuMs();

// A field of /proc/self/status in KiB ("VmRSS:" the resident set now, "VmHWM:" its peak);
// -1 when it cannot be read.
qint64 ProcessStatusKiB(const char* field);
