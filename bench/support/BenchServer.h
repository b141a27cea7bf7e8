#pragma once

#include <QString>

#include <memory>

#include "support/FtpTestServer.h"

// Starts the benchmark's server; on failure says why on stderr and gives nullptr.
std::unique_ptr<FtpTestServer> StartBenchServer(const FtpTestServer::Config& config);

// True when the two local files hold the same bytes; otherwise says which differ on
// stderr. A figure only counts once what moved is whole.
bool SameFileContent(const QString& moved, const QString& original);
