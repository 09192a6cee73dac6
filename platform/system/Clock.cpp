// The millisecond clock: steady_clock unless a test installed its own source.
#include "platform/system/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

namespace {
std::atomic<ClockSource> g_clockSource{nullptr};

uint32_t SteadyMilliseconds() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
} // namespace

uint32_t TimeGetTime() {
    ClockSource source = g_clockSource.load(std::memory_order_relaxed);
    return source ? source() : SteadyMilliseconds();
}

void SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClockSource(ClockSource source) {
    g_clockSource.store(source);
}

} // namespace platform
