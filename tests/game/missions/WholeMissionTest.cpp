// Recruit mission 1 of the sample campaigns played in the whole game by the scripted gunner
// (tests/support/game/ScriptedGunner.h): through to the next briefing, one event log per seed, and a gunner
// who holds fire failing the objective; and a mission under a sky that lacks a water and an island texture.
#include "battlefield/environment/IslandModel.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/environment/Sky.h"
#include "engine/core/GameText.h"
#include "engine/sound/Sound.h"
#include "game/hud/Hud.h"
#include "game/missions/MissionSelection.h"
#include "game/newspaper/NewspaperSplash.h"
#include "tests/support/game/ScriptedGunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace wholegame;

constexpr int kEnter = 13;
// Game seconds the mission gets to reach the end of its waves.
constexpr double kMissionSeconds = 400;

TEST(WholeMission, TheScriptedGunnerPlaysRecruitMissionOneThroughToTheNextBriefing) {
    MissionRun run(1234);
    Game& game = run.game.GetGame();
    // The gunner is no marksman: whether it outlives the bombs hangs on every detail of the battle, which
    // any change to a unit's behaviour moves. Kept alive, its run shows the mission's flow; a gunner who
    // holds fire is the third run's.
    game.GetPlayerManager()->SetGodMode(true);
    run.Play(true, kMissionSeconds);
    const std::string events = Joined(run.EventLog());
    ASSERT_TRUE(run.missions->AreWavesDone()) << events;
    ASSERT_FALSE(run.missions->IsFailed()) << events;
    const Mission& mission = *run.missions->GetCurrentMission();
    EXPECT_EQ(mission.name, "Coast Watch");
    EXPECT_EQ(run.missions->GetWave(), mission.waves.Count());

    // Every kind of enemy the mission brings was met and shot: fighters and bombers, patrol boats, the
    // soldiers the landing boat put ashore; the mission has no tank landing craft, so no tanks came.
    const RecordingMissionLink& link = *run.link;
    EXPECT_GE(Count(link.killed, "Fighter"), 1) << events;
    EXPECT_GE(Count(link.killed, "Bomber"), 2) << events;
    EXPECT_GE(Count(link.killed, "Patrol Boat"), 1) << events;
    EXPECT_EQ(Count(link.gone, "Landing Boat"), 1) << events;
    EXPECT_GE(run.gunner.SoldiersSeen(), 1);
    EXPECT_GE(Count(link.killed, "Rifleman") + Count(link.killed, "Mortar Man"), run.gunner.SoldiersSeen())
        << events;
    EXPECT_EQ(game.GetTankManager()->GetTankCount(), 0);
    // The air strike flew (its fighters left play again).
    EXPECT_GE(run.gunner.AirStrikesCalled(), 1);
    EXPECT_GE(Count(link.gone, "Allied Fighter"), 1) << events;

    // A grenade flew at the soldiers ashore once one came within its reach (the mission hands out fifteen;
    // the beach lies near the edge of the reach, so the gun may have shot them all before).
    const GunInfo* grenade = game.GetPlayerManager()->GetGrenade();
    ASSERT_NE(grenade, nullptr);
    if (run.gunner.SoldierWithinGrenadeReach()) {
        EXPECT_GE(run.gunner.GrenadesThrown(), 1);
        EXPECT_LT(game.GetPlayerManager()->AmmoCount(grenade->ammoType),
                  15 + game.GetPlayerManager()->GetStats().ammoResupplied[grenade->ammoType]);
    }

    // The kills are credited: the objective's bombers, the player's score; a shot-down resupply unit
    // delivered its ammunition.
    PlayerManager& players = *game.GetPlayerManager();
    EXPECT_GE(run.missions->GetObjectiveCounters()[0].killed, 2);
    EXPECT_GT(players.GetPlayer(0).score, 0);
    EXPECT_GE(Count(link.killed, "Junkers") + Count(link.killed, "Cargo Ship"), 1) << events;
    int resupplied = 0;
    for (int rounds : players.GetStats().ammoResupplied)
        resupplied += rounds;
    EXPECT_GT(resupplied, 0);

    // The complete line and sound, then N opens the score screen and stops the sound.
    EXPECT_EQ(run.CentreLine(), GetGameText(GameTextId::kMissionComplete));
    ASSERT_NE(run.missions->GetCompleteSound(), nullptr);
    EXPECT_TRUE(run.missions->GetCompleteSound()->PlayingFlag());
    run.game.TapKey(kKeyN);
    EXPECT_EQ(run.missions->GetState(), MissionState::Scoring);
    EXPECT_EQ(ActiveDialog(game), "Scoring");
    EXPECT_FALSE(run.missions->GetCompleteSound()->PlayingFlag());

    // Whatever screens follow the score screen are dismissed by a key until the next briefing shows, or
    // the next mission starts (a won province goes on through the newspaper and the war map, whose end
    // starts the next mission).
    std::vector<std::string> screens;
    const int64_t last = run.game.FrameCount() + 120 * 60;
    auto nextMissionStarted = [&] {
        return run.missions->GetMissionIndex() == 1 && run.missions->GetState() != MissionState::Idle;
    };
    while (run.game.FrameCount() < last && ActiveDialog(game) != "Objectives" && !nextMissionStarted()) {
        const std::string dialog = ActiveDialog(game);
        const std::string screen = !dialog.empty()                                          ? dialog
                                   : game.IsWarMapActive()                                  ? "war map"
                                   : game.GetNewspaper() && game.GetNewspaper()->IsActive() ? "newspaper"
                                                                                            : "";
        if (!screen.empty() && (screens.empty() || screens.back() != screen))
            screens.push_back(screen);
        if (run.game.FrameCount() % 60 == 0) {
            if (!dialog.empty())
                run.game.TypeChar(kEnter);
            else if (!screen.empty())
                run.game.TapKey(kKeySpace);
        }
        run.game.Frame();
    }
    ASSERT_TRUE(ActiveDialog(game) == "Objectives" || nextMissionStarted()) << Joined(screens);
    if (ActiveDialog(game) == "Objectives") {
        EXPECT_EQ(run.missions->GetState(), MissionState::BriefingNext);
        EXPECT_EQ(g_selectedMission, 1);
    }
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front(), "Scoring") << Joined(screens);
}

TEST(WholeMission, OneSeedPlaysOneEventLogTwice) {
    std::vector<std::string> first, second;
    {
        MissionRun run(4321);
        run.Play(true, kMissionSeconds);
        first = run.EventLog();
    }
    {
        MissionRun run(4321);
        run.Play(true, kMissionSeconds);
        second = run.EventLog();
    }
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(Joined(first), Joined(second));
}

// The two bombers of the opening wave come in alone: a gunner who holds fire lets them bomb and fly away, and
// the first to leave play fails the objective (both must be shot down) before the fighters of the second
// wave reach the coast. (So it goes in three runs of four; in the others a bomb lands on the seat first.)
TEST(WholeMission, HoldingFireFailsTheObjectiveBeforeThePlayerIsPutOutOfActionAndRestartStartsOver) {
    MissionRun run(1);
    Game& game = run.game.GetGame();
    PlayerManager& players = *game.GetPlayerManager();
    run.Play(false, kMissionSeconds);
    const std::string events = Joined(run.EventLog());
    EXPECT_TRUE(run.missions->IsFailed()) << events;
    EXPECT_EQ(ActiveDialog(game), "MissionFailed") << events;
    // Failed with health left: the failure, not the Telegram, took the seat (the mission-over flag).
    EXPECT_GT(players.GetPlayer(0).health, 0.0f) << events;
    EXPECT_TRUE(players.IsOutOfAction());
    EXPECT_EQ(run.missions->GetObjectiveCounters()[0].killed, 0);
    EXPECT_EQ(run.missions->GetObjectiveCounters()[0].escaped, 1);

    game.GetUIManager()->Hide();
    run.missions->RestartMission();
    EXPECT_EQ(run.missions->GetState(), MissionState::LoadingText);
    for (int i = 0; i < 600 && run.missions->GetWave() != 0; ++i)
        run.game.Frame();
    EXPECT_EQ(run.missions->GetState(), MissionState::Running);
    EXPECT_EQ(run.missions->GetWave(), 0);
    EXPECT_FALSE(run.missions->IsFailed());
    EXPECT_EQ(players.GetPlayer(0).health, 100.0f);
    EXPECT_FALSE(players.IsOutOfAction());
    EXPECT_EQ(run.missions->GetObjectiveCounters()[0].escaped, 0);
    // The restarted mission plays through as a new one (the gunner kept alive, as in the first run).
    players.SetGodMode(true);
    run.Play(true, kMissionSeconds);
    EXPECT_TRUE(run.missions->AreWavesDone()) << Joined(run.EventLog());
}

// The game folder's "Sky03" without its second water texture and its first island's: the mission under
// that sky starts and runs, the water and the island drawn untextured where those textures are missing.
TEST(WholeMission, AMissionUnderASkyLackingAWaterAndAnIslandTextureRunsWithThemUntextured) {
    InProcessGame game(5, [](const std::string& folder) {
        const std::filesystem::path sky = std::filesystem::path(folder) / "Sky03";
        const std::filesystem::path source = std::filesystem::read_symlink(sky);
        std::filesystem::remove(sky);
        std::filesystem::create_directory(sky);
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            if (name != "Water2_Sky03.tga" && name != "Island 1_Sky03.tga")
                std::filesystem::create_symlink(entry.path(), sky / name);
        }
    });
    MissionManager& missions = *game->GetMissionManager();
    missions.SetDifficulty(0);
    missions.StartSinglePlayerMission(0, 3, 1);
    for (int i = 0; i < 600 && missions.GetWave() != 0; ++i)
        game.Frame();
    ASSERT_EQ(missions.GetState(), MissionState::Running);
    game.RunFor(2.0);
    EXPECT_EQ(game->GetSky()->GetPresetIndex(), 3);
    IslandModel* model = game->GetOcean()->GetIslandModel();
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(model->GetWaterTexture(j) == nullptr, j == 1) << "water " << j + 1;
    const MeshNode* island = model->GetNode(model->FindNode("island 1", -1, false));
    ASSERT_NE(island, nullptr);
    ASSERT_NE(island->material, nullptr);
    EXPECT_EQ(island->material->texture, nullptr);
    EXPECT_TRUE(LoggedLine(
        "IslandModel: no water texture 'Sky03\\Water2_Sky03.tga'; the water is drawn untextured with it"));
    EXPECT_TRUE(LoggedLine("Ocean: no texture 'Sky03\\Island 1_Sky03.tga'; island 1 is drawn untextured"));
}

} // namespace

namespace {

using namespace wholegame;

// The Enter that ends the typing line is the line's: after "hop wagon" it does not also press the score
// screen's Enter hotkey, which stays until the next key.
TEST(WholeMission, TheScoreScreenThatTheTypedPhraseOpensStaysUntilTheNextKey) {
    MissionRun run(77);
    Game& game = run.game.GetGame();
    for (int i = 0; i < 1200 && run.missions->GetState() != MissionState::Running; ++i)
        run.game.Frame();
    ASSERT_EQ(run.missions->GetState(), MissionState::Running);
    run.game.TypeChar(kEnter);
    ASSERT_TRUE(game.GetHud()->IsTyping());
    for (const char* c = "hop wagon"; *c; ++c)
        run.game.TypeChar(*c);
    run.game.TypeChar(kEnter);
    EXPECT_FALSE(game.GetHud()->IsTyping());
    EXPECT_EQ(ActiveDialog(game), "Scoring");
    run.game.RunFor(1.0);
    EXPECT_EQ(ActiveDialog(game), "Scoring") << "the score screen waits for a key of its own";
    run.game.TypeChar(kEnter);
    EXPECT_NE(ActiveDialog(game), "Scoring");
}

} // namespace
