// The OpenGL context of the main window (2.1 compatibility profile, double-buffered, 24-bit depth).
#pragma once

#include "platform/math/MathTypes.h"

#include <SDL.h>

namespace platform::sdl {

// Sets the context attributes; must run before the window is created with SDL_WINDOW_OPENGL.
void PrepareGlAttributes();
// Creates the context on the window and makes it current; null (with the reason in SDL_GetError) on
// failure.
SDL_GLContext CreateGlContext(SDL_Window* window);
void DestroyGlContext(SDL_GLContext context);
// Clears colour, depth and stencil of the whole window to one colour (0xAARRGGBB) and swaps the buffers.
void ClearAndPresentGl(SDL_Window* window, Argb color);

} // namespace platform::sdl
