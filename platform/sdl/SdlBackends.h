// Installs the real (SDL2) platform backends; korvane's and autorun's main() call these at start-up.
#pragma once

namespace platform::sdl {

// The main window on SDL2 with an OpenGL context.
void InstallSdlWindow();
// The keyboard and mouse devices on SDL2 events.
void InstallSdlInput();
// The error box as an SDL message box (stderr when no display can show it).
void InstallSdlErrorBox();

} // namespace platform::sdl
