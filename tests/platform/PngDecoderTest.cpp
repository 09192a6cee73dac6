// PNG pictures through the texture loader's decoder: colours, alpha and the file's own format, and files
// that are not PNG or are cut short.
#include "platform/PngDecoder.h"
#include "platform/TextureLoader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace {

std::vector<uint8_t> EncodePng(int width, int height, bool alpha, const std::vector<uint8_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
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

} // namespace
