#pragma once

#include "core/host/TransferRetry.h"

namespace FtpRetry {

// libcurl's codes for a connection that broke, timed out or ended early.
bool IsTransientTransport(long code);

// TransferRetry::IsTransient with those codes.
bool IsTransient(const HostError& error);

}  // namespace FtpRetry
