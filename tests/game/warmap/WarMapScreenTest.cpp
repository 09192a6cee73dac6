// The war map screen in a started game on the recording device, the clocked null sound device and the
// sample data set's map, sounds and dialogue: the war-map mode, the introduction's events and its end, the
// province view taking a province back and announcing the next, the keys, the victory and the credits, a
// province the map does not have, and the map itself (its nodes, and where the province views look).
#include "game/warmap/WarMapScreen.h"
#include "battlefield/environment/Sky.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Shell.h"
#include "engine/input/InputLayer.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/FlyCamera.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/DialogueManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundSystem.h"
#include "engine/text/Sprite.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIManager.h"
#include "game/missions/MissionManager.h"
#include "game/warmap/CampaignTables.h"
#include "game/warmap/WarMapModel.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/headless/TestClock.h"
#include "platform/input/KeyCodes.h"
#include "tests/support/game/GameFixtures.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

class WarMapScreenTest : public gametest::GameDeviceTest {
protected:
    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        platform::headless::UseNullSound({22050, "", false});
        ASSERT_TRUE(InitSound());
        GameDeviceTest::SetUp();
        LinkMenuScreens();
        for (const char* name : {"Sounds", "Map", "Dialogue.ini", "particle.dat", "Particles"})
            std::filesystem::create_symlink(std::string(KORVANE_GAME_DIR) + "/" + name, name);
        platform::SetInputSystem(&input);
        ASSERT_FALSE(layer.Init(false).Failed());
        layer.Poll();
        g_inputLayer = &layer;
        m_args = {"korvane"};
        m_argv = {m_args[0].data(), nullptr};
        g_argc = 1;
        g_argv = m_argv.data();
        ASSERT_TRUE(game->Init());
        game->GetUIManager()->Hide();
        map = game->GetWarMap();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        g_inputLayer = nullptr;
        platform::SetInputSystem(nullptr);
        game->Shutdown();
        CleanupSound();
        GameDeviceTest::TearDown();
        g_argc = 0;
        g_argv = nullptr;
        g_fogColor = 0xFF000000;
        g_ambientColor = 0xFF404040;
        _MemShutdown();
    }
    // One frame of ms milliseconds with the keys held and the mouse moved.
    void Frame(std::initializer_list<uint8_t> keys = {}, int mouseX = 0, int mouseY = 0, uint32_t ms = 125) {
        for (uint8_t key : keys)
            input.PressKey(key);
        if (mouseX || mouseY)
            input.MoveMouse(mouseX, mouseY);
        layer.Poll();
        platform::headless::AdvanceTestTime(ms);
        game->Frame();
        for (uint8_t key : keys)
            input.ReleaseKey(key);
        layer.Poll();
    }
    void RunFor(float seconds) {
        const int frames = static_cast<int>(seconds * 8 + 0.5f);
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    // Frames until the screen is in the state (at most the given seconds).
    bool RunUntilState(int state, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 8) && map->GetState() != state; ++i)
            Frame();
        return map->GetState() == state;
    }
    std::string ActiveDialog() const {
        UIDialog* dialog = game->GetUIManager()->GetActiveDialog();
        return dialog ? dialog->GetName() : "";
    }
    std::string CentreLine() const { return game->GetMessageText(1, 0)->GetText(); }
    RegionState State(int region) const { return map->GetModel()->GetRegion(region).state; }

    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    platform::headless::ScriptedInput input;
    InputLayer layer;
    WarMapScreen* map = nullptr;
};

TEST_F(WarMapScreenTest, TheWarMapModeSwitchesTheBattlefieldOffAndBack) {
    ASSERT_FALSE(game->IsWarMapActive());
    game->SetWarMapMode(true, -1);
    EXPECT_TRUE(game->IsWarMapActive());
    EXPECT_TRUE(map->IsActive());
    ASSERT_NE(game->GetSky()->GetInstance(), nullptr);
    EXPECT_FALSE(game->GetSky()->GetInstance()->IsActive());
    EXPECT_FALSE(game->GetMissionManager()->IsActive());
    EXPECT_EQ(game->GetCamera(), game->GetFlyCamera());
    EXPECT_EQ(g_fogColor, 0xFFFDB549u);
    EXPECT_EQ(g_ambientColor, 0xFFB28543u);
    EXPECT_EQ(map->GetState(), WarMapScreen::kLoadNotice);
    EXPECT_EQ(map->GetProvince(), -1);
    // Esc opens no in-game menu over the map.
    game->OnChar(27);
    EXPECT_EQ(ActiveDialog(), "");

    game->SetWarMapMode(false, -1);
    EXPECT_FALSE(game->IsWarMapActive());
    EXPECT_TRUE(game->GetSky()->GetInstance()->IsActive());
    EXPECT_TRUE(game->GetMissionManager()->IsActive());
    EXPECT_EQ(map->GetModel(), nullptr);
    EXPECT_NE(g_fogColor, 0xFFFDB549u) << "the sky puts its own colours back";
}

TEST_F(WarMapScreenTest, TheIntroductionRunsItsEventsAndEndsWithTheCommandersLineInLevelSelect) {
    SetSettingInt("", "ShowIntro", 1);
    game->SetWarMapMode(true, -1);
    Frame();
    EXPECT_EQ(map->GetState(), WarMapScreen::kLoad);
    EXPECT_EQ(CentreLine(), "Loading the war map...");
    Frame();
    ASSERT_EQ(map->GetState(), WarMapScreen::kIntro);
    ASSERT_NE(map->GetModel(), nullptr);
    EXPECT_TRUE(map->GetInstance()->IsActive());
    EXPECT_EQ(GetSettingInt("", "ShowIntro", 1), 0);
    EXPECT_EQ(game->GetCamera(), map) << "the map flies along its intro camera";
    EXPECT_EQ(CentreLine(), "The Liberation of the Coast");

    RunFor(9.875f);
    EXPECT_EQ(State(12), RegionState::kIdle);
    Frame();
    EXPECT_FLOAT_EQ(map->GetIntroTime(), 10.0f);
    EXPECT_EQ(State(12), RegionState::kIslandReddening);
    EXPECT_TRUE(game->IsWarMapActive()) << "the commander is still speaking";
    RunFor(4.375f);
    EXPECT_EQ(State(0), RegionState::kFlash);
    RunFor(2.625f);
    EXPECT_FLOAT_EQ(map->GetIntroTime(), 17.0f);
    EXPECT_EQ(State(11), RegionState::kFalling);
    EXPECT_FLOAT_EQ(map->GetModel()->GetRegion(0).delay, 9.3f);
    RunFor(11.375f);
    EXPECT_EQ(State(5), RegionState::kLowering);
    EXPECT_TRUE(map->GetVoice()->PlayingFlag());

    Sound length;
    length.SetFileName(WarMapScreen::kVoiceFile);
    ASSERT_TRUE(length.ReadFileInfo());
    ASSERT_GT(length.GetDuration(), 30.0f) << "the line covers the whole flight";
    const float end = length.GetDuration();
    RunFor(end - map->GetIntroTime() - 0.5f);
    EXPECT_TRUE(game->IsWarMapActive());
    RunFor(1.0f);
    EXPECT_FALSE(game->IsWarMapActive());
    EXPECT_EQ(map->GetModel(), nullptr);
    EXPECT_EQ(map->GetInstance(), nullptr);
    EXPECT_EQ(ActiveDialog(), "LevelSelect");
    EXPECT_FALSE(game->IsPaused());
    RunFor(0.5f);
}

TEST_F(WarMapScreenTest, SpaceEndsTheIntroductionAtOnce) {
    game->SetWarMapMode(true, -1);
    RunFor(3.0f);
    ASSERT_EQ(map->GetState(), WarMapScreen::kIntro);
    Frame({kKeySpace});
    EXPECT_FALSE(game->IsWarMapActive());
    EXPECT_EQ(ActiveDialog(), "LevelSelect");
    EXPECT_FALSE(map->GetVoice()->PlayingFlag());
    // The frames after it touch no freed map.
    RunFor(0.5f);
    EXPECT_EQ(map->GetInstance(), nullptr);
}

TEST_F(WarMapScreenTest, AProvinceViewTakesTheProvinceBackAndAnnouncesTheNextOne) {
    game->SetWarMapMode(true, 0);
    EXPECT_EQ(map->GetProvince(), 0);
    Frame();
    Frame();
    ASSERT_EQ(map->GetState(), WarMapScreen::kProvinceView);
    EXPECT_EQ(game->GetCamera(), map);
    EXPECT_EQ(State(0), RegionState::kBeingTakenBack);
    EXPECT_EQ(State(1), RegionState::kEnemy);
    EXPECT_EQ(map->GetModel()->GetRegion(12).colour[1], 0.0f) << "the island is red";
    ASSERT_NE(map->GetMusic(), nullptr);
    EXPECT_TRUE(map->GetMusic()->IsLooping());
    DialogueChannel* commander = game->GetDialogueManager()->GetChannel("Commander");
    EXPECT_EQ(commander->GetQueueLength(), 2);

    // The camera pans to the province's entry in half a second.
    EXPECT_FLOAT_EQ(map->GetPanTime(), 0.5f);
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(map->GetTrackTime(), 0.1f);
    EXPECT_FLOAT_EQ(map->GetOffset(), 0.93f);
    // The mouse does nothing before the view is ready.
    Frame({}, 50, 50);
    EXPECT_FLOAT_EQ(map->GetOffset(), 0.93f);

    // Five seconds rising, one turning white, the flag goes up after 0.2 s with the burst.
    const int burstsBefore = map->GetModel()->GetBurstCount();
    EXPECT_TRUE([&] {
        for (int i = 0; i < 80 && State(0) != RegionState::kFreed; ++i)
            Frame();
        return State(0) == RegionState::kFreed;
    }());
    RunFor(0.375f);
    EXPECT_EQ(map->GetModel()->GetBurstCount(), burstsBefore + 1);
    EXPECT_TRUE(map->GetModel()->GetExplosionSound()->PlayingFlag());
    RunFor(1.0f);
    EXPECT_EQ(State(0), RegionState::kHeld);
    EXPECT_EQ(State(1), RegionState::kNextProvince);
    EXPECT_FALSE(map->IsViewReady());
    RunFor(3.25f);
    EXPECT_TRUE(map->IsViewReady());
    EXPECT_FLOAT_EQ(map->GetTrackTime(), 0.1f);
    EXPECT_FLOAT_EQ(map->GetOffset(), -0.87f) << "panned to the next province";
    EXPECT_EQ(map->GetModel()->GetBurstCount(), burstsBefore + 1);

    // Looking around: the offset and the track time stay within their ranges.
    for (int i = 0; i < 30; ++i)
        Frame({}, -200, 200);
    EXPECT_FLOAT_EQ(map->GetOffset(), -1.0f);
    EXPECT_FLOAT_EQ(map->GetTrackTime(), 0.0f);
    for (int i = 0; i < 60; ++i)
        Frame({}, 200, -200);
    EXPECT_FLOAT_EQ(map->GetOffset(), 1.0f);
    EXPECT_FLOAT_EQ(map->GetTrackTime(), WarMapScreen::kTrackEnd);

    // Space leaves: the fade, then the next mission.
    Frame({kKeySpace});
    EXPECT_EQ(map->GetState(), WarMapScreen::kLeaving);
    EXPECT_TRUE(game->IsPaused());
    // The HUD's fade to black takes two seconds of real time.
    RunFor(2.25f);
    EXPECT_FALSE(game->IsWarMapActive()) << "the fade is done";
    EXPECT_FALSE(game->IsPaused());
    EXPECT_TRUE(std::any_of(LogLines().begin(), LogLines().end(), [](const std::string& l) {
        return l.rfind("StartMission(mission=0,", 0) == 0;
    })) << "the mission after the current one (none yet)";
}

TEST_F(WarMapScreenTest, MinusAndEqualsStepThroughTheProvincesWrappingRound) {
    game->SetWarMapMode(true, 3);
    Frame();
    Frame();
    ASSERT_EQ(map->GetSelected(), 0);
    game->OnKey(kKeyMinus, true);
    EXPECT_EQ(map->GetSelected(), 11);
    EXPECT_EQ(CentreLine(), "Stormhaven");
    EXPECT_FLOAT_EQ(map->GetPanTime(), 0.5f);
    game->OnKey(kKeyMinus, false);
    EXPECT_EQ(map->GetSelected(), 11) << "a release does nothing";
    game->OnKey(kKeyEquals, true);
    EXPECT_EQ(map->GetSelected(), 0);
    EXPECT_EQ(CentreLine(), "Northmarsh");
    game->OnKey(kKeyEquals, true);
    EXPECT_EQ(map->GetSelected(), 1);
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(map->GetOffset(), -0.87f);
}

TEST_F(WarMapScreenTest, AProvinceTheMapDoesNotHaveEndsTheVisitAndTheCampaignGoesOn) {
    game->SetWarMapMode(true, 12);
    EXPECT_EQ(map->GetState(), WarMapScreen::kLeaving);
    EXPECT_TRUE(LoggedLine("WarMapScreen: no province 12 to show"));
    EXPECT_EQ(map->GetModel(), nullptr) << "no map is loaded for it";
    RunFor(2.25f);
    EXPECT_FALSE(game->IsWarMapActive());
    EXPECT_FALSE(game->IsPaused());
    EXPECT_TRUE(std::any_of(LogLines().begin(), LogLines().end(),
                            [](const std::string& l) { return l.rfind("StartMission(", 0) == 0; }));
}

TEST_F(WarMapScreenTest, TheLastProvinceRunsIntoTheVictoryAndTheCreditsAndThenTheMainMenu) {
    game->SetWarMapMode(true, 11);
    Frame();
    Frame();
    ASSERT_EQ(map->GetState(), WarMapScreen::kProvinceView);
    EXPECT_FALSE(map->GetMusic()->IsLooping()) << "the celebration plays once";
    // No key leaves the last province's view.
    Frame({kKeySpace});
    EXPECT_EQ(map->GetState(), WarMapScreen::kProvinceView);
    ASSERT_TRUE(RunUntilState(WarMapScreen::kVictory, 10));
    ASSERT_TRUE(RunUntilState(WarMapScreen::kVictory, 1));
    // The picture comes once the celebration has ended, and fades in from 24 s.
    for (int i = 0; i < 400 && !map->GetVictoryPicture(); ++i)
        Frame();
    ASSERT_NE(map->GetVictoryPicture(), nullptr);
    Sprite* picture = map->GetVictoryPicture();
    EXPECT_FLOAT_EQ(picture->GetRight() - picture->GetLeft(), 512.0f);
    EXPECT_FLOAT_EQ(picture->GetBottom() - picture->GetTop(), 512.0f);
    RunFor(23.875f);
    EXPECT_EQ(picture->GetAlpha(), 0);
    RunFor(1.25f);
    EXPECT_EQ(picture->GetAlpha(), 255);
    ASSERT_TRUE(RunUntilState(WarMapScreen::kCredits, 15)) << "the speech ends before the credits";
    // The picture went dark with the screen: the credits, below it, are seen.
    EXPECT_EQ(picture->GetAlpha(), 0);
    ASSERT_FALSE(map->GetCreditLines().empty());
    EXPECT_STREQ(map->GetCreditLines().front()->GetText(), campaign::kCreditLines[0]);
    EXPECT_FLOAT_EQ(map->GetCreditLines().front()->y, g_screenHeight + 20.0f);
    // Space ends them.
    RunFor(2.0f);
    Frame({kKeySpace});
    EXPECT_FALSE(game->IsWarMapActive());
    EXPECT_TRUE(map->GetCreditLines().empty());
    EXPECT_EQ(map->GetVictoryPicture(), nullptr);
    EXPECT_EQ(ActiveDialog(), "MainMenu");
}

TEST_F(WarMapScreenTest, EveryNonEmptyCreditEntryIsALineOneFontLineBelowTheLast) {
    map->BeginCredits();
    EXPECT_EQ(map->GetState(), WarMapScreen::kCredits);
    const std::vector<TextObject*>& lines = map->GetCreditLines();
    size_t entries = 0;
    for (const char* entry : campaign::kCreditLines)
        if (entry && *entry)
            ++entries;
    ASSERT_EQ(lines.size(), entries);
    ASSERT_GT(entries, 50u);
    const float step = static_cast<float>(game->GetTextManager()->GetFontHeight(1));
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_FLOAT_EQ(lines[i]->y - lines[i - 1]->y, step) << i;
        EXPECT_FLOAT_EQ(lines[i]->x, g_screenWidth * 0.5f);
        EXPECT_TRUE(lines[i]->centred);
        EXPECT_EQ(lines[i]->depth, 10.0f);
    }
    ASSERT_NE(map->GetMusic(), nullptr);
    EXPECT_STREQ(map->GetMusic()->GetFileName(), "Sounds\\UI Music.wav");
}

TEST_F(WarMapScreenTest, TheCreditsMoveAsFarAtThirtyAsAtTwoHundredAndFiftyFramesASecond) {
    float moved[2] = {};
    const uint32_t frameMs[2] = {33, 4};
    for (int run = 0; run < 2; ++run) {
        map->SceneNode::SetActive(true);
        map->BeginCredits();
        const float start = map->GetCreditLines().front()->y;
        const int frames = static_cast<int>(3000 / frameMs[run]);
        for (int i = 0; i < frames; ++i)
            Frame({}, 0, 0, frameMs[run]);
        moved[run] = start - map->GetCreditLines().front()->y;
        // Both runs cover the same 3 s (within a frame): H / 12 pixels a second.
        EXPECT_NEAR(moved[run], frames * frameMs[run] * 0.001f * g_screenHeight / 12.0f, 1.0f) << run;
    }
    EXPECT_NEAR(moved[0], moved[1], 1.0f + 0.001f * g_screenHeight / 12.0f * 33);
}

TEST_F(WarMapScreenTest, TheMapHasEveryNodeAndEachProvinceViewLooksAtItsProvince) {
    game->SetWarMapMode(true, 0);
    Frame();
    Frame();
    WarMapModel* model = map->GetModel();
    ASSERT_NE(model, nullptr);
    for (int which = 0; which < WarMapScreen::kNodeKinds; ++which)
        EXPECT_GE(map->GetNode(which), 0) << which;
    for (int r = 0; r < campaign::kRegionCount; ++r) {
        const WarMapRegion& region = model->GetRegion(r);
        SCOPED_TRACE(campaign::kRegionNames[r]);
        EXPECT_GE(region.partCount, 3) << "a plinth and two to six tiles";
        EXPECT_LE(region.partCount, 7);
        if (r < campaign::kProvinceCount) {
            EXPECT_GE(region.alliedFlag, 0);
            EXPECT_GE(region.enemyFlag, 0);
        }
    }
    EXPECT_EQ(model->GetAnimationEnd(0), 35.0f);
    // The province shown stays as it is, so that no freeing pans the camera elsewhere.
    model->SetRegionState(0, RegionState::kHeld, 0, 1);

    // Each province's plinth, seen from its view, lies in the middle third of the screen.
    for (int p = 0; p < campaign::kProvinceCount; ++p) {
        SCOPED_TRACE(campaign::kRegionNames[p]);
        map->FocusProvince(p);
        RunFor(0.625f);
        ASSERT_FLOAT_EQ(map->GetTrackTime(), campaign::kProvinceViews[p].trackTime);
        map->Apply();
        platform::Vec3 centre;
        map->GetInstance()->GetNodePosition(model->GetRegion(p).parts[0], centre);
        int x = 0, y = 0;
        EXPECT_TRUE(map->WorldToScreen(centre, x, y));
        EXPECT_GE(x, g_screenWidth / 3);
        EXPECT_LE(x, g_screenWidth * 2 / 3);
        EXPECT_GE(y, g_screenHeight / 3);
        EXPECT_LE(y, g_screenHeight * 2 / 3);
    }
}

} // namespace
