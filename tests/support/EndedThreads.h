#pragma once

// Qt waits for a thread it ends (a network manager's, a thread pool's) only
// until the thread's work is done; the system thread, detached, winds down a
// moment later. LeakSanitizer's check at the process's exit crashes when it
// meets a thread in that moment, as a busy machine makes likely, so the test
// mains wait for those threads to be gone once the application object, which
// ends them all, is gone.

#include "support/WaitLimit.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace pennafor::testing {

/// A thread Qt started is still there: by the names Qt gives its network
/// managers' threads and its pools' threads (cut to 15 bytes by the system).
inline bool qtThreadRemains()
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "Thread (pooled)" || name.starts_with("QNetworkAccess"))
            return true;
    }
    return false;
}

/// Call once the application object is gone.
inline void waitForEndedQtThreads()
{
    const auto deadline = std::chrono::steady_clock::now() + test::kWaitLimit;
    while (qtThreadRemains() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace pennafor::testing
