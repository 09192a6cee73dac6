// The display connection that SDL opens. Two faults of SDL's own are kept away here:
// - When the display cannot be reached (no X server, or one too busy to take the connection at once), SDL
//   falls back to its off-screen video driver, on which windows and OpenGL "work" but nobody sees them:
//   the program would wait for ever in a dialog no one can answer. StartVideoOnDisplay refuses that.
// - When the connection breaks later (the X server ends, a remote display drops) Xlib's own handler runs
//   the exit handlers and SDL then waits for ever on the dead connection; the program ends at once through
//   EndOnDisplayLost instead.
#pragma once

namespace platform::sdl {

// Starts SDL's video (and event) subsystem on a driver that shows windows, trying the connection up to
// attempts times, 200 ms apart; an off-screen driver counts only when SDL_VIDEODRIVER asks for it. Also
// installs the connection's error handler. False (nothing left started) when no display was reached; a
// true start is ended with SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS).
bool StartVideoOnDisplay(int attempts = 1);

// Installs the handler; call it after every start of SDL's video subsystem (SDL may set its own).
void WatchDisplayConnection();

} // namespace platform::sdl
