// The HUD's pictures of the sample data set: every one in the built game folder, 32-bit with power-of-two
// sides and some transparency for the blending, loaded by a HUD made in a folder that links them.
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/text/Sprite.h"
#include "tests/support/game/HudFixtures.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

bool PowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// The alpha bytes of an uncompressed 32-bit TGA file.
std::vector<uint8_t> Alphas(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> alphas;
    if (bytes.size() < 18)
        return alphas;
    size_t start = 18 + bytes[0];
    for (size_t i = start + 3; i < bytes.size(); i += 4)
        alphas.push_back(bytes[i]);
    return alphas;
}

class HudPicturesTest : public hudtest::HudFixture {};

TEST_F(HudPicturesTest, EveryPictureIsAThirtyTwoBitPowerOfTwoPictureWithTransparency) {
    std::vector<std::string> names(std::begin(hudtest::kHudIcons), std::end(hudtest::kHudIcons));
    names.push_back("HitArrowSmall.tga");
    for (int i = 1; i <= Hud::kCrosshairCount; ++i)
        names.push_back("Crosshair" + std::to_string(i) + ".tga");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = std::string(KORVANE_GAME_DIR) + "/" + name;
        TgaHeader header;
        ASSERT_EQ(ReadTgaHeader(path.c_str(), header), 1);
        EXPECT_EQ(header.pixelDepth, 32);
        EXPECT_TRUE(PowerOfTwo(header.width)) << header.width;
        EXPECT_TRUE(PowerOfTwo(header.height)) << header.height;
        std::vector<uint8_t> alphas = Alphas(path);
        ASSERT_EQ(alphas.size(), static_cast<size_t>(header.width) * header.height);
        EXPECT_NE(std::count(alphas.begin(), alphas.end(), 0), 0) << "nothing transparent";
        EXPECT_NE(std::count_if(alphas.begin(), alphas.end(), [](uint8_t a) { return a > 128; }), 0)
            << "nothing to see";
    }
}

TEST_F(HudPicturesTest, TheHudLoadsTheBuiltPictures) {
    // Replace the fixture pictures with links to the built ones.
    std::filesystem::remove_all("icons");
    std::filesystem::create_symlink(std::string(KORVANE_GAME_DIR) + "/icons", "icons");
    for (const char* name : {"binoculars.tga", "HitArrowSmall.tga"}) {
        std::filesystem::remove(name);
        std::filesystem::create_symlink(std::string(KORVANE_GAME_DIR) + "/" + name, name);
    }
    for (int i = 1; i <= Hud::kCrosshairCount; ++i) {
        std::string name = "Crosshair" + std::to_string(i) + ".tga";
        std::filesystem::remove(name);
        std::filesystem::create_symlink(std::string(KORVANE_GAME_DIR) + "/" + name, name);
    }
    MakeHud();
    for (int picture = 1; picture <= Hud::kHealthPictureCount; ++picture)
        EXPECT_NE(hud->GetHealthTexture(picture), nullptr) << picture;
    EXPECT_NE(hud->GetGodTexture(), nullptr);
    for (int kind = 0; kind < Hud::kAmmoKindCount; ++kind)
        EXPECT_NE(hud->GetAmmoTexture(kind), nullptr) << kind;
    for (int i = 0; i < Hud::kCrosshairCount; ++i)
        EXPECT_EQ(hud->GetCrosshairTexture(i)->GetWidth(), 64) << i;
    EXPECT_NE(hud->GetBinocular(0)->GetTexture(), nullptr);
    EXPECT_EQ(hud->GetArrow(0)->GetTexture()->GetWidth(), 64);
    EXPECT_NE(hud->GetWidget(0).radar->GetTexture(), nullptr);
    EXPECT_NE(hud->GetWidget(0).lights[0]->GetTexture(), nullptr);
    EXPECT_NE(hud->GetWidget(0).ring->GetTexture(), nullptr);
}

} // namespace
