// A keyboard device fed by a backend's key events: it keeps the physical key state, buffers records while
// acquired (up to the buffer size, then reports an overflow) and is lost when the window loses the focus.
// Both backends use it, so the scripted one behaves exactly as the real one.
#pragma once

#include "platform/input/InputDevices.h"

#include <deque>

namespace platform {

class BufferedKeyboard : public KeyboardDevice {
public:
    int32_t SetCooperation(bool exclusive) override;
    int32_t SetBufferSize(int records) override;
    int32_t Acquire() override;
    int32_t Unacquire() override;
    int32_t GetState(uint8_t state[256]) override;
    int32_t GetRecords(KeyRecord* records, int* count) override;

    // A key went down or up. A down event for a key that is down already is a repeat and is dropped.
    void OnKeyEvent(uint8_t key, bool down, uint32_t timeMs);
    // The window gained or lost the input focus; losing it loses the device.
    void OnFocus(bool focused);
    bool HasFocus() const { return m_focused; }
    bool IsAcquired() const { return m_acquired; }

private:
    bool m_focused = true;
    bool m_acquired = false;
    bool m_overflow = false;
    int m_bufferSize = 0;
    uint32_t m_sequence = 0;
    uint8_t m_keys[256] = {};
    std::deque<KeyRecord> m_records;
};

} // namespace platform
