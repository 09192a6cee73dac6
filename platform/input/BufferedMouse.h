// A mouse device fed by a backend's events: movement and wheel accumulate while acquired and are handed
// out by the next read; the buttons follow the events; losing the window's focus loses the device.
#pragma once

#include "platform/input/InputDevices.h"

namespace platform {

class BufferedMouse : public MouseDevice {
public:
    int32_t SetCooperation(bool exclusive) override;
    int32_t Acquire() override;
    int32_t Unacquire() override;
    int32_t GetState(MouseState* state) override;

    void OnMotion(int dx, int dy);
    // Wheel movement in 120 units per notch.
    void OnWheel(int units);
    // Button 0 left, 1 right, 2 middle, 3 the fourth button; other numbers are ignored.
    void OnButton(int button, bool down);
    // Sets all four buttons at once (bit n for button n), as the system reports them after a focus change.
    void SetButtons(unsigned mask);
    void OnFocus(bool focused);
    bool HasFocus() const { return m_focused; }
    bool IsAcquired() const { return m_acquired; }

private:
    bool m_focused = true;
    bool m_acquired = false;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_wheel = 0;
    uint8_t m_buttons[4] = {};
};

} // namespace platform
