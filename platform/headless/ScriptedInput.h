// The test backend's input system: scripted key presses, mouse movement, buttons, wheel and window focus
// fed into the same buffered devices the real backend uses; device creation can be made to fail.
#pragma once

#include "platform/input/BufferedKeyboard.h"
#include "platform/input/BufferedMouse.h"
#include "platform/input/InputDevices.h"

#include <memory>

namespace platform::headless {

class ScriptedInput : public InputSystem {
public:
    ScriptedInput();
    int32_t CreateKeyboard(std::shared_ptr<KeyboardDevice>* device) override;
    int32_t CreateMouse(std::shared_ptr<MouseDevice>* device) override;

    void PressKey(uint8_t key);
    void ReleaseKey(uint8_t key);
    void MoveMouse(int dx, int dy);
    void TurnWheel(int notches);
    void PressButton(int button);
    void ReleaseButton(int button);
    // The window gains or loses the input focus (both devices follow).
    void SetFocus(bool focused);

    // The next CreateKeyboard / CreateMouse fails with this code (0: succeed).
    void FailKeyboardCreation(int32_t code) { m_keyboardFailure = code; }
    void FailMouseCreation(int32_t code) { m_mouseFailure = code; }

    BufferedKeyboard& Keyboard() { return *m_keyboard; }
    BufferedMouse& Mouse() { return *m_mouse; }

private:
    std::shared_ptr<BufferedKeyboard> m_keyboard;
    std::shared_ptr<BufferedMouse> m_mouse;
    int32_t m_keyboardFailure = 0;
    int32_t m_mouseFailure = 0;
    uint32_t m_time = 0;
};

} // namespace platform::headless
