// The event-fed mouse device shared by the backends.
#include "platform/input/BufferedMouse.h"

namespace platform {

int32_t BufferedMouse::SetCooperation(bool) {
    return kInputOk;
}

int32_t BufferedMouse::Acquire() {
    if (!m_focused)
        return kInputNoFocus;
    if (m_acquired)
        return kInputNoEffect;
    m_acquired = true;
    m_x = m_y = m_wheel = 0;
    return kInputOk;
}

int32_t BufferedMouse::Unacquire() {
    if (!m_acquired)
        return kInputNoEffect;
    m_acquired = false;
    return kInputOk;
}

int32_t BufferedMouse::GetState(MouseState* state) {
    if (!m_acquired)
        return kInputNotAcquired;
    state->x = m_x;
    state->y = m_y;
    state->wheel = m_wheel;
    for (int i = 0; i < 4; ++i)
        state->buttons[i] = m_buttons[i];
    m_x = m_y = m_wheel = 0;
    return kInputOk;
}

void BufferedMouse::OnMotion(int dx, int dy) {
    if (!m_acquired)
        return;
    m_x += dx;
    m_y += dy;
}

void BufferedMouse::OnWheel(int units) {
    if (m_acquired)
        m_wheel += units;
}

void BufferedMouse::OnButton(int button, bool down) {
    if (button >= 0 && button < 4)
        m_buttons[button] = down ? 0x80 : 0;
}

void BufferedMouse::SetButtons(unsigned mask) {
    for (int i = 0; i < 4; ++i)
        m_buttons[i] = (mask >> i) & 1 ? 0x80 : 0;
}

void BufferedMouse::OnFocus(bool focused) {
    m_focused = focused;
    if (!focused && m_acquired) {
        m_acquired = false;
        m_x = m_y = m_wheel = 0;
    }
}

} // namespace platform
