// Scripted keyboard and mouse for the tests.
#include "platform/headless/ScriptedInput.h"

namespace platform::headless {

ScriptedInput::ScriptedInput()
    : m_keyboard(std::make_shared<BufferedKeyboard>()), m_mouse(std::make_shared<BufferedMouse>()) {}

int32_t ScriptedInput::CreateKeyboard(std::shared_ptr<KeyboardDevice>* device) {
    if (m_keyboardFailure != 0) {
        int32_t code = m_keyboardFailure;
        m_keyboardFailure = 0;
        return code;
    }
    *device = m_keyboard;
    return kInputOk;
}

int32_t ScriptedInput::CreateMouse(std::shared_ptr<MouseDevice>* device) {
    if (m_mouseFailure != 0) {
        int32_t code = m_mouseFailure;
        m_mouseFailure = 0;
        return code;
    }
    *device = m_mouse;
    return kInputOk;
}

void ScriptedInput::PressKey(uint8_t key) {
    m_keyboard->OnKeyEvent(key, true, ++m_time);
}

void ScriptedInput::ReleaseKey(uint8_t key) {
    m_keyboard->OnKeyEvent(key, false, ++m_time);
}

void ScriptedInput::MoveMouse(int dx, int dy) {
    m_mouse->OnMotion(dx, dy);
}

void ScriptedInput::TurnWheel(int notches) {
    m_mouse->OnWheel(notches * kWheelUnitsPerNotch);
}

void ScriptedInput::PressButton(int button) {
    m_mouse->OnButton(button, true);
}

void ScriptedInput::ReleaseButton(int button) {
    m_mouse->OnButton(button, false);
}

void ScriptedInput::SetFocus(bool focused) {
    m_keyboard->OnFocus(focused);
    m_mouse->OnFocus(focused);
}

} // namespace platform::headless
