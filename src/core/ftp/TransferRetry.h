#pragma once

#include <chrono>

#include "core/host/HostTypes.h"

// Which failures of a transfer are worth another try, and how long to wait before it.
//
// FTP says "try again later" with a 4xx reply (421 service not available, 425 cannot open
// the data connection, 426 transfer aborted, 450 file busy, 451 local error, 452 no room
// for now); a 5xx reply is final (550 no such file, 553 name not allowed, 530 not logged
// in). A connection that was reset, closed or timed out, or a transfer that stalled, may
// well go through on a new connection. A local file problem, a cancel and a name refused
// before anything was sent would only fail the same way again.
namespace TransferRetry {

// Tries after the first one.
inline constexpr int kMaxRetries = 3;

bool IsTransient(const HostError& error);

// The pause before retry number retry (1 for the first): base, twice base, four times
// base, ..., at most sixteen times base.
inline constexpr int kMaxDoublings = 4;
std::chrono::milliseconds PauseBefore(int retry, std::chrono::milliseconds base);

// The base the worker uses: 2 s, 4 s, 8 s, long enough for a server that just dropped
// too many connections to take new ones again.
inline constexpr std::chrono::milliseconds kPauseBase{2000};

}  // namespace TransferRetry
