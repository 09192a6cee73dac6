// The reflected CRC-32 and the chained file checksum, checked against zlib.
#include "engine/math/Crc32.h"
#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

TEST(Crc32, KnownValues) {
    struct Case {
        const char* text;
        uint32_t start, expected;
    } cases[] = {
        {"abc", 0xFFFFFFFF, 0x352441C2},
        {"123456789", 0xFFFFFFFF, 0xCBF43926},
        {"", 0xFFFFFFFF, 0x00000000},
        {"", 0x12345678, ~0x12345678u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc32(c.text, std::string(c.text).size(), c.start), c.expected) << c.text;
    }
}

TEST(Crc32, EveryLengthAndStartMatchesZlib) {
    // Lengths around the eight bytes a table step takes and the 16 and 64 a carry-less fold takes, past the
    // 1 KiB blocks of the file checksum, from every alignment of the buffer.
    std::vector<unsigned char> bytes(2200);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    for (size_t offset = 0; offset < 16; ++offset)
        for (size_t length = 0; length + offset <= bytes.size(); length += 1 + length / 7)
            for (uint32_t start : {0xFFFFFFFFu, 0x5EED1234u}) {
                uint32_t expected = static_cast<uint32_t>(
                    crc32(~start & 0xFFFFFFFFu, bytes.data() + offset, static_cast<uInt>(length)));
                ASSERT_EQ(Crc32(bytes.data() + offset, length, start), expected)
                    << "offset " << offset << " length " << length;
            }
}

TEST(Crc32, ReflectBitsTable) {
    EXPECT_EQ(ReflectBits(0x1, 8), 0x80u);
    EXPECT_EQ(ReflectBits(0xF0, 8), 0x0Fu);
    EXPECT_EQ(ReflectBits(0x1, 32), 0x80000000u);
    EXPECT_EQ(ReflectBits(0x3, 4), 0xCu);
    EXPECT_EQ(ReflectBits(0xFF, 0), 0u);
    EXPECT_EQ(ReflectBits(0xFF, -3), 0u);
    EXPECT_EQ(ReflectBits(0x04C11DB7, 32), 0xEDB88320u);
}

TEST(Crc32, FileChecksumChainsComplementedBlocks) {
    TempFolder folder;
    std::string path = folder / "data.bin";
    // Sizes below, at and beyond whole blocks, and beyond the many blocks read at once.
    for (size_t size :
         {size_t(0), size_t(1024), size_t(2500), size_t(65536), size_t(65536 + 1024 + 7), size_t(200000)}) {
        std::vector<unsigned char> data(size);
        for (size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<unsigned char>((i * 7919u + 13u) >> 3);
        }
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
        for (uint32_t seed : {0xFFFFFFFFu, 0u, 0x1234ABCDu}) {
            // zlib complements on the way in and out, so our block step is zlib's crc32 of the complement.
            uLong value = seed;
            for (size_t at = 0; at < data.size(); at += 1024) {
                size_t n = std::min<size_t>(1024, data.size() - at);
                value = crc32(~value & 0xFFFFFFFFu, data.data() + at, static_cast<uInt>(n));
            }
            EXPECT_EQ(FileCrc32(path.c_str(), seed), static_cast<uint32_t>(value)) << size << " " << seed;
        }
    }
    std::vector<unsigned char> bytes(2500);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>((i * 7919u + 13u) >> 3);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    uint32_t whole = static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    EXPECT_NE(FileCrc32(path.c_str(), 0xFFFFFFFF), whole);
    // One block gives the standard CRC.
    std::string small = folder / "small.bin";
    f = std::fopen(small.c_str(), "wb");
    std::fwrite(bytes.data(), 1, 1000, f);
    std::fclose(f);
    EXPECT_EQ(FileCrc32(small.c_str(), 0xFFFFFFFF), static_cast<uint32_t>(crc32(0, bytes.data(), 1000)));
}

TEST(Crc32, MissingFileGivesZero) {
    TempFolder folder;
    std::string path = folder / "none.bin";
    EXPECT_EQ(FileCrc32(path.c_str(), 0xFFFFFFFF), 0u);
    EXPECT_EQ(FileCrc32(path.c_str(), 0x55), 0u);
    EXPECT_EQ(FileCrc32(nullptr, 0x55), 0u);
}
