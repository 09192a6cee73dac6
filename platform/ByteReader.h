// A bounds-checked little-endian reader over bytes in memory, for the game's binary files and network
// packets. Every read reports whether the bytes were there; a failed read leaves the position where it was.
// ByteWriter writes the same encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_size - m_position; }
    bool AtEnd() const { return m_position == m_size; }

    bool ReadU8(uint8_t& out) {
        if (Remaining() < 1) {
            return false;
        }
        out = m_data[m_position++];
        return true;
    }
    bool ReadU16(uint16_t& out) {
        if (Remaining() < 2) {
            return false;
        }
        const uint8_t* p = m_data + m_position;
        out = static_cast<uint16_t>(p[0] | p[1] << 8);
        m_position += 2;
        return true;
    }
    bool ReadU32(uint32_t& out) {
        if (Remaining() < 4) {
            return false;
        }
        const uint8_t* p = m_data + m_position;
        out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_position += 4;
        return true;
    }
    bool ReadU64(uint64_t& out) {
        if (Remaining() < 8) {
            return false;
        }
        uint32_t low = 0, high = 0;
        ReadU32(low);
        ReadU32(high);
        out = uint64_t(high) << 32 | low;
        return true;
    }
    bool ReadI32(int32_t& out) {
        uint32_t u;
        if (!ReadU32(u)) {
            return false;
        }
        out = static_cast<int32_t>(u);
        return true;
    }
    bool ReadF32(float& out) {
        uint32_t u;
        if (!ReadU32(u)) {
            return false;
        }
        std::memcpy(&out, &u, sizeof out);
        return true;
    }
    // The next n bytes, or null (position unchanged) when fewer remain.
    const uint8_t* ReadBytes(size_t n) {
        if (Remaining() < n) {
            return nullptr;
        }
        const uint8_t* p = m_data + m_position;
        m_position += n;
        return p;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};
