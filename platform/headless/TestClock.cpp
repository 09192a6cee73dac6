// The settable test clock.
#include "platform/headless/TestClock.h"

#include "platform/system/Clock.h"

#include <atomic>

namespace platform::headless {

namespace {
std::atomic<uint32_t> g_testTime{0};
uint32_t ReadTestTime() {
    return g_testTime.load();
}
} // namespace

void InstallTestClock(uint32_t startMs) {
    g_testTime = startMs;
    SetClockSource(&ReadTestTime);
}

void SetTestTime(uint32_t ms) {
    g_testTime = ms;
}

void AdvanceTestTime(uint32_t ms) {
    g_testTime += ms;
}

void RemoveTestClock() {
    SetClockSource(nullptr);
}

} // namespace platform::headless
