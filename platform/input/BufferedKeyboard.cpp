// The event-fed keyboard device shared by the backends.
#include "platform/input/BufferedKeyboard.h"

#include <cstring>

namespace platform {

int32_t BufferedKeyboard::SetCooperation(bool) {
    return kInputOk;
}

int32_t BufferedKeyboard::SetBufferSize(int records) {
    m_bufferSize = records < 0 ? 0 : records;
    while (static_cast<int>(m_records.size()) > m_bufferSize) {
        m_records.pop_back();
        m_overflow = true;
    }
    return kInputOk;
}

int32_t BufferedKeyboard::Acquire() {
    if (!m_focused)
        return kInputNoFocus;
    if (m_acquired)
        return kInputNoEffect;
    m_acquired = true;
    m_records.clear();
    m_overflow = false;
    return kInputOk;
}

int32_t BufferedKeyboard::Unacquire() {
    if (!m_acquired)
        return kInputNoEffect;
    m_acquired = false;
    m_records.clear();
    return kInputOk;
}

int32_t BufferedKeyboard::GetState(uint8_t state[256]) {
    if (!m_acquired)
        return kInputNotAcquired;
    std::memcpy(state, m_keys, sizeof m_keys);
    return kInputOk;
}

int32_t BufferedKeyboard::GetRecords(KeyRecord* records, int* count) {
    int wanted = *count;
    *count = 0;
    if (!m_acquired)
        return kInputNotAcquired;
    if (m_bufferSize == 0)
        return kInputNotBuffered;
    while (*count < wanted && !m_records.empty()) {
        records[(*count)++] = m_records.front();
        m_records.pop_front();
    }
    int32_t result = m_overflow ? kInputBufferOverflow : kInputOk;
    m_overflow = false;
    return result;
}

void BufferedKeyboard::OnKeyEvent(uint8_t key, bool down, uint32_t timeMs) {
    if (key == 0)
        return;
    bool wasDown = (m_keys[key] & 0x80) != 0;
    if (wasDown == down)
        return;
    m_keys[key] = down ? 0x80 : 0;
    if (!m_acquired)
        return;
    if (static_cast<int>(m_records.size()) >= m_bufferSize) {
        m_overflow = true;
        return;
    }
    KeyRecord record;
    record.key = key;
    record.data = down ? 0x80 : 0;
    record.timeMs = timeMs;
    record.sequence = ++m_sequence;
    m_records.push_back(record);
}

void BufferedKeyboard::OnFocus(bool focused) {
    m_focused = focused;
    if (!focused && m_acquired) {
        m_acquired = false;
        m_records.clear();
        m_overflow = false;
    }
}

} // namespace platform
