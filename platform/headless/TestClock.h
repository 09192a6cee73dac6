// The settable clock of the test backend: time stands still until a test moves it.
#pragma once

#include <cstdint>

namespace platform::headless {

// Installs the settable clock as the process clock, starting at the given time.
void InstallTestClock(uint32_t startMs = 0);
void SetTestTime(uint32_t ms);
void AdvanceTestTime(uint32_t ms);
// Puts the real clock back.
void RemoveTestClock();

} // namespace platform::headless
