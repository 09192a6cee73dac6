// A little-endian writer that appends to a growing byte array: the encoding ByteReader reads, for the
// game's binary files (the tools write them), network packets and test fixtures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ByteWriter {
public:
    void WriteU8(uint8_t value) { m_bytes.push_back(value); }
    void WriteU16(uint16_t value) {
        WriteU8(static_cast<uint8_t>(value));
        WriteU8(static_cast<uint8_t>(value >> 8));
    }
    void WriteU32(uint32_t value) {
        WriteU16(static_cast<uint16_t>(value));
        WriteU16(static_cast<uint16_t>(value >> 16));
    }
    void WriteU64(uint64_t value) {
        WriteU32(static_cast<uint32_t>(value));
        WriteU32(static_cast<uint32_t>(value >> 32));
    }
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteF32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        WriteU32(bits);
    }
    void WriteBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    // Hands the bytes over; the writer is empty afterwards.
    std::vector<uint8_t> Take() {
        std::vector<uint8_t> bytes;
        bytes.swap(m_bytes);
        return bytes;
    }

private:
    std::vector<uint8_t> m_bytes;
};
