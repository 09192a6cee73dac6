// Keeps presented frames at or below the display's refresh rate where the driver does not wait for the
// refresh itself (Mesa's software renderer, many remote and virtual displays): after each presented frame
// it sleeps until one refresh period has passed since the previous one. Frames that come slower than the
// refresh, as they do where the driver waits, are never delayed.
#pragma once

#include <SDL.h>

#include <chrono>

namespace platform::sdl {

class FramePacer {
public:
    // Call right after a frame of the window was presented.
    void FramePresented(SDL_Window* window);
    // The refresh period of the window's display: 60 Hz when the display does not say.
    static std::chrono::nanoseconds RefreshPeriod(SDL_Window* window);

private:
    bool m_started = false;
    std::chrono::steady_clock::time_point m_last;
};

} // namespace platform::sdl
