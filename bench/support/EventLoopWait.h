#pragma once

#include <functional>

// Runs the event loop until done() holds or capMs have passed (false then), looking once
// a millisecond. The loop sleeps in between, as a user's window does: a benchmark that
// spins on processEvents takes a core's share of the processor from the workers and the
// server it measures.
bool WaitInEventLoop(const std::function<bool()>& done, int capMs);
