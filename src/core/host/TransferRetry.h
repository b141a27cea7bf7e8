#pragma once

#include <chrono>
#include <functional>

#include "core/host/HostTypes.h"

// Which failures of a transfer are worth another try, and how long to wait before it.
//
// A server's "try again later" (FTP's 4xx replies: 421 service not available, 425 cannot
// open the data connection, 426 transfer aborted, 450 file busy, 451 local error, 452 no
// room for now) may pass, and so may a connection that was reset, closed or timed out, or a
// transfer that stalled: it may well go through on a new connection. A final refusal (FTP's
// 5xx: 550 no such file, 553 name not allowed, 530 not logged in; SFTP's statuses), a local
// file problem, a cancel and a name refused before anything was sent would only fail the
// same way again.
namespace TransferRetry {

// Tries after the first one.
inline constexpr int kMaxRetries = 3;

// Whether error may pass; transientTransport says it of the protocol's own transport codes
// (libcurl's for FTP, libssh's and errno for SFTP).
bool IsTransient(const HostError& error, bool (*transientTransport)(long code));

// The pause before retry number retry (1 for the first): base, twice base, four times
// base, ..., at most sixteen times base.
inline constexpr int kMaxDoublings = 4;
std::chrono::milliseconds PauseBefore(int retry, std::chrono::milliseconds base);

// Waits out the pause before retry, a slice at a time; false as soon as cancelled says so.
bool WaitBefore(int retry, std::chrono::milliseconds base, const std::function<bool()>& cancelled);

// Runs attempt (retry 0), and runs it again after each failure that may pass, up to retries
// more times, each after its pause; a cancel ends the pause and the retries. True as soon as
// an attempt succeeds; false with the last attempt's failure in failure.
bool RunWithRetries(int retries, std::chrono::milliseconds base,
                    const std::function<bool()>& cancelled, bool (*transientTransport)(long code),
                    const std::function<bool(int retry, HostError* failure)>& attempt,
                    HostError* failure);

// The base the workers use: 2 s, 4 s, 8 s, long enough for a server that just dropped
// too many connections to take new ones again.
inline constexpr std::chrono::milliseconds kPauseBase{2000};

}  // namespace TransferRetry
