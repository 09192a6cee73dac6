// The texture manager on the recording device: sharing, release, format choice, halving, statistics, the
// texture log and the failures.
#include "engine/render/TextureManager.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsTable.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/image/TextureLoader.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/DataTestFolder.h"
#include "tests/support/writers/JpegBytes.h"
#include "tests/support/writers/TgaBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using platform::PixelFormat;
using platform::headless::RecordingDevice;
using platform::headless::RecordingGraphicsSystem;
using platform::headless::RecordingTexture;

namespace {

class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_textureScaledown = 0;
        manager = std::make_unique<TextureManager>();
    }
    void TearDown() override {
        manager.reset();
        g_textureScaledown = 0;
    }
    static void WriteSolid(const std::string& name, int w, int h, int depth, uint32_t colour = 0xFF336699) {
        WriteText(name, tga_bytes::Solid(w, h, depth, colour));
    }

    DataTestFolder folder;
    LogCapture logCapture;
    ScopedRecordingDevice device{64, 48};
    RecordingGraphicsSystem& system = device.System();
    std::unique_ptr<TextureManager> manager;
};

TEST_F(TextureManagerTest, SharesByNameWithoutRegardToCase) {
    WriteSolid("a.tga", 4, 4, 32);
    Texture* first = manager->LoadTexture("a.tga", false);
    Texture* second = manager->LoadTexture("A.TGA", false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(LinesContaining("-Attempting to load texture"), 1);
    first->Release();
    EXPECT_EQ(manager->GetFirstTexture(), first) << "still held once";
    second->Release();
    EXPECT_EQ(manager->GetFirstTexture(), nullptr);
    EXPECT_EQ(device->LiveTextureCount(), 0);
    Texture* again = manager->LoadTexture("a.tga", false);
    EXPECT_EQ(LinesContaining("-Attempting to load texture"), 2) << "the file is read again";
    again->Release();
}

TEST_F(TextureManagerTest, FormatFollowsDepthAndDeviceSupport) {
    struct Case {
        int depth;
        std::set<PixelFormat> supported;
        PixelFormat chosen;
        int bytesPerPixel;
        bool alpha;
    } cases[] = {
        {32, {PixelFormat::A8R8G8B8, PixelFormat::A4R4G4B4}, PixelFormat::A8R8G8B8, 4, true},
        {32, {PixelFormat::A4R4G4B4, PixelFormat::R5G6B5}, PixelFormat::A4R4G4B4, 4, true},
        {24, {PixelFormat::R5G6B5, PixelFormat::X1R5G5B5}, PixelFormat::R5G6B5, 3, false},
        {24, {PixelFormat::X1R5G5B5}, PixelFormat::X1R5G5B5, 3, false},
        {16, {PixelFormat::R5G6B5}, PixelFormat::R5G6B5, 2, false},
        {8, {PixelFormat::P8}, PixelFormat::P8, 2, false}, // greyscale: its own format counts 2
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " case " + std::to_string(n));
        system.Adapters()[0].textureFormats = c.supported;
        std::unique_ptr<platform::GraphicsDevice> made;
        system.CreateDevice(0, platform::DeviceType::Hardware, BackBufferParams(8, 8), made);
        TextureManager local(made.get());
        std::string name = std::string("t") + std::to_string(n++) + ".tga";
        WriteSolid(name, 8, 4, c.depth, 0x80FFFFFF);
        Texture* t = local.LoadTexture(name.c_str(), false);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetFormat(), c.chosen);
        EXPECT_EQ(t->GetDeviceTexture()->Format(), c.chosen);
        EXPECT_EQ(t->GetBytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(t->HasAlpha(), c.alpha);
        EXPECT_EQ(t->GetEstimatedBytes(), static_cast<int>(32 * 1.33333f) * c.bytesPerPixel);
        t->Release();
    }
}

TEST_F(TextureManagerTest, ColourMappedFilesBecomePalettedTextures) {
    tga_bytes::Spec spec;
    spec.type = 1;
    spec.depth = 8;
    spec.width = 2;
    spec.height = 2;
    spec.mapEntryBits = 32;
    spec.colourMap = {0xFF0000FF, 0x80FF0000};
    WriteText("map.tga", tga_bytes::Build(spec, {0, 1, 1, 0}));
    Texture* t = manager->LoadTexture("map.tga", true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetFormat(), PixelFormat::P8);
    EXPECT_EQ(t->GetBytesPerPixel(), 1);
    EXPECT_FALSE(t->HasAlpha());
    auto* rt = static_cast<RecordingTexture*>(t->GetDeviceTexture());
    EXPECT_EQ(rt->Palette()[1], 0x80FF0000u);
    EXPECT_EQ(rt->LevelBytes(0), (std::vector<uint8_t>{0, 1, 1, 0}));
    t->Release();
}

TEST_F(TextureManagerTest, HalvingStopsAtSidesOf128) {
    struct Case {
        int w, h, halvings, outW, outH;
    } cases[] = {
        {1024, 256, 3, 512, 128},    {256, 64, 2, 256, 64},  {2048, 2048, 2, 512, 512},
        {2048, 2048, 0, 2048, 2048}, {129, 300, 5, 64, 150}, {128, 1024, 1, 128, 1024},
        {257, 257, 9, 128, 128},
    };
    for (const auto& c : cases) {
        int w = c.w, h = c.h;
        ScaleDownTextureSize(w, h, c.halvings);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " halved " << c.halvings;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " halved " << c.halvings;
    }
}

TEST_F(TextureManagerTest, LoadingHalvesUnlessAskedNotTo) {
    WriteSolid("big.tga", 2048, 2048, 32);
    g_textureScaledown = 2;
    Texture* halved = manager->LoadTexture("big.tga", false);
    ASSERT_NE(halved, nullptr);
    EXPECT_EQ(halved->GetWidth(), 512);
    EXPECT_EQ(halved->GetDeviceTexture()->Width(0), 512);
    EXPECT_EQ(halved->GetDeviceTexture()->LevelCount(), 10) << "full mip chain down to 1 x 1";
    auto* rt = static_cast<RecordingTexture*>(halved->GetDeviceTexture());
    EXPECT_EQ(rt->UploadCount(9), 1);
    uint32_t texel;
    std::memcpy(&texel, rt->LevelBytes(9).data(), 4);
    EXPECT_EQ(texel, 0xFF336699u) << "box filtering keeps a solid colour";
    halved->Release();
    WriteSolid("ui.tga", 300, 300, 24);
    Texture* exact = manager->LoadTexture("ui.tga", true);
    EXPECT_EQ(exact->GetWidth(), 300);
    exact->Release();
}

TEST_F(TextureManagerTest, StatisticsAndTheTextureLog) {
    WriteSolid("one.tga", 64, 64, 32);
    WriteSolid("two.tga", 32, 16, 24);
    Texture* one = manager->LoadTexture("one.tga", true);
    Texture* two = manager->LoadTexture("two.tga", true);
    one->Bind();
    int count, bytes, usedCount, usedBytes;
    manager->GetStats(count, bytes, usedCount, usedBytes);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes, 5461 * 4 + 682 * 3);
    EXPECT_EQ(usedCount, 1);
    EXPECT_EQ(usedBytes, 5461 * 4);
    manager->Update(0.1f);
    manager->GetStats(count, bytes, usedCount, usedBytes);
    EXPECT_EQ(usedCount, 0);
    LogLines().clear();
    manager->LogTextures();
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"TEXTURES LOADED:", "-two.tga (32x16) 1k", "-one.tga (64x64) 21k",
                                        "TOTAL of 2 textures, 23k bytes"}));
    one->Release();
    two->Release();
}

TEST_F(TextureManagerTest, BadContentGivesNullWithTheDecodersReasonAndAMissingFileIsFatal) {
    std::vector<uint8_t> jpeg = jpeg_bytes::Solid(jpeg_bytes::Spec{}, {1, 2, 3});
    jpeg_bytes::SetDeclaredSize(jpeg, 65500, 65500);
    std::string runs(18, '\0');
    runs[2] = 10;
    runs[13] = runs[15] = 0x40; // 16384 x 16384
    runs[16] = 24;
    for (int i = 0; i < 10; ++i)
        runs += std::string("\xFF\x10\x20\x30", 4);
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"short.tga", std::string("\0\0\2\0\0", 5), "shorter than its TGA header"},
        {"broken.tga", tga_bytes::Solid(4, 4, 32, 1).substr(0, 20),
         "truncated run: 4x4 needs at least 5 bytes of pixel data, 2 follow the header"},
        {"huge.tga", runs,
         "truncated run: 16384x16384 needs at least 8388608 bytes of pixel data, 40 follow the header"},
        {"huge.jpg", std::string(jpeg.begin(), jpeg.end()),
         "declared size 65500x65500 is outside 1 to 16384 on a side"},
    };
    for (const auto& c : cases) {
        WriteText(c.name, c.bytes);
        LogLines().clear();
        EXPECT_EQ(manager->LoadTexture(c.name, false), nullptr) << c.name;
        EXPECT_EQ(LinesContaining(std::string("-Can't createtexture for '") + c.name + "': " + c.reason), 1)
            << c.name << ": " << (LogLines().empty() ? "" : LogLines().back());
    }
    EXPECT_EQ(manager->GetFirstTexture(), nullptr) << "nothing cached";
    LogLines().clear();
    try {
        manager->LoadTexture("missing.tga", false);
        FAIL() << "a missing texture is fatal";
    } catch (const FatalErrorThrown& e) {
        EXPECT_STREQ(e.what(), "Can't read texture 'missing.tga'");
    }
    EXPECT_EQ(LinesContaining("-Can't read header for 'missing.tga'"), 1);
}

TEST_F(TextureManagerTest, GreyWithAlphaKeepsItsAlphaAndCmykItsColours) {
    tga_bytes::Spec spec;
    spec.type = 11;
    spec.depth = 16;
    spec.width = spec.height = 4;
    WriteText("greyalpha.tga", tga_bytes::Build(spec, std::vector<uint32_t>(16, 0x80000060)));
    struct Case {
        std::set<PixelFormat> supported;
        PixelFormat chosen;
        std::vector<uint8_t> texel;
    } cases[] = {
        {{PixelFormat::A8R8G8B8, PixelFormat::R5G6B5}, PixelFormat::A8R8G8B8, {0x60, 0x60, 0x60, 0x80}},
        {{PixelFormat::A4R4G4B4, PixelFormat::R5G6B5}, PixelFormat::A4R4G4B4, {0x66, 0x86}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::PixelFormatName(c.chosen));
        system.Adapters()[0].textureFormats = c.supported;
        std::unique_ptr<platform::GraphicsDevice> made;
        system.CreateDevice(0, platform::DeviceType::Hardware, BackBufferParams(8, 8), made);
        TextureManager local(made.get());
        std::string name = "greyalpha" + std::to_string(n++) + ".tga";
        std::filesystem::copy_file("greyalpha.tga", name);
        Texture* t = local.LoadTexture(name.c_str(), true);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetFormat(), c.chosen);
        EXPECT_TRUE(t->HasAlpha());
        EXPECT_EQ(t->GetBytesPerPixel(), 2) << "a grey-with-alpha file stores two bytes a pixel";
        auto* rt = static_cast<RecordingTexture*>(t->GetDeviceTexture());
        std::vector<uint8_t> level = rt->LevelBytes(0);
        EXPECT_EQ(std::vector<uint8_t>(level.begin(), level.begin() + static_cast<long>(c.texel.size())),
                  c.texel);
        t->Release();
    }

    // The ink mix C 0, M 128, Y 255, K 51 is (204, 102, 0); Adobe's files store it inverted.
    jpeg_bytes::Spec cmyk;
    cmyk.width = cmyk.height = 8;
    cmyk.components = 4;
    std::vector<uint8_t> jpeg = jpeg_bytes::Solid(cmyk, {255, 127, 0, 204});
    WriteText("cmyk.jpg", std::string(jpeg.begin(), jpeg.end()));
    Texture* t = manager->LoadTexture("cmyk.jpg", true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetBytesPerPixel(), 3);
    EXPECT_FALSE(t->HasAlpha());
    auto* rt = static_cast<RecordingTexture*>(t->GetDeviceTexture());
    uint32_t texel = 0;
    std::memcpy(&texel, rt->LevelBytes(0).data(), platform::PixelFormatBytes(t->GetFormat()));
    EXPECT_EQ(t->GetFormat(), PixelFormat::R5G6B5);
    EXPECT_NEAR(static_cast<int>(texel >> 11), 204 * 31 / 255, 1);
    EXPECT_NEAR(static_cast<int>((texel >> 5) & 63), 102 * 63 / 255, 1);
    EXPECT_EQ(texel & 31, 0u);
    t->Release();
}

TEST_F(TextureManagerTest, LevelsAreFilledWhenTheTextureIsFirstDrawnWith) {
    // A 8 x 4 picture of four colours, one a quarter: its levels are 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    std::vector<uint32_t> pixels(32);
    for (int i = 0; i < 32; ++i)
        pixels[static_cast<size_t>(i)] =
            (i % 8 < 4 ? 0xFF000000u : 0xFF0000FFu) | (i < 16 ? 0x00FF0000u : 0u);
    tga_bytes::Spec spec;
    spec.width = 8;
    spec.height = 4;
    WriteText("quarters.tga", tga_bytes::Build(spec, pixels));
    Texture* t = manager->LoadTexture("quarters.tga", true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(device->LiveTextureCount(), 1) << "the device texture is made at once";
    EXPECT_EQ(device->LevelUploadCount(), 0) << "no level before the texture is drawn with";
    EXPECT_TRUE(t->HasPendingLevels());
    t->Bind();
    t->Bind();
    EXPECT_FALSE(t->HasPendingLevels());
    EXPECT_EQ(device->LevelUploadCount(), 4) << "each level once";
    auto* rt = static_cast<RecordingTexture*>(t->GetDeviceTexture());
    ASSERT_EQ(device->GetTexture(0), rt);
    // The levels the loader makes from the same picture at once.
    platform::DecodedImage image;
    std::string error;
    const std::string bytes = tga_bytes::Build(spec, pixels);
    ASSERT_TRUE(
        platform::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error));
    platform::TextureFromFile direct;
    ASSERT_TRUE(platform::CreateTextureFromImage(device.Device(), image, 8, 4, t->GetFormat(), direct, error))
        << error;
    auto* expected = static_cast<RecordingTexture*>(direct.texture.get());
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(rt->LevelBytes(level), expected->LevelBytes(level)) << "level " << level;
    direct = {};
    t->Release();
    EXPECT_EQ(device->LiveTextureCount(), 0);

    // Pictures decoded one after another: a smaller one after a larger one of other colours, a texture
    // with alpha after an opaque one.
    std::vector<uint32_t> large(256, 0xFF102030);
    tga_bytes::Spec largeSpec;
    largeSpec.width = largeSpec.height = 16;
    WriteText("large.tga", tga_bytes::Build(largeSpec, large));
    std::vector<uint32_t> small = {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF,
                                   0xFF000000, 0x40404040, 0xFFFFFFFF, 0xFF808080};
    tga_bytes::Spec smallSpec;
    smallSpec.width = 4;
    smallSpec.height = 2;
    smallSpec.topOrigin = true;
    WriteText("small.tga", tga_bytes::Build(smallSpec, small));
    Texture* first = manager->LoadTexture("large.tga", true);
    Texture* second = manager->LoadTexture("small.tga", true);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(second->IsOpaqueIn(0, 0, 1, 1, 0)) << "unknown before the levels are filled";
    ASSERT_TRUE(first->GetDeviceTexture() && second->GetDeviceTexture());
    EXPECT_FALSE(second->IsOpaqueIn(0, 0, 1, 1, 0)) << "the picture has translucent pixels";
    const std::string smallBytes = tga_bytes::Build(smallSpec, small);
    ASSERT_TRUE(platform::DecodeImage(reinterpret_cast<const uint8_t*>(smallBytes.data()), smallBytes.size(),
                                      image, error));
    ASSERT_TRUE(
        platform::CreateTextureFromImage(device.Device(), image, 4, 2, second->GetFormat(), direct, error))
        << error;
    auto* smallMade = static_cast<RecordingTexture*>(second->GetDeviceTexture());
    auto* smallDirect = static_cast<RecordingTexture*>(direct.texture.get());
    ASSERT_EQ(smallMade->LevelCount(), smallDirect->LevelCount());
    for (int level = 0; level < smallMade->LevelCount(); ++level)
        EXPECT_EQ(smallMade->LevelBytes(level), smallDirect->LevelBytes(level)) << "level " << level;
    direct = {};
    first->Release();
    second->Release();

    // A texture the device refuses (wider than its largest) is still refused when it is loaded.
    WriteSolid("wide.tga", 4096, 2, 32);
    LogLines().clear();
    EXPECT_EQ(manager->LoadTexture("wide.tga", true), nullptr);
    EXPECT_EQ(LinesContaining("-Can't createtexture for 'wide.tga': the device refused a 4096x2"), 1);
}

TEST_F(TextureManagerTest, TexturesOutliveTheirManager) {
    WriteSolid("kept.tga", 4, 4, 32);
    Texture* t = manager->LoadTexture("kept.tga", false);
    t->AddRef();
    manager.reset();
    EXPECT_EQ(t->GetManager(), nullptr);
    t->Release();
    t->Release();
    EXPECT_EQ(device->LiveTextureCount(), 0);
}

} // namespace
