// The newspaper page on the recording device with the test clock: the spin-in at three screen sizes, the
// press that dismisses it, the fade-out and Hide, the press sound's life, refused page sets, and the three
// pictures of each set against the whole page the page tool composed.
#include "game/newspaper/NewspaperSplash.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/Sound.h"
#include "engine/text/Sprite.h"
#include "game/missions/MissionScreens.h"
#include "game/warmap/CampaignTables.h"
#include "platform/image/TgaDecoder.h"
#include "platform/input/KeyCodes.h"
#include "tests/support/game/GameFixtures.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The fades the page asks for.
class FadeRecorder : public MissionScreens {
public:
    void FadeOut(float delay, float duration) override { fadeOuts.push_back({delay, duration}); }
    std::vector<std::pair<float, float>> fadeOuts;
};

int ChildCount(const SceneNode* node) {
    int count = 0;
    for (SceneNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        ++count;
    return count;
}

class NewspaperSplashTest : public gametest::GameDeviceTest {
protected:
    void SetUp() override {
        GameDeviceTest::SetUp();
        WorkFolder::CopyGameFile("Newspapers", folder.Root());
        std::filesystem::create_directories(folder / "Sounds");
        WorkFolder::CopyGameFile("Sounds/NewspaperSplash.wav", folder.Root());
        splash = new NewspaperSplash;
        splash->SetActive(false);
        splash->SetScreens(&fades);
        game->AddChild(splash);
    }
    void TearDown() override {
        g_screenWidth = 640;
        g_screenHeight = 480;
        GameDeviceTest::TearDown();
    }
    struct Rect {
        float left, top, right, bottom;
    };
    static Rect Stored(float left, float top, float right, float bottom) {
        return {std::floor(left) - 0.5f, std::floor(top) - 0.5f, std::floor(right) - 0.5f,
                std::floor(bottom) - 0.5f};
    }
    void ExpectQuad(int quad, const Rect& r) const {
        Sprite* page = splash->GetPage(quad);
        ASSERT_NE(page, nullptr);
        EXPECT_FLOAT_EQ(page->GetLeft(), r.left) << "quad " << quad;
        EXPECT_FLOAT_EQ(page->GetTop(), r.top) << "quad " << quad;
        EXPECT_FLOAT_EQ(page->GetRight(), r.right) << "quad " << quad;
        EXPECT_FLOAT_EQ(page->GetBottom(), r.bottom) << "quad " << quad;
    }
    FadeRecorder fades;
    NewspaperSplash* splash = nullptr;
};

TEST_F(NewspaperSplashTest, ThePageSpinsInFromTheCentreAndLandsUprightAtFullSizeAtAnyScreenSize) {
    struct Size {
        int width, height;
    };
    for (Size size : {Size{640, 480}, Size{800, 600}, Size{1024, 768}}) {
        SCOPED_TRACE(size.width);
        g_screenWidth = size.width;
        g_screenHeight = size.height;
        splash->Show(4);
        ASSERT_TRUE(splash->IsActive());
        EXPECT_EQ(splash->GetIndex(), 4);
        EXPECT_EQ(splash->GetState(), NewspaperSplash::kGrowing);
        EXPECT_EQ(splash->GetTime(), 0.0f);
        EXPECT_TRUE(game->IsPaused());
        const float cx = size.width * 0.5f, cy = size.height * 0.5f;
        struct Row {
            float seconds; // since Show
            int state;
            float scale;   // s = d * d
            float degrees; // the turn
        };
        const Row rows[] = {
            {0.5f, 0, 0.0625f, 0.4375f * 3600},
            {1.0f, 0, 0.25f, 2700},
            {1.5f, 0, 0.5625f, 0.9375f * 3600},
            {2.0f, 1, 1, 3600},
            {3.0f, 1, 1, 3600},
        };
        float elapsed = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.seconds);
            RunFramesFor(row.seconds - elapsed);
            elapsed = row.seconds;
            EXPECT_FLOAT_EQ(splash->GetTime(), row.seconds);
            EXPECT_EQ(splash->GetState(), row.state);
            const float s = row.scale;
            const float top = cy - 192 * s, middle = top + 256 * s, bottom = cy + 192 * s;
            ExpectQuad(0, Stored(cx - 256 * s, top, cx, middle));
            ExpectQuad(1, Stored(cx, top, cx + 256 * s, middle));
            ExpectQuad(2, Stored(cx - 256 * s, middle, cx, bottom));
            ExpectQuad(3, Stored(cx, middle, cx + 256 * s, bottom));
            for (int quad = 0; quad < NewspaperSplash::kQuadCount; ++quad)
                EXPECT_NEAR(splash->GetPage(quad)->GetAngle(), row.degrees * 0.017453292f, 1e-3f);
        }
        // At 1 s the page was a quarter of its size (128 x 96); from 2 s it is 512 x 384, centred.
        ExpectQuad(0, Stored(cx - 256, cy - 192, cx, cy + 64));
        ExpectQuad(3, Stored(cx, cy + 64, cx + 256, cy + 192));
        // The game stayed paused: no game time passed while the page grew.
        EXPECT_EQ(game->GetGameDt(), 0.0f);
        splash->Hide();
    }
}

TEST_F(NewspaperSplashTest, EachQuadShowsItsPictureThroughItsTextureRectangleOnTop) {
    splash->Show(11);
    ASSERT_EQ(ChildCount(splash), NewspaperSplash::kQuadCount);
    for (int quad = 0; quad < NewspaperSplash::kQuadCount; ++quad) {
        Sprite* page = splash->GetPage(quad);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetParent(), splash);
        EXPECT_TRUE(page->IsActive());
        EXPECT_EQ(page->GetDepth(), 1000.0f);
        ASSERT_NE(page->GetTexture(), nullptr);
    }
    // Quads 2 and 3 share the third picture; the first two have their own.
    EXPECT_EQ(splash->GetPage(2)->GetTexture(), splash->GetPage(3)->GetTexture());
    EXPECT_NE(splash->GetPage(0)->GetTexture(), splash->GetPage(1)->GetTexture());
    EXPECT_NE(splash->GetPage(0)->GetTexture(), splash->GetPage(2)->GetTexture());
}

TEST_F(NewspaperSplashTest, OnlyAPressAfterTheLandingDismissesThePageWhichThenFadesOutAndHides) {
    splash->Show(0);
    ASSERT_NE(splash->GetSound(), nullptr);
    RunFramesFor(1.875f);
    // Presses before the landing do nothing.
    game->OnKey(kKeySpace, true);
    game->OnMouseButton(0, true);
    EXPECT_EQ(splash->GetState(), NewspaperSplash::kGrowing);
    RunFramesFor(0.625f);
    ASSERT_EQ(splash->GetState(), NewspaperSplash::kLanded);
    // Releases never dismiss it.
    game->OnKey(kKeySpace, false);
    game->OnMouseButton(0, false);
    EXPECT_EQ(splash->GetState(), NewspaperSplash::kLanded);
    EXPECT_TRUE(fades.fadeOuts.empty());

    game->OnMouseButton(0, true);
    EXPECT_EQ(splash->GetState(), NewspaperSplash::kDismissing);
    EXPECT_EQ(splash->GetSound(), nullptr) << "the press sound goes with the press";
    ASSERT_EQ(fades.fadeOuts.size(), 1u);
    EXPECT_EQ(fades.fadeOuts[0], std::make_pair(0.25f, 1.5f));
    const float timeAtPress = splash->GetTime();
    // A second press does nothing.
    game->OnKey(kKeyEnter, true);
    EXPECT_EQ(fades.fadeOuts.size(), 1u);

    RunFramesFor(0.25f);
    EXPECT_EQ(splash->GetPage(0)->GetAlpha(), 255);
    RunFramesFor(0.5f);
    for (int quad = 0; quad < NewspaperSplash::kQuadCount; ++quad)
        EXPECT_NEAR(splash->GetPage(quad)->GetAlpha(), 128, 1);
    RunFramesFor(0.5f);
    EXPECT_EQ(splash->GetPage(0)->GetAlpha(), 0);
    EXPECT_EQ(splash->GetTime(), timeAtPress) << "the time stands while the page fades";
    EXPECT_TRUE(splash->IsActive()) << "the fade ended in this frame; Hide comes with the next update";
    EXPECT_TRUE(game->IsPaused());

    RunFramesFor(0.125f);
    EXPECT_FALSE(splash->IsActive());
    EXPECT_EQ(splash->GetIndex(), -1);
    EXPECT_EQ(splash->GetFirstChild(), nullptr);
    for (int quad = 0; quad < NewspaperSplash::kQuadCount; ++quad)
        EXPECT_EQ(splash->GetPage(quad), nullptr);
    EXPECT_FALSE(game->IsPaused());
}

TEST_F(NewspaperSplashTest, ThePageHoldsTheInputBackFromTheBattlefieldWhileItShows) {
    ASSERT_FALSE(game->IsUIActive());
    splash->Show(3);
    EXPECT_TRUE(game->IsUIActive()) << "the cameras and the guns ignore input under the page";
}

TEST_F(NewspaperSplashTest, ASetOutsideTheTwelveShowsNothing) {
    for (int index : {-1, 12, 1000}) {
        splash->Show(index);
        EXPECT_FALSE(splash->IsActive()) << index;
        EXPECT_EQ(splash->GetSound(), nullptr) << index;
        EXPECT_EQ(splash->GetFirstChild(), nullptr) << index;
        EXPECT_FALSE(game->IsPaused()) << index;
        EXPECT_TRUE(LoggedLine("NewspaperSplash: no page set " + std::to_string(index) + ", nothing shown"));
    }
}

// The leak checker of the sanitizer run sees a press sound left behind.
TEST_F(NewspaperSplashTest, ShowingAgainOrShuttingDownWithAPageShownLeavesNoPressSoundBehind) {
    splash->Show(1);
    ASSERT_NE(splash->GetSound(), nullptr);
    splash->Show(2);
    ASSERT_NE(splash->GetSound(), nullptr);
    EXPECT_EQ(splash->GetIndex(), 2);
    EXPECT_EQ(ChildCount(splash), NewspaperSplash::kQuadCount) << "the first page's quads are gone";
    game->Shutdown();
    splash = nullptr;
}

// The whole page the page tool composed, and the game's three pictures of the same set.
platform::DecodedImage ReadTga(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::DecodedImage image;
    std::string error;
    EXPECT_TRUE(platform::DecodeTga(bytes.data(), bytes.size(), image, error)) << path << ": " << error;
    return image;
}

TEST(NewspaperPictures, TheFourQuadsThroughTheirTextureRectanglesRebuildEachComposedPageExactly) {
    const std::string game = KORVANE_GAME_DIR;
    const std::string pages = game + "/../generated/newspapers";
    for (int set = 0; set < campaign::kProvinceCount; ++set) {
        const std::string stem = NewspaperSplash::kPageSets[set];
        SCOPED_TRACE(stem);
        platform::DecodedImage page = ReadTga(pages + "/" + stem + ".tga");
        ASSERT_EQ(page.width, 512);
        ASSERT_EQ(page.height, 384);
        platform::DecodedImage pictures[3];
        for (int i = 0; i < 3; ++i) {
            char name[96];
            std::snprintf(name, sizeof name, "/Newspapers/%s %03d.tga", stem.c_str(), i + 1);
            pictures[i] = ReadTga(game + name);
            ASSERT_EQ(pictures[i].width, 256);
            ASSERT_EQ(pictures[i].height, 256);
            EXPECT_EQ(pictures[i].fileFormat, platform::PixelFormat::A8R8G8B8)
                << "32-bit, so the page is not banded";
        }
        // Quad q covers a page rectangle and samples picture p over its texture rectangle.
        struct Quad {
            int picture;
            float u0, v0, u1, v1;
            int x0, y0, w, h;
        };
        const Quad quads[4] = {{0, 0, 0, 1, 1, 0, 0, 256, 256},
                               {1, 0, 0, 1, 1, 256, 0, 256, 256},
                               {2, 0, 0, 1, 0.5f, 0, 256, 256, 128},
                               {2, 0, 0.5f, 1, 1, 256, 256, 256, 128}};
        int mismatches = 0;
        for (const Quad& q : quads)
            for (int y = 0; y < q.h; ++y)
                for (int x = 0; x < q.w; ++x) {
                    const int tx = static_cast<int>((q.u0 + (q.u1 - q.u0) * (x + 0.5f) / q.w) * 256);
                    const int ty = static_cast<int>((q.v0 + (q.v1 - q.v0) * (y + 0.5f) / q.h) * 256);
                    if (pictures[q.picture].At(tx, ty) != page.At(q.x0 + x, q.y0 + y))
                        ++mismatches;
                }
        EXPECT_EQ(mismatches, 0);
    }
}

} // namespace
