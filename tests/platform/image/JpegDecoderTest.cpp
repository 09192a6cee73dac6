// The JPEG reader: every colour form to RGB (CMYK plain and in Adobe's inverted form), headers that declare
// huge pictures over a few bytes, files cut short, and running out of memory.
#include "platform/image/JpegDecoder.h"
#include "platform/image/TextureLoader.h"
#include "tests/support/process/AddressSpaceLimit.h"
#include "tests/support/writers/JpegBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::DecodedImage;

namespace {

std::string DecodeResult(const std::vector<uint8_t>& file, DecodedImage& image) {
    std::string error;
    return platform::DecodeImage(file.data(), file.size(), image, error) ? "decoded" : error;
}

// Decoded in a child whose address space may grow by extra bytes: "decoded" or the reason of the refusal.
std::string DecodeUnderLimit(const std::vector<uint8_t>& file, size_t extra) {
    return address_space::RunLimitedForText(extra, [&] {
        DecodedImage image;
        return DecodeResult(file, image);
    });
}

constexpr size_t kMegabyte = 1024 * 1024;

TEST(JpegDecoderTest, EveryColourFormBecomesItsRgb) {
    // One ink mix, C 0, M 128, Y 255, K 51, in each CMYK form: as ink amounts it is (255 - c)(255 - k) / 255
    // per channel, which is (204, 102, 0).
    const std::vector<uint8_t> ink = {0, 128, 255, 51}, inverted = {255, 127, 0, 204};
    struct Case {
        const char* what;
        jpeg_bytes::Spec spec;
        std::vector<uint8_t> stored;
        uint32_t expected;
    };
    auto spec = [](int components, bool adobe, bool ycck, bool progressive) {
        jpeg_bytes::Spec s;
        s.width = 24;
        s.height = 16;
        s.components = components;
        s.adobe = adobe;
        s.ycck = ycck;
        s.progressive = progressive;
        return s;
    };
    const Case cases[] = {
        {"grey", spec(1, false, false, false), {77}, 0xFF4D4D4D},
        {"RGB", spec(3, false, false, false), {200, 100, 50}, 0xFFC86432},
        {"progressive RGB", spec(3, false, false, true), {200, 100, 50}, 0xFFC86432},
        {"CMYK as ink amounts", spec(4, false, false, false), ink, 0xFFCC6600},
        {"CMYK inverted with Adobe's marker", spec(4, true, false, false), inverted, 0xFFCC6600},
        {"YCCK (always Adobe's)", spec(4, true, true, false), inverted, 0xFFCC6600},
        {"progressive CMYK inverted", spec(4, true, false, true), inverted, 0xFFCC6600},
        {"pure cyan as ink", spec(4, false, false, false), {255, 0, 0, 0}, 0xFF00FFFF},
        {"pure cyan inverted", spec(4, true, false, false), {0, 255, 255, 255}, 0xFF00FFFF},
        {"black ink alone, inverted", spec(4, true, false, false), {255, 255, 255, 0}, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = jpeg_bytes::Solid(c.spec, c.stored);
        DecodedImage image;
        ASSERT_EQ(DecodeResult(file, image), "decoded");
        ASSERT_EQ(image.width, 24);
        ASSERT_EQ(image.height, 16);
        EXPECT_EQ(image.fileFormat, platform::PixelFormat::R8G8B8);
        for (int y : {0, 15})
            for (int x : {0, 13, 23}) {
                uint32_t got = image.At(x, y);
                EXPECT_EQ(got >> 24, 0xFFu);
                for (int shift : {0, 8, 16})
                    EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                                static_cast<int>((c.expected >> shift) & 0xFF), 2)
                        << std::hex << got << " at " << std::dec << x << "," << y;
            }
    }
}

TEST(JpegDecoderTest, RowsComeInOrderAndTheLauncherFormMatches) {
    // Top half red, bottom half blue, both through the RGB rows the launcher uses and the colours.
    jpeg_bytes::Spec spec;
    spec.width = 16;
    spec.height = 16;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 256; ++i) {
        bool top = i < 128;
        pixels.insert(pixels.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255)});
    }
    std::vector<uint8_t> file = jpeg_bytes::Encode(spec, pixels);
    platform::RgbImage rgb;
    std::string error;
    ASSERT_TRUE(platform::DecodeJpeg(file.data(), file.size(), rgb, error)) << error;
    DecodedImage image;
    ASSERT_EQ(DecodeResult(file, image), "decoded");
    for (int y : {0, 15}) {
        const uint8_t* p = rgb.pixels.data() + static_cast<size_t>(y) * 16 * 3;
        uint32_t colour = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        EXPECT_EQ(colour, image.At(0, y)) << y;
        EXPECT_GT(y == 0 ? p[0] : p[2], 240) << y;
        EXPECT_LT(y == 0 ? p[2] : p[0], 16) << y;
    }
}

TEST(JpegDecoderTest, HugeHeadersAreRefusedBeforeTheirMemoryIsTaken) {
    jpeg_bytes::Spec grey;
    grey.width = grey.height = 8;
    grey.components = 1;
    jpeg_bytes::Spec progressive;
    progressive.width = progressive.height = 8;
    progressive.progressive = true;
    jpeg_bytes::Spec cmyk;
    cmyk.width = cmyk.height = 8;
    cmyk.components = 4;
    struct Case {
        jpeg_bytes::Spec spec;
        int width, height;
        std::string reason;
    };
    const Case cases[] = {
        {grey, 65500, 65500, "declared size 65500x65500 is outside 1 to 16384 on a side"},
        {grey, 30000, 30000, "declared size 30000x30000 is outside 1 to 16384 on a side"},
        {grey, 16385, 8, "declared size 16385x8 is outside 1 to 16384 on a side"},
        {grey, 16384, 16384, "declared size 16384x16384 needs at least 524288 bytes of data, the file has "},
        {progressive, 16384, 16384, "declared size 16384x16384 needs at least 131072 bytes of data"},
        {cmyk, 16384, 12000, "declared size 16384x12000 needs at least 384000 bytes of data"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = jpeg_bytes::Solid(c.spec, std::vector<uint8_t>(c.spec.components, 90));
        ASSERT_LT(file.size(), 1000u);
        jpeg_bytes::SetDeclaredSize(file, c.width, c.height);
        // Far less room than any of these pictures would take: the refusal comes before the allocation.
        EXPECT_EQ(DecodeUnderLimit(file, 64 * kMegabyte).substr(0, c.reason.size()), c.reason);
    }
}

TEST(JpegDecoderTest, CutFilesKeepWhatTheyHaveAndHeadersAloneAreRefused) {
    jpeg_bytes::Spec spec;
    spec.width = 64;
    spec.height = 64;
    std::vector<uint8_t> file = jpeg_bytes::Solid(spec, {250, 10, 10});
    DecodedImage image;
    std::vector<uint8_t> withoutEnd(file.begin(), file.end() - 2);
    EXPECT_EQ(DecodeResult(withoutEnd, image), "decoded");
    EXPECT_GT(image.At(63, 63) >> 16 & 0xFF, 240u);
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(file.size() - 40));
    EXPECT_EQ(DecodeResult(cut, image), "decoded");
    EXPECT_GT(image.At(0, 0) >> 16 & 0xFF, 240u) << "the first rows are there";
    uint32_t last = image.At(63, 63);
    EXPECT_EQ(last >> 16 & 0xFF, last & 0xFF) << "the missing rows are grey";
    for (size_t size : {size_t(0), size_t(3), size_t(40)}) {
        std::vector<uint8_t> head(file.begin(), file.begin() + static_cast<long>(size));
        platform::RgbImage rgb;
        std::string error;
        EXPECT_FALSE(platform::DecodeJpeg(head.data(), head.size(), rgb, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
        EXPECT_EQ(rgb.width, 0) << "nothing of a refused picture is kept";
    }
}

TEST(JpegDecoderTest, OutOfMemoryIsARefusal) {
    // Real pictures of 8192 x 4096: 128 MB of colours, and 64 MB of coefficients first when progressive.
    struct Case {
        const char* what;
        bool progressive;
        std::string reason;
    } cases[] = {
        {"baseline: the picture's colours", false, "out of memory for a 8192x4096 picture"},
        {"progressive: libjpeg's own buffers", true, "Insufficient memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jpeg_bytes::Spec spec;
        spec.width = 8192;
        spec.height = 4096;
        spec.components = 1;
        spec.progressive = c.progressive;
        std::vector<uint8_t> file = jpeg_bytes::Solid(spec, {128});
        EXPECT_EQ(DecodeUnderLimit(file, 1024 * kMegabyte), "decoded");
        EXPECT_EQ(DecodeUnderLimit(file, 40 * kMegabyte).substr(0, c.reason.size()), c.reason);
    }
}

} // namespace
