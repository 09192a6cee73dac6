// The real backend's keyboard and mouse: SDL events turned into the game's key codes, mouse movement from
// absolute pointer positions (robust where relative mode is not, as on virtual X servers), the wheel in 120
// units per notch, and focus changes as lost devices. It listens to the window's event pump.
#pragma once

#include "platform/input/BufferedKeyboard.h"
#include "platform/input/BufferedMouse.h"
#include "platform/input/InputDevices.h"

#include <SDL.h>

#include <memory>

namespace platform::sdl {

class SdlInput : public InputSystem {
public:
    // Listens to the window's event pump and receives NoteCursorWarp until destroyed.
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    int32_t CreateKeyboard(std::shared_ptr<KeyboardDevice>* device) override;
    int32_t CreateMouse(std::shared_ptr<MouseDevice>* device) override;

    // Feeds one event of the window's event pump.
    void HandleEvent(const SDL_Event& event);
    // The window moved the pointer to (x, y) in window coordinates: the motion this causes is no movement.
    void OnCursorWarped(int x, int y);

private:
    void SetFocus(bool focused);

    std::shared_ptr<BufferedKeyboard> m_keyboard;
    std::shared_ptr<BufferedMouse> m_mouse;
    bool m_havePointer = false;
    int m_pointerX = 0;
    int m_pointerY = 0;
    // Where the program last put the pointer, until the motion event of that warp arrives. Events already
    // queued before the warp still count as movement; the warp's own event does not.
    bool m_warpPending = false;
    int m_warpX = 0;
    int m_warpY = 0;
    float m_wheelRemainder = 0;
};

// Tells the live SdlInput that the window warped the pointer (window coordinates).
void NoteCursorWarp(int x, int y);

} // namespace platform::sdl
