// The millisecond clock and sleep. The real clock is monotonic; tests install a settable one.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, wrapping after 49.7 days.
uint32_t TimeGetTime();
void SleepMs(uint32_t ms);

// Replaces the clock (null restores the real one). The test backend uses this for its settable clock.
using ClockSource = uint32_t (*)();
void SetClockSource(ClockSource source);

} // namespace platform
