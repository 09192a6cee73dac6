// Polling a condition in tests that wait for another process or the display.
#pragma once

#include <chrono>
#include <cstdlib>
#include <thread>

namespace e2e {

// The factor the time limits of the waits on other programs are multiplied by: KORVANE_TEST_WAIT_SCALE
// from the environment, a number of at least 1 (a build whose programs run slower, such as the
// sanitizers', sets 4, say); 1 when it is not set or not such a number. What the waits poll for and the
// pauses between a hand's actions are not scaled.
inline double WaitScale() {
    static const double scale = [] {
        const char* text = std::getenv("KORVANE_TEST_WAIT_SCALE");
        char* end = nullptr;
        const double value = text ? std::strtod(text, &end) : 1.0;
        return text && end != text && *end == '\0' && value >= 1.0 && value <= 100.0 ? value : 1.0;
    }();
    return scale;
}

// A time limit in milliseconds, scaled.
inline int ScaledMs(int ms) {
    return static_cast<int>(ms * WaitScale());
}
template <typename Duration> std::chrono::milliseconds Scaled(Duration limit) {
    return std::chrono::milliseconds(
        ScaledMs(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count())));
}

// Polls a condition every 50 ms until it holds or the (scaled) time is up; the last answer counts.
template <typename Condition> bool WaitUntil(int timeoutMs, Condition condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ScaledMs(timeoutMs));
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

} // namespace e2e
