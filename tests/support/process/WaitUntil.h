// Polling a condition in tests that wait for another process or the display.
#pragma once

#include <chrono>
#include <thread>

namespace e2e {

// Polls a condition every 50 ms until it holds or the time is up; the last answer counts.
template <typename Condition> bool WaitUntil(int timeoutMs, Condition condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

} // namespace e2e
