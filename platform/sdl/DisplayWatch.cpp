// The video start on a real display, and the X connection's I/O error handler.
#include "platform/sdl/DisplayWatch.h"

#include "platform/system/Termination.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <strings.h>

namespace platform::sdl {

namespace {

int OnDisplayConnectionLost(Display*) {
    EndOnDisplayLost();
}

// Drivers that draw into memory only.
bool IsOffScreenDriver(const char* name) {
    return name && (strcasecmp(name, "offscreen") == 0 || strcasecmp(name, "dummy") == 0 ||
                    strcasecmp(name, "evdev") == 0);
}

bool AskedFor(const char* driver) {
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return wanted && strcasecmp(wanted, driver) == 0;
}

} // namespace

bool StartVideoOnDisplay(int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            SDL_Delay(200);
        if (TerminationRequested())
            return false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            continue;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!IsOffScreenDriver(driver) || AskedFor(driver)) {
            WatchDisplayConnection();
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_SetError("no display could be reached (SDL chose its %s video driver)", driver);
    }
    return false;
}

void WatchDisplayConnection() {
    XSetIOErrorHandler(OnDisplayConnectionLost);
}

} // namespace platform::sdl
