#pragma once

// How long a test waits for something to happen before it gives up. Every
// wait ends as soon as its condition holds, so only a failing test waits this
// long. It is generous because ctest runs many test processes at once and the
// machine may be busy with other work too: replies, timers and repaints all
// come late then.

#include <chrono>

namespace pennafor::test {

inline constexpr int kWaitLimitMs = 30000;
inline constexpr std::chrono::milliseconds kWaitLimit { kWaitLimitMs };

} // namespace pennafor::test
