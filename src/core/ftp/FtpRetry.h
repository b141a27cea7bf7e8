#pragma once

#include "core/host/TransferRetry.h"

namespace FtpRetry {

// TransferRetry::IsTransient with libcurl's codes for a connection that broke, timed out
// or ended early.
bool IsTransient(const HostError& error);

}  // namespace FtpRetry
