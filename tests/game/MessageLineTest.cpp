// The game's three message lines on the recording device: their set-up in PreInit, fades that run on the
// real-time clock also while the game is paused, and a fade time of 0 that stops a fade at full alpha.
#include "engine/RenderStateCache.h"
#include "engine/TextObject.h"
#include "engine/VideoSetup.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/headless/TestClock.h"
#include "tests/engine/TempHome.h"
#include "tests/game/GameTestSupport.h"

#include <memory>

namespace {

class MessageLineTest : public gametest::GameTestBase {
protected:
    void SetUp() override {
        GameTestBase::SetUp();
        for (const char* font :
             {"DebugFont.tga", "TypewriterFont.tga", "ArialBlackFont.tga", "ArialSmallFont.tga"})
            std::filesystem::copy_file(std::string(KORVANE_GAME_DIR) + "/" + font, font);
        platform::PresentParams params;
        params.backBufferWidth = 640;
        params.backBufferHeight = 480;
        std::unique_ptr<platform::GraphicsDevice> made;
        system.CreateDevice(0, platform::DeviceType::Hardware, params, made);
        device.reset(static_cast<platform::headless::RecordingDevice*>(made.release()));
        g_d3d = &system;
        g_device = device.get();
        g_adapter = 0;
        g_screenWidth = 640;
        g_screenHeight = 480;
        cache = std::make_unique<RenderStateCache>(device.get());
        g_renderStateCache = cache.get();
        platform::headless::InstallTestClock(1000);
        game = std::make_unique<Game>();
        g_engine = game.get();
        g_game = game.get();
        ASSERT_TRUE(game->PreInit());
    }
    void TearDown() override {
        game->Shutdown();
        g_game = nullptr;
        g_engine = nullptr;
        game.reset();
        g_renderStateCache = nullptr;
        cache.reset();
        g_device = nullptr;
        g_d3d = nullptr;
        device.reset();
        platform::headless::RemoveTestClock();
        GameTestBase::TearDown();
    }
    // Frames of 125 ms of real time (a frame time that sums exactly).
    void RunFramesFor(float seconds) {
        int frames = static_cast<int>(seconds * 8 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            platform::headless::AdvanceTestTime(125);
            game->Frame();
        }
    }
    static int Alpha(const TextObject* text) { return static_cast<int>(text->GetColor() >> 24); }

    TempHome home;
    platform::headless::RecordingGraphicsSystem system;
    std::unique_ptr<platform::headless::RecordingDevice> device;
    std::unique_ptr<RenderStateCache> cache;
    std::unique_ptr<Game> game;
};

TEST_F(MessageLineTest, PreInitPlacesTheLinesAndShowsTheLoadingLine) {
    TextObject* top = game->GetMessageText(0, 0);
    TextObject* centre = game->GetMessageText(1, 0);
    TextObject* free = game->GetMessageText(2, 0);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(game->GetMessageText(3, 0), nullptr);
    EXPECT_EQ(game->GetMessageText(-1, 0), nullptr);
    EXPECT_TRUE(top->centred);
    EXPECT_TRUE(top->shadow);
    EXPECT_EQ(top->x, 320.0f);
    EXPECT_EQ(top->y, 15.0f);
    EXPECT_EQ(top->depth, 998.0f);
    EXPECT_EQ(centre->x, 320.0f);
    EXPECT_EQ(centre->y, 240.0f);
    EXPECT_EQ(top->GetFont(), centre->GetFont());
    EXPECT_NE(free->GetFont(), top->GetFont());
    // Asking for a line without a fade puts it at full alpha, line 2's own 178 included.
    EXPECT_EQ(free->GetColor(), 0xFFFFFFFFu);
    EXPECT_STREQ(centre->GetText(), "Loading...");
    EXPECT_TRUE(game->IsInitPending());
}

TEST_F(MessageLineTest, TheLoadingLineFadesAfterFourSeconds) {
    TextObject* centre = game->GetMessageText(1, 0);
    game->GetMessageText(1, 4.0f);
    RunFramesFor(3.875f);
    EXPECT_EQ(Alpha(centre), 255);
    RunFramesFor(0.75f);
    EXPECT_TRUE(centre->IsHidden());
}

TEST_F(MessageLineTest, FadesRunOnRealTimeWhilePaused) {
    game->SetPaused(true);
    TextObject* line = game->GetMessageText(0, 1.0f);
    line->SetText("Saved");
    RunFramesFor(1.0f);
    EXPECT_EQ(Alpha(line), 255);
    EXPECT_FALSE(line->IsHidden());
    RunFramesFor(0.25f);
    EXPECT_EQ(Alpha(line), 127);
    RunFramesFor(0.25f);
    EXPECT_EQ(Alpha(line), 0);
    EXPECT_TRUE(line->IsHidden());
    EXPECT_EQ(game->GetGameTime(), 0.0f);
}

TEST_F(MessageLineTest, AFadeTimeOfZeroStopsTheFadeAtFullAlpha) {
    TextObject* line = game->GetMessageText(0, 1.0f);
    RunFramesFor(1.25f);
    EXPECT_EQ(Alpha(line), 127);
    EXPECT_EQ(game->GetMessageText(0, 0.0f), line);
    EXPECT_EQ(Alpha(line), 255);
    RunFramesFor(3.0f);
    EXPECT_EQ(Alpha(line), 255);
    EXPECT_FALSE(line->IsHidden());

    // A faded-out line comes back at full alpha as well.
    game->GetMessageText(0, 0.5f);
    RunFramesFor(1.5f);
    EXPECT_TRUE(line->IsHidden());
    game->GetMessageText(0, -2.0f);
    EXPECT_FALSE(line->IsHidden());
    EXPECT_EQ(Alpha(line), 255);
}

} // namespace
