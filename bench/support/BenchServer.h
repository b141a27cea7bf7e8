#pragma once

#include <QString>

#include <memory>

#include "support/FtpTestServer.h"

// Starts the benchmark's server; on failure says why on stderr and gives nullptr.
std::unique_ptr<FtpTestServer> StartBenchServer(const FtpTestServer::Config& config);

// True when the two local files hold the same bytes; otherwise says which differ on
// stderr. A figure only counts once what moved is whole.
bool SameFileContent(const QString& moved, const QString& original);

// Flushes the disk and waits (up to two minutes) until few loopback connections linger in
// TIME_WAIT. Each run of thousands of small files leaves thousands of them for a minute;
// runs back to back would otherwise exhaust the ports, and whichever side ran next would
// pay for the one before (a server that cannot bind a passive port fails the transfer).
void SettleBeforeRun();
