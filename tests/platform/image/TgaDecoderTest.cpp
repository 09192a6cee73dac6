// The TGA reader over every image type, depth and origin, and over files that break it.
#include "platform/image/TgaDecoder.h"
#include "platform/headless/RecordingDevice.h"
#include "platform/image/TextureLoader.h"
#include "tests/support/process/AddressSpaceLimit.h"
#include "tests/support/writers/TgaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using platform::Argb;
using platform::DecodedImage;
using platform::PixelFormat;
using platform::PresentParams;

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

// An 8-bit colour-mapped file whose map is longer than 256 entries keeps colours instead of indices; its
// pixels are still one byte each.
TEST(TgaDecoderTest, EightBitIndicesIntoALongMapBecomeColours) {
    for (int type : {1, 9}) {
        SCOPED_TRACE("type " + std::to_string(type));
        tga_bytes::Spec spec;
        spec.type = type;
        spec.width = 3;
        spec.height = 2;
        spec.depth = 8;
        for (uint32_t i = 0; i < 300; ++i)
            spec.colourMap.push_back(0xFF000000u | i * 0x010203u);
        const std::vector<uint32_t> indices = {0, 1, 255, 7, 128, 2};
        DecodedImage image = Decode(tga_bytes::Build(spec, indices));
        EXPECT_FALSE(image.paletted);
        EXPECT_EQ(image.fileFormat, PixelFormat::P8);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(image.At(x, y), spec.colourMap[indices[static_cast<size_t>(y * 3 + x)]])
                    << x << "," << y;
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
        // The check without decoding refuses the file for the same reason.
        DecodedImage image;
        platform::TgaLayout layout;
        std::string decodeError, inspectError;
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_FALSE(platform::DecodeTga(data, c.bytes.size(), image, decodeError));
        EXPECT_FALSE(platform::InspectTga(data, c.bytes.size(), layout, inspectError));
        EXPECT_EQ(inspectError, decodeError);
    }
}

TEST(TgaDecoderTest, ACheckedFileDecodesIntoUsedMemoryAsIntoNew) {
    tga_bytes::Spec plain;
    plain.width = 3;
    plain.height = 2;
    tga_bytes::Spec topFirst = plain;
    topFirst.topOrigin = true;
    tga_bytes::Spec runs = plain;
    runs.type = 10;
    tga_bytes::Spec mapped;
    mapped.type = 9;
    mapped.width = 3;
    mapped.height = 2;
    mapped.depth = 8;
    mapped.colourMap = {0xFF000000, 0xFFFF0000, 0x80FFFFFF};
    tga_bytes::Spec grey;
    grey.type = 3;
    grey.depth = 16;
    grey.width = 3;
    grey.height = 2;
    const std::string files[] = {tga_bytes::Build(plain, kColours), tga_bytes::Build(topFirst, kColours),
                                 tga_bytes::Build(runs, kColours),
                                 tga_bytes::Build(mapped, {0, 1, 2, 2, 1, 0}),
                                 tga_bytes::Build(grey, kColours)};
    // A picture whose memory held a larger one with other colours before.
    DecodedImage used;
    used.pixels.assign(64, 0x12345678);
    used.indices.assign(64, 7);
    used.palette.fill(0x55555555);
    for (const std::string& bytes : files) {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        platform::TgaLayout layout;
        std::string error;
        ASSERT_TRUE(platform::InspectTga(data, bytes.size(), layout, error)) << error;
        ASSERT_TRUE(platform::PlaceTgaPixels(data, layout, used, error)) << error;
        DecodedImage fresh = Decode(bytes);
        EXPECT_EQ(used.width, fresh.width);
        EXPECT_EQ(used.height, fresh.height);
        EXPECT_EQ(used.paletted, fresh.paletted);
        EXPECT_EQ(used.pixels, fresh.pixels);
        EXPECT_EQ(used.indices, fresh.indices);
        EXPECT_EQ(used.palette, fresh.palette);
        EXPECT_EQ(used.fileFormat, fresh.fileFormat);
        EXPECT_EQ(platform::TgaFileFormat(layout), fresh.fileFormat);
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

// The box filter written plainly: each target pixel is the rounded mean of the source pixels it covers.
DecodedImage PlainBoxFilter(const DecodedImage& image, int width, int height) {
    DecodedImage out = image;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int x0 = x * image.width / width, x1 = std::max(x0 + 1, (x + 1) * image.width / width);
            int y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                unsigned sum = 0, n = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx, ++n)
                        sum += (image.At(sx, sy) >> shift) & 0xFF;
                result |= ((sum + n / 2) / n) << shift;
            }
            out.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = result;
        }
    return out;
}

DecodedImage Noise(int width, int height, std::mt19937& random) {
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.fileFormat = PixelFormat::A8R8G8B8;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint32_t& pixel : image.pixels)
        pixel = static_cast<uint32_t>(random());
    return image;
}

TEST(TextureLoaderTest, ResizeEqualsThePlainBoxFilter) {
    struct Case {
        int sw, sh, w, h;
    } cases[] = {
        {8, 8, 4, 4}, {16, 4, 8, 2}, {8, 2, 4, 1}, {2, 8, 1, 4},     {8, 1, 4, 1},   {1, 8, 1, 4},
        {6, 4, 3, 4}, {3, 6, 3, 3},  {5, 3, 2, 1}, {7, 7, 3, 3},     {9, 4, 4, 2},   {4, 4, 8, 8},
        {3, 2, 1, 1}, {1, 1, 1, 1},  {2, 2, 1, 1}, {16, 16, 16, 16}, {12, 10, 5, 7},
    };
    std::mt19937 random(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        DecodedImage image = Noise(c.sw, c.sh, random);
        EXPECT_EQ(platform::ResizeImage(image, c.w, c.h).pixels, PlainBoxFilter(image, c.w, c.h).pixels);
    }
}

// Every level of a made texture is the box filter of the level above it (level 0 of the picture), in the
// texture's format.
TEST(TextureLoaderTest, MipLevelsAreTheBoxFilterOfTheLevelAbove) {
    struct Case {
        int sw, sh, w, h;
        PixelFormat format;
        bool paletted;
    } cases[] = {
        {64, 32, 64, 32, PixelFormat::A8R8G8B8, false}, {40, 12, 20, 6, PixelFormat::X8R8G8B8, false},
        {13, 7, 13, 7, PixelFormat::R5G6B5, false},     {32, 32, 16, 16, PixelFormat::A4R4G4B4, false},
        {1, 16, 1, 16, PixelFormat::A1R5G5B5, false},   {24, 24, 24, 24, PixelFormat::R8G8B8, false},
        {16, 8, 16, 8, PixelFormat::A8R8G8B8, true},    {16, 8, 16, 8, PixelFormat::P8, true},
    };
    PresentParams params;
    params.backBufferWidth = 8;
    params.backBufferHeight = 8;
    params.backBufferFormat = PixelFormat::X8R8G8B8;
    platform::headless::RecordingDevice device(
        params, {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R8G8B8, PixelFormat::R5G6B5,
                 PixelFormat::X1R5G5B5, PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4, PixelFormat::P8});
    std::mt19937 random(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " " +
                     platform::PixelFormatName(c.format));
        DecodedImage image = Noise(c.sw, c.sh, random);
        if (c.paletted) {
            image.paletted = true;
            image.fileFormat = PixelFormat::P8;
            for (Argb& colour : image.palette)
                colour = static_cast<Argb>(random());
            image.indices.resize(image.pixels.size());
            for (uint8_t& index : image.indices)
                index = static_cast<uint8_t>(random());
            image.pixels.clear();
        }
        platform::TextureFromFile made;
        std::string error;
        ASSERT_TRUE(platform::CreateTextureFromImage(device, image, c.w, c.h, c.format, made, error))
            << error;
        auto* texture = dynamic_cast<platform::MemoryTexture*>(made.texture.get());
        ASSERT_TRUE(texture);
        int bytes = platform::PixelFormatBytes(c.format);
        // The paletted levels keep the first index of each block; the others are box-filtered colours.
        DecodedImage level = image;
        for (int i = 0; i < texture->LevelCount(); ++i) {
            SCOPED_TRACE("level " + std::to_string(i));
            int w = texture->Width(i), h = texture->Height(i);
            if (c.paletted) {
                DecodedImage smaller = level;
                smaller.width = w;
                smaller.height = h;
                smaller.indices.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        smaller.indices[static_cast<size_t>(y * w + x)] = level.indices[static_cast<size_t>(
                            y * level.height / h * level.width + x * level.width / w)];
                level = smaller;
            } else if (level.width != w || level.height != h) {
                level = PlainBoxFilter(level, w, h);
            }
            std::vector<uint8_t> expected(static_cast<size_t>(w * h * bytes));
            for (int p = 0; p < w * h; ++p) {
                if (c.format == PixelFormat::P8) {
                    expected[static_cast<size_t>(p)] = level.indices[static_cast<size_t>(p)];
                    continue;
                }
                Argb colour = level.At(p % w, p / w);
                platform::ConvertPixels(&colour, 1, c.format, expected.data() + p * bytes);
            }
            EXPECT_EQ(texture->LevelBytes(i), expected);
        }
        // Levels made in the picture's own storage are the same.
        DecodedImage spent = image;
        auto again = device.CreateTexture(c.w, c.h, 0, c.format, platform::MemoryPool::Managed);
        ASSERT_TRUE(again);
        if (c.format == PixelFormat::P8)
            again->SetPalette(image.palette.data());
        ASSERT_TRUE(platform::FillTextureLevelsSpending(*again, spent, error)) << error;
        auto* spentTexture = dynamic_cast<platform::MemoryTexture*>(again.get());
        ASSERT_TRUE(spentTexture);
        for (int i = 0; i < texture->LevelCount(); ++i)
            EXPECT_EQ(spentTexture->LevelBytes(i), texture->LevelBytes(i)) << "level " << i;
    }
}

} // namespace
