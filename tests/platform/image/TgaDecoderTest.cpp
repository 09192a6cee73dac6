// The TGA reader over every image type, depth and origin, and over files that break it.
#include "platform/image/TgaDecoder.h"
#include "platform/image/TextureLoader.h"
#include "tests/support/process/AddressSpaceLimit.h"
#include "tests/support/writers/TgaBytes.h"

#include <gtest/gtest.h>

using platform::DecodedImage;
using platform::PixelFormat;

namespace {

// A 3 x 2 picture, top row first: red, green, blue / white, black, half-transparent grey.
const std::vector<uint32_t> kColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                        0xFFFFFFFF, 0xFF000000, 0x80808080};

DecodedImage Decode(const std::string& bytes, bool expectOk = true) {
    DecodedImage image;
    std::string error;
    bool ok = platform::DecodeTga(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error);
    EXPECT_EQ(ok, expectOk) << error;
    return image;
}

TEST(TgaDecoderTest, TrueColourTypesDepthsAndOrigins) {
    struct Case {
        int type, depth;
        PixelFormat format;
        uint32_t mask; // the bits a depth keeps
    } cases[] = {
        {2, 32, PixelFormat::A8R8G8B8, 0xFFFFFFFF}, {10, 32, PixelFormat::A8R8G8B8, 0xFFFFFFFF},
        {2, 24, PixelFormat::R8G8B8, 0x00FFFFFF},   {10, 24, PixelFormat::R8G8B8, 0x00FFFFFF},
        {2, 16, PixelFormat::A1R5G5B5, 0x00F8F8F8}, {10, 16, PixelFormat::A1R5G5B5, 0x00F8F8F8},
    };
    for (const auto& c : cases)
        for (bool top : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " depth " + std::to_string(c.depth) +
                         (top ? " top origin" : " bottom origin"));
            tga_bytes::Spec spec;
            spec.type = c.type;
            spec.width = 3;
            spec.height = 2;
            spec.depth = c.depth;
            spec.topOrigin = top;
            spec.alphaBits = c.depth == 16 ? 1 : 8;
            spec.imageId = "id";
            DecodedImage image = Decode(tga_bytes::Build(spec, kColours));
            ASSERT_EQ(image.width, 3);
            ASSERT_EQ(image.height, 2);
            EXPECT_EQ(image.fileFormat, c.format);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(image.At(x, y) & c.mask, kColours[static_cast<size_t>(y * 3 + x)] & c.mask)
                        << x << "," << y;
        }
}

TEST(TgaDecoderTest, SixteenBitAlphaBitOnlyWhenTheFileHasOne) {
    tga_bytes::Spec spec;
    spec.width = 3;
    spec.height = 2;
    spec.depth = 16;
    spec.alphaBits = 0;
    DecodedImage image = Decode(tga_bytes::Build(spec, kColours));
    EXPECT_EQ(image.fileFormat, PixelFormat::X1R5G5B5);
    EXPECT_EQ(image.At(2, 1) >> 24, 0xFFu) << "without an alpha bit every pixel is opaque";
}

TEST(TgaDecoderTest, ColourMappedAndGreyscaleStayPaletted) {
    for (int type : {1, 9}) {
        tga_bytes::Spec spec;
        spec.type = type;
        spec.width = 3;
        spec.height = 2;
        spec.depth = 8;
        spec.colourMap = {0xFF112233, 0xFF445566, 0xFF778899};
        DecodedImage image = Decode(tga_bytes::Build(spec, {0, 1, 2, 2, 1, 0}));
        EXPECT_TRUE(image.paletted);
        EXPECT_EQ(image.fileFormat, PixelFormat::P8);
        EXPECT_EQ(image.At(1, 0), 0xFF445566u);
        EXPECT_EQ(image.At(0, 1), 0xFF778899u);
    }
    for (int type : {3, 11}) {
        tga_bytes::Spec spec;
        spec.type = type;
        spec.width = 3;
        spec.height = 2;
        spec.depth = 8;
        DecodedImage image = Decode(tga_bytes::Build(spec, {0, 10, 20, 30, 40, 250}));
        EXPECT_TRUE(image.paletted);
        EXPECT_EQ(image.fileFormat, PixelFormat::L8);
        EXPECT_EQ(image.At(2, 1), 0xFFFAFAFAu);
    }
}

TEST(TgaDecoderTest, GreyWithAlphaIsLuminanceWithAlpha) {
    // Grey levels in the low byte, alpha in the top one, as the 16-bit greyscale pixels store them.
    const std::vector<uint32_t> stored = {0xFF00000A, 0x80000064, 0x000000C8,
                                          0x400000FF, 0x12000000, 0xFF000080};
    for (int type : {3, 11})
        for (int alphaBits : {8, 0}) {
            SCOPED_TRACE("type " + std::to_string(type) + " alpha bits " + std::to_string(alphaBits));
            tga_bytes::Spec spec;
            spec.type = type;
            spec.width = 3;
            spec.height = 2;
            spec.depth = 16;
            spec.alphaBits = alphaBits;
            DecodedImage image = Decode(tga_bytes::Build(spec, stored));
            ASSERT_EQ(image.width, 3);
            EXPECT_FALSE(image.paletted);
            EXPECT_EQ(image.fileFormat, PixelFormat::A8L8);
            for (int i = 0; i < 6; ++i) {
                uint32_t grey = stored[static_cast<size_t>(i)] & 0xFF;
                uint32_t alpha = alphaBits ? stored[static_cast<size_t>(i)] >> 24 : 0xFF;
                EXPECT_EQ(image.At(i % 3, i / 3), alpha << 24 | grey << 16 | grey << 8 | grey) << i;
            }
        }
    tga_bytes::Spec odd;
    odd.type = 3;
    odd.depth = 24;
    std::string error;
    std::string bytes = tga_bytes::Build(odd, {0, 0, 0, 0});
    DecodedImage image;
    EXPECT_FALSE(
        platform::DecodeTga(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error));
    EXPECT_EQ(error, "greyscale depth 24");
}

// The header of a TGA file of that type, size and depth, with nothing after it.
std::string Header(int type, int width, int height, int depth) {
    std::string s(18, '\0');
    s[2] = static_cast<char>(type);
    s[12] = static_cast<char>(width & 0xFF);
    s[13] = static_cast<char>(width >> 8);
    s[14] = static_cast<char>(height & 0xFF);
    s[15] = static_cast<char>(height >> 8);
    s[16] = static_cast<char>(depth);
    return s;
}

// Decoded in a child whose address space may grow by extra bytes: "decoded" or the reason of the refusal.
std::string DecodeUnderLimit(const std::string& file, size_t extra) {
    return address_space::RunLimitedForText(extra, [&] {
        DecodedImage image;
        std::string error;
        return platform::DecodeImage(reinterpret_cast<const uint8_t*>(file.data()), file.size(), image, error)
                   ? std::string("decoded")
                   : error;
    });
}

constexpr size_t kTgaMegabyte = 1024 * 1024;

TEST(TgaDecoderTest, HugeHeadersOverLittleDataAreRefusedBeforeTheirMemoryIsTaken) {
    // 58 bytes: the header and ten run packets of 128 pixels each, declaring 16384 x 16384.
    std::string runs = Header(10, 16384, 16384, 24);
    for (int i = 0; i < 10; ++i)
        runs += std::string("\xFF\x10\x20\x30", 4);
    ASSERT_EQ(runs.size(), 58u);
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"58-byte run-length file", runs,
         "truncated run: 16384x16384 needs at least 8388608 bytes of pixel data, 40 follow the header"},
        {"grey runs", Header(11, 16384, 16384, 8) + std::string(100, '\xFF'),
         "truncated run: 16384x16384 needs at least 4194304 bytes"},
        {"plain pixels", Header(2, 16384, 16384, 32) + std::string(1000, '\0'),
         "truncated pixels: 16384x16384 needs at least 1073741824 bytes"},
        {"beyond the side limit", Header(10, 65535, 65535, 32),
         "declared size 65535x65535 is outside 1 to 16384 on a side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeUnderLimit(c.bytes, 64 * kTgaMegabyte).substr(0, c.reason.size()), c.reason);
    }
}

TEST(TgaDecoderTest, OutOfMemoryIsARefusal) {
    // A real 8192 x 4096 picture in 1.3 MB of runs; decoding takes 128 MB of pixels and as much again.
    std::string file = tga_bytes::Solid(8192, 4096, 32, 0xFF204060);
    EXPECT_EQ(DecodeUnderLimit(file, 1024 * kTgaMegabyte), "decoded");
    EXPECT_EQ(DecodeUnderLimit(file, 64 * kTgaMegabyte), "out of memory for a picture of that size");
}

TEST(TgaDecoderTest, MalformedFilesAreRefused) {
    tga_bytes::Spec spec;
    spec.width = 3;
    spec.height = 2;
    std::string good = tga_bytes::Build(spec, kColours);
    tga_bytes::Spec rleSpec = spec;
    rleSpec.type = 10;
    std::string rle = tga_bytes::Build(rleSpec, kColours);
    tga_bytes::Spec mapped;
    mapped.type = 1;
    mapped.width = 2;
    mapped.height = 1;
    mapped.depth = 8;
    mapped.colourMap = {0xFF000000};
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 17)},
        {"truncated pixels", good.substr(0, good.size() - 1)},
        {"truncated run", rle.substr(0, rle.size() - 2)},
        {"unknown type",
         [&] {
             std::string s = good;
             s[2] = 5;
             return s;
         }()},
        {"zero width",
         [&] {
             std::string s = good;
             s[12] = s[13] = 0;
             return s;
         }()},
        {"run past the end",
         [&] {
             std::string s = rle;
             s[18] = static_cast<char>(0xFF); // a run of 128 pixels in a 6-pixel picture
             return s;
         }()},
        {"index outside the map", tga_bytes::Build(mapped, {0, 1})},
        {"id longer than the file",
         [&] {
             std::string s = good.substr(0, 18);
             s[0] = 100;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Decode(c.bytes, false);
    }
}

TEST(TextureLoaderTest, ConvertsToEachFormat) {
    struct Case {
        PixelFormat format;
        uint32_t colour;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {PixelFormat::A8R8G8B8, 0x80FF4000, {0x00, 0x40, 0xFF, 0x80}},
        {PixelFormat::X8R8G8B8, 0x00FF4000, {0x00, 0x40, 0xFF, 0xFF}},
        {PixelFormat::R8G8B8, 0x80FF4000, {0x00, 0x40, 0xFF}},
        {PixelFormat::R5G6B5, 0xFFFFFFFF, {0xFF, 0xFF}},
        {PixelFormat::R5G6B5, 0xFFFF0000, {0x00, 0xF8}},
        {PixelFormat::R5G6B5, 0xFF00FF00, {0xE0, 0x07}},
        {PixelFormat::X1R5G5B5, 0x000000FF, {0x1F, 0x80}},
        {PixelFormat::A1R5G5B5, 0x7F0000FF, {0x1F, 0x00}},
        {PixelFormat::A1R5G5B5, 0x80FF0000, {0x00, 0xFC}},
        {PixelFormat::A4R4G4B4, 0x80FF8800, {0x80, 0x8F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::PixelFormatName(c.format));
        std::vector<uint8_t> out(c.bytes.size());
        platform::ConvertPixels(&c.colour, 1, c.format, out.data());
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(TextureLoaderTest, BoxFilterAveragesBlocks) {
    DecodedImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = {0xFF000000, 0xFF0000FF, 0xFFFFFFFF, 0x00000000, 0xFF0000FF, 0xFFFFFFFF};
    DecodedImage half = platform::ResizeImage(image, 1, 1);
    ASSERT_EQ(half.pixels.size(), 1u);
    // blue: (0 + 255 + 255 + 0 + 255 + 255) / 6 = 170; red and green: 510 / 6 = 85; alpha: 1275 / 6 = 212.5,
    // rounded
    EXPECT_EQ(half.pixels[0], 0xD55555AAu);
}

} // namespace
