// PNG pictures through the texture loader's decoder: colours, alpha and the file's own format, and files
// that are not PNG or are cut short.
#include "platform/image/PngDecoder.h"
#include "platform/image/TextureLoader.h"
#include "tests/support/process/AddressSpaceLimit.h"
#include "tests/support/writers/PngBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<uint8_t> EncodePng(int width, int height, bool alpha, const std::vector<uint8_t>& pixels,
                               bool grey = false) {
    std::vector<uint8_t> bytes = png_bytes::Encode(width, height,
                                                   grey    ? PNG_FORMAT_GRAY
                                                   : alpha ? PNG_FORMAT_RGBA
                                                           : PNG_FORMAT_RGB,
                                                   pixels);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

TEST(PngDecoderTest, ColoursAlphaAndFormat) {
    struct Case {
        bool alpha;
        std::vector<uint8_t> pixels; // RGB(A), top row first
        std::vector<uint32_t> expected;
        platform::PixelFormat format;
    } cases[] = {
        {false,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0A141E},
         platform::PixelFormat::R8G8B8},
        {true,
         {255, 0, 0, 128, 0, 255, 0, 0, 0, 0, 255, 255, 1, 2, 3, 4},
         {0x80FF0000, 0x0000FF00, 0xFF0000FF, 0x04010203},
         platform::PixelFormat::A8R8G8B8},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = EncodePng(2, 2, c.alpha, c.pixels);
        platform::DecodedImage image;
        std::string error;
        ASSERT_TRUE(platform::DecodeImage(file.data(), file.size(), image, error)) << error;
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.fileFormat, c.format);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.At(i % 2, i / 2), c.expected[static_cast<size_t>(i)]) << i;
    }
}

TEST(PngDecoderTest, BrokenFilesAreRefused) {
    std::vector<uint8_t> file = EncodePng(2, 2, false, std::vector<uint8_t>(12, 7));
    platform::DecodedImage image;
    std::string error;
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
    EXPECT_FALSE(platform::DecodePng(cut.data(), cut.size(), image, error));
    std::vector<uint8_t> signatureOnly(file.begin(), file.begin() + 8);
    EXPECT_FALSE(platform::DecodePng(signatureOnly.data(), signatureOnly.size(), image, error));
    EXPECT_FALSE(platform::IsPng(file.data() + 1, file.size() - 1));
}

// Decoded in a child whose address space may grow by extra bytes: "decoded" or the reason of the refusal.
std::string DecodePngUnderLimit(const std::vector<uint8_t>& file, size_t extra) {
    return address_space::RunLimitedForText(extra, [&] {
        platform::DecodedImage image;
        std::string error;
        return platform::DecodeImage(file.data(), file.size(), image, error) ? std::string("decoded") : error;
    });
}

uint32_t Crc(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Writes a new size into the header chunk, with its checksum made right, so that only the size lies.
void SetDeclaredSize(std::vector<uint8_t>& file, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        file[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
        file[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    uint32_t crc = Crc(file.data() + 12, 4 + 13);
    for (int i = 0; i < 4; ++i)
        file[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

constexpr size_t kPngMegabyte = 1024 * 1024;

TEST(PngDecoderTest, HugeHeadersOverLittleDataAreRefusedBeforeTheirMemoryIsTaken) {
    std::vector<uint8_t> small = EncodePng(4, 4, true, std::vector<uint8_t>(64, 200));
    struct Case {
        uint32_t width, height;
        std::string reason;
    } cases[] = {
        {16384, 16384,
         "declared size 16384x16384 needs at least 1040463 bytes of compressed data, the file has "},
        {16384, 1, "declared size 16384x1 needs at least 63 bytes of compressed data"},
        {20000, 20000, "declared size 20000x20000 is outside 1 to 16384 on a side"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = small;
        SetDeclaredSize(file, c.width, c.height);
        EXPECT_EQ(DecodePngUnderLimit(file, 64 * kPngMegabyte).substr(0, c.reason.size()), c.reason)
            << c.width;
    }
    EXPECT_EQ(DecodePngUnderLimit(small, 64 * kPngMegabyte), "decoded");
}

TEST(PngDecoderTest, OutOfMemoryIsARefusal) {
    // A real 8192 x 4096 grey picture in a few tens of kilobytes; its colours take 128 MB.
    std::vector<uint8_t> file = EncodePng(8192, 4096, false, std::vector<uint8_t>(8192 * 4096, 0), true);
    ASSERT_LT(file.size(), 1024 * 1024u);
    EXPECT_EQ(DecodePngUnderLimit(file, 1024 * kPngMegabyte), "decoded");
    EXPECT_EQ(DecodePngUnderLimit(file, 64 * kPngMegabyte), "out of memory for a 8192x4096 picture");
}

} // namespace
