// The packet fields at fixed offsets: a float goes on the wire as its 32 IEEE bits, little-endian, exactly
// as ByteWriter writes it (peers and the binary files read it so), at any offset, every bit pattern kept; a
// text field a peer filled is read no further than its own size and always comes out terminated.
#include "engine/net/NetMessage.h"
#include "platform/ByteReader.h"
#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(NetField, AFloatIsWrittenAsByteWriterWritesItAndReadBackBitForBit) {
    const float values[] = {0.0f,
                            -0.0f,
                            1.5f,
                            -1234.5678f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity(),
                            FromBits(0x7FC01234u), // a quiet NaN with a payload
                            FromBits(0xFF800001u)};
    for (const float value : values) {
        SCOPED_TRACE(BitsOf(value));
        ByteWriter writer;
        writer.WriteF32(value);
        for (int offset : {0, 1, 3}) {
            uint8_t packet[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
            NetPutF32(packet + offset, value);
            EXPECT_EQ(std::memcmp(packet + offset, writer.Bytes().data(), 4), 0) << "offset " << offset;
            for (int i = 0; i < 8; ++i) {
                if (i < offset || i >= offset + 4) {
                    EXPECT_EQ(packet[i], 0xAA) << "byte " << i << " beside the field at " << offset;
                }
            }
            EXPECT_EQ(BitsOf(NetGetF32(packet + offset)), BitsOf(value));
            ByteReader reader(packet + offset, 4);
            float read = 0;
            ASSERT_TRUE(reader.ReadF32(read));
            EXPECT_EQ(BitsOf(read), BitsOf(value));
        }
    }
}

TEST(NetField, TheFirstByteIsTheLowestOfTheBits) {
    uint8_t packet[4] = {};
    NetPutF32(packet, 1.0f); // 0x3F800000
    const uint8_t expected[4] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(std::memcmp(packet, expected, 4), 0);
}

TEST(NetField, ATextFieldIsCopiedUpToItsEndTheTerminatorOrTheRoomAndTerminated) {
    struct Case {
        const char* what;
        std::string field; // its bytes, fieldSize of them
        int outSize;
        std::string expected;
    };
    const Case cases[] = {
        {"terminated inside", std::string("ab\0cdef", 7), 16, "ab"},
        {"filling the field with no terminator", "abcdefg", 16, "abcdefg"},
        {"longer than the room", "abcdefg", 4, "abc"},
        {"exactly the room", "abc", 4, "abc"},
        {"room for the terminator only", "abc", 1, ""},
        {"an empty field", "", 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char out[16];
        std::memset(out, 'X', sizeof out);
        NetCopyText(out, c.outSize, reinterpret_cast<const uint8_t*>(c.field.data()),
                    static_cast<int>(c.field.size()));
        EXPECT_EQ(std::string(out), c.expected);
        for (int i = c.outSize; i < static_cast<int>(sizeof out); ++i)
            EXPECT_EQ(out[i], 'X') << "written beyond the room at " << i;
    }
}

} // namespace
