// The launcher's window: borderless, black, covering the desktop, kept on top where the window manager
// allows, showing one picture stretched into a rectangle.
#pragma once

#include "platform/image/JpegDecoder.h"

#include <memory>

namespace platform {

class SplashWindow {
public:
    virtual ~SplashWindow() = default;
    // Creates the window over the whole desktop, black. False when there is no display to show it on.
    virtual bool Open(const char* title) = 0;
    // The size of the desktop the window covers, in pixels.
    virtual void GetScreenSize(int& width, int& height) = 0;
    // Brings the window to the top of the stacking order without moving or sizing it.
    virtual void RaiseToTop() = 0;
    // Shows the picture stretched into the rectangle (which may reach past the screen), the rest black,
    // and repaints at once.
    virtual void ShowPicture(const RgbImage& image, int x, int y, int width, int height) = 0;
    // Waits for the given time while keeping the window painted.
    virtual void Wait(unsigned milliseconds) = 0;
    virtual void Close() = 0;
    // A modal error box (stderr when there is no display).
    virtual void ShowError(const char* caption, const char* text) = 0;
};

// The real window, on SDL2.
std::unique_ptr<SplashWindow> CreateSdlSplashWindow();

} // namespace platform
