/*
 * Sorts HostErrors into those worth another try and the rest, and runs attempts with doubling
 * pauses: RunWithRetries calls the attempt, checks IsTransient on its failure, and waits through
 * WaitBefore, which polls the cancel check until PauseBefore's time has passed.
 */
#include "core/host/TransferRetry.h"

#include <algorithm>
#include <thread>

namespace TransferRetry {

bool IsTransient(const HostError& error, bool (*transientTransport)(long code)) {
    switch (error.kind) {
        case HostErrorKind::ServerReply:
            return error.code >= 400 && error.code < 500;
        case HostErrorKind::Transport:
            return transientTransport != nullptr && transientTransport(error.code);
        case HostErrorKind::Stalled:
            return true;
        case HostErrorKind::None:
        case HostErrorKind::LocalFile:
        case HostErrorKind::Cancelled:
        case HostErrorKind::Refused:
            return false;
    }
    return false;
}

std::chrono::milliseconds PauseBefore(int retry, std::chrono::milliseconds base) {
    // Retry 1 waits base and retry 3 four times base; from retry 5 on, the exponent stays at
    // kMaxDoublings, which is sixteen times base.
    const int doublings = std::clamp(retry - 1, 0, kMaxDoublings);
    return base * (1LL << doublings);
}

bool WaitBefore(int retry, std::chrono::milliseconds base, const std::function<bool()>& cancelled) {
    const auto until = std::chrono::steady_clock::now() + PauseBefore(retry, base);
    while (std::chrono::steady_clock::now() < until) {
        if (cancelled()) {
            return false;
        }
        // Sleeping in 20 ms slices lets a cancel end a 2 s pause within about one slice.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !cancelled();
}

bool RunWithRetries(int retries, std::chrono::milliseconds base,
                    const std::function<bool()>& cancelled, bool (*transientTransport)(long code),
                    const std::function<bool(int retry, HostError* failure)>& attempt,
                    HostError* failure) {
    for (int retry = 0;; ++retry) {
        if (retry > 0 && !WaitBefore(retry, base, cancelled)) {
            return false;
        }
        if (attempt(retry, failure)) {
            return true;
        }
        // With retries 3, attempts run as retry 0 through 3, four in all; *failure is read only
        // after an attempt has failed.
        if (retry >= retries || cancelled() || !IsTransient(*failure, transientTransport)) {
            return false;
        }
    }
}

}  // namespace TransferRetry
