// The main window and its event stream: what the shell's window procedure handles (activation, minimising
// and restoring, characters, close, quit), the cursor, and the frame shown until a graphics device draws.
#pragma once

#include "platform/math/MathTypes.h"

#include <cstdint>

namespace platform {

// Screen rectangle in pixels; right and bottom lie just outside.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool operator==(const Rect&) const = default;
};

enum class WindowEventType {
    Activated,   // the window got the keyboard focus
    Deactivated, // the window lost the keyboard focus
    Minimized,
    Restored,  // shown again, or moved or resized: the rectangles are to be read again
    Character, // a typed character: Escape 27, Backspace 8, Enter 13, Tab 9, text in the game's code page
    CloseRequested, // the user (or RequestClose) asked to close the window
    Quit,           // the event stream has ended: the main loop stops when it takes this
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Quit;
    int character = 0; // for Character
};

// The one main window. Created hidden or visible by Create, destroyed by Destroy (or the destructor).
// Screen savers and monitor power-off are refused while the window exists.
class Window {
public:
    virtual ~Window() = default;

    // Makes the window at the given screen position and size with an OpenGL context current on it.
    // False (nothing made) when no window can be made, e.g. without a display.
    virtual bool Create(const char* title, int x, int y, int width, int height) = 0;
    virtual bool Exists() const = 0;
    // Destroys the window and puts Quit on the event stream (as the window procedure does on destruction).
    virtual void Destroy() = 0;

    // Takes the next waiting event; false when none is waiting (never blocks).
    virtual bool PollEvent(WindowEvent& event) = 0;
    // Asks the window to close: a CloseRequested event follows, as when the user closes it.
    virtual void RequestClose() = 0;

    virtual void Show() = 0;
    // Window rectangle in screen coordinates, and the client rectangle (origin 0, 0).
    virtual Rect GetWindowRect() const = 0;
    virtual Rect GetClientRect() const = 0;
    // Moves and sizes the window (client area of width x height) and chooses the full-screen mode.
    virtual void SetBounds(int x, int y, int width, int height, bool fullScreen) = 0;
    // Desktop size in pixels.
    virtual void GetScreenSize(int& width, int& height) const = 0;

    // Puts the mouse cursor at a screen position.
    virtual void WarpCursor(int x, int y) = 0;
    virtual void ShowCursor(bool visible) = 0;

    // Clears the whole window to one colour and presents it: the frame shown while no graphics device
    // draws the scene.
    virtual void ClearAndPresent(Argb color) = 0;
};

} // namespace platform
