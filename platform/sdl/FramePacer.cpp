// Frame pacing to the display's refresh rate.
#include "platform/sdl/FramePacer.h"

#include <thread>

namespace platform::sdl {

namespace {
constexpr int kUnknownRefreshRate = 60;
}

std::chrono::nanoseconds FramePacer::RefreshPeriod(SDL_Window* window) {
    int rate = 0;
    SDL_DisplayMode mode{};
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0)
        rate = mode.refresh_rate;
    if (rate <= 0)
        rate = kUnknownRefreshRate;
    return std::chrono::nanoseconds(1000000000LL / rate);
}

void FramePacer::FramePresented(SDL_Window* window) {
    auto now = std::chrono::steady_clock::now();
    if (m_started) {
        auto due = m_last + RefreshPeriod(window);
        if (now < due) {
            std::this_thread::sleep_until(due);
            m_last = due;
            return;
        }
    }
    m_started = true;
    m_last = now;
}

} // namespace platform::sdl
