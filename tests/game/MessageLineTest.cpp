// The game's three message lines on the recording device: their set-up in PreInit, fades that run on the
// real-time clock also while the game is paused, and a fade time of 0 that stops a fade at full alpha.
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "engine/text/TextObject.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/headless/TestClock.h"
#include "tests/support/game/GameFixtures.h"

#include <memory>

namespace {

using MessageLineTest = gametest::GameDeviceTest;

static int Alpha(const TextObject* text) {
    return static_cast<int>(text->GetColor() >> 24);
}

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
