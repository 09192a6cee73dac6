// ByteWriter and ByteReader: what one writes the other reads back, little-endian byte for byte, and a
// read past the end fails without moving.
#include "platform/ByteWriter.h"
#include "platform/ByteReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ByteWriter, WritesLittleEndianThatTheReaderReadsBack) {
    ByteWriter out;
    out.WriteU8(0xA1);
    out.WriteU16(0xB2C3);
    out.WriteU32(0xD4E5F607u);
    out.WriteU64(0x0102030405060708ull);
    out.WriteI32(-2);
    out.WriteF32(-1.5f);
    const uint8_t tail[3] = {9, 8, 7};
    out.WriteBytes(tail, sizeof tail);
    const std::vector<uint8_t> expected = {0xA1, 0xC3, 0xB2, 0x07, 0xF6, 0xE5, 0xD4, 0x08, 0x07,
                                           0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF,
                                           0xFF, 0x00, 0x00, 0xC0, 0xBF, 9,    8,    7};
    ASSERT_EQ(out.Bytes(), expected);
    EXPECT_EQ(out.Size(), expected.size());

    ByteReader in(expected.data(), expected.size());
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    int32_t i32 = 0;
    float f32 = 0;
    ASSERT_TRUE(in.ReadU8(u8) && in.ReadU16(u16) && in.ReadU32(u32) && in.ReadU64(u64) && in.ReadI32(i32) &&
                in.ReadF32(f32));
    EXPECT_EQ(u8, 0xA1);
    EXPECT_EQ(u16, 0xB2C3);
    EXPECT_EQ(u32, 0xD4E5F607u);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f32, -1.5f);
    const uint8_t* rest = in.ReadBytes(3);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest[2], 7);
    EXPECT_TRUE(in.AtEnd());
}

TEST(ByteWriter, FloatsKeepTheirBits) {
    for (float value : {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::min(), std::numeric_limits<float>::quiet_NaN()}) {
        ByteWriter out;
        out.WriteF32(value);
        ByteReader in(out.Bytes().data(), out.Size());
        float back = 1;
        ASSERT_TRUE(in.ReadF32(back));
        uint32_t a, b;
        std::memcpy(&a, &value, 4);
        std::memcpy(&b, &back, 4);
        EXPECT_EQ(a, b);
    }
}

TEST(ByteReader, AReadPastTheEndFailsAndLeavesThePosition) {
    const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    struct Case {
        size_t skip;
        const char* read;
    };
    for (const Case& c :
         std::vector<Case>{{6, "u16"}, {4, "u32"}, {0, "u64"}, {5, "f32"}, {4, "bytes"}, {7, "u8"}}) {
        ByteReader in(bytes, sizeof bytes);
        ASSERT_NE(in.ReadBytes(c.skip), nullptr);
        uint8_t u8;
        uint16_t u16;
        uint32_t u32;
        uint64_t u64;
        float f32;
        std::string what = c.read;
        bool ok = what == "u8"    ? in.ReadU8(u8)
                  : what == "u16" ? in.ReadU16(u16)
                  : what == "u32" ? in.ReadU32(u32)
                  : what == "u64" ? in.ReadU64(u64)
                  : what == "f32" ? in.ReadF32(f32)
                                  : in.ReadBytes(4) != nullptr;
        EXPECT_FALSE(ok) << what;
        EXPECT_EQ(in.Position(), c.skip) << what;
    }
}

TEST(ByteWriter, TakeHandsOverTheBytesAndEmptiesTheWriter) {
    ByteWriter out;
    out.WriteU32(5);
    std::vector<uint8_t> taken = out.Take();
    EXPECT_EQ(taken.size(), 4u);
    EXPECT_EQ(out.Size(), 0u);
    out.WriteU8(1);
    EXPECT_EQ(out.Bytes(), std::vector<uint8_t>{1});
}

} // namespace
