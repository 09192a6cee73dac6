// The mission manager's states at a fixed step of 125 ms: the way into Running, the waves' end conditions
// (first condition wins, quotas, score), resupply counts and the cargo-or-transport choice, objective
// failure and the must-kill-everything wave, the objective and timed lines, completion and the finish key,
// scoring and the way to the next briefing, aborting, and a game without any of the collaborators.
#include "tests/game/missions/MissionTestBase.h"

#include "platform/input/KeyCodes.h"

#include <algorithm>

namespace {

using namespace missiontest;

class MissionStateTest : public MissionTestBase {};

TEST_F(MissionStateTest, AStartedMissionLoadsSetsUpTheLoadoutAndFadesIn) {
    Build(MissionHeader("Dawn Patrol",
                        "gunType = 40, Big Gun\r\nairStrikeAirplane = Allied Fighter\r\n"
                        "airStrikeNumPlanes = 3\r\nairStrikeReloadTime = 60\r\nairStrikeTime = 20\r\n") +
          Wave("airplaneType = 2, 0, Fighter\r\n"));
    missions->SetDifficulty(0);
    missions->StartSinglePlayerMission(0, 3, 4);
    EXPECT_EQ(missions->GetState(), MissionState::LoadingText);
    EXPECT_TRUE(screens.hudShown);
    std::vector<MissionState> states;
    for (int i = 0; i < 5; ++i) {
        Frame();
        states.push_back(missions->GetState());
    }
    EXPECT_EQ(states,
              (std::vector<MissionState>{MissionState::LoadingPause, MissionState::Loading,
                                         MissionState::Setup, MissionState::Running, MissionState::Running}));
    const std::vector<std::string> expected = {
        "clear score panel",    "score panel name ''",
        "score panel 0 1 0",    "start single player",
        "fade out 0 0",         "clear kills",
        "clear scores",         "sky 3 4",
        "load ambient",         "load impacts",
        "remove guns",          "add gun Machine Gun",
        "add gun Big Gun",      "special 0 Allied Fighter 3 60 20",
        "special 1 none 0 0 0", "special 2 none 0 0 0",
        "snapshot stats",       "fade in 4 1",
        "airplanes 2 Fighter",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(players.health, 100.0f);
    EXPECT_EQ(players.ammo[0], 100);
    EXPECT_EQ(players.ammo[5], 40);
    EXPECT_EQ(CentreLine(), "Dawn Patrol");
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->IsUIActive());
    ASSERT_NE(missions->GetDateSound(), nullptr);
    std::string date = missions->GetDateSound()->GetFileName();
    EXPECT_TRUE(date.rfind("Sounds\\DateSplash", 0) == 0) << date;
    EXPECT_EQ(missions->GetWave(), 0);
}

TEST_F(MissionStateTest, TheFirstEndConditionThatHoldsEndsTheWave) {
    Build(MissionHeader("Timed") + Wave("time = 30\r\nairplaneType = 3, 0, Fighter\r\n"));
    battlefield.SetAllGone(false);
    StartRunning();
    RunFor(29.875f);
    EXPECT_FALSE(missions->AreWavesDone());
    Frame();
    // 30 s: the time ends the only wave with enemies alive.
    EXPECT_TRUE(missions->AreWavesDone());
    EXPECT_EQ(CentreLine(), GetGameText(GameTextId::kMissionComplete));
    EXPECT_TRUE(missions->GetCompleteSound()->PlayingFlag());
}

TEST_F(MissionStateTest, QuotasWaitForEveryCounterOfTheWave) {
    Build(
        MissionHeader("Quotas") +
        Wave("boatType = 3, 2, Patrol Boat\r\nairplaneType = 2, 1, Bomber\r\nmustKillAllUnits = false\r\n") +
        Wave("time = 100\r\n"));
    StartRunning();
    TypeInfo* boat = Find("Patrol Boat", "Boat");
    TypeInfo* bomber = Find("Bomber", "Airplane");
    EXPECT_EQ(missions->GetTypeCounter(boat->GetIndex()), -2);
    EXPECT_EQ(missions->GetTypeCounter(bomber->GetIndex()), -1);
    missions->OnUnitKilled(bomber, true, false, 1);
    Frame();
    EXPECT_EQ(missions->GetWave(), 0);
    // An escaped boat counts for the quota as a killed one does.
    missions->OnUnitKilled(boat, false, false, 1);
    Frame();
    EXPECT_EQ(missions->GetWave(), 0);
    missions->OnUnitKilled(boat, true, false, 1);
    Frame();
    EXPECT_EQ(missions->GetWave(), 1);
    EXPECT_EQ(missions->GetTypeCounter(boat->GetIndex()), 0);
}

TEST_F(MissionStateTest, UnitsToKillCountsTheScoreOfKilledAndEscapedUnits) {
    Build(MissionHeader("Score") + Wave("unitsToKill = 9\r\nmustKillAllUnits = false\r\n") +
          Wave("time = 100\r\n"));
    battlefield.SetAllGone(false);
    StartRunning();
    TypeInfo* fighter = Find("Fighter", "Airplane");
    missions->OnUnitKilled(fighter, true, false, 2);
    EXPECT_FLOAT_EQ(missions->GetWaveScore(), 6.0f);
    EXPECT_EQ(Count("plane lost Fighter killed 2"), 1);
    Frame();
    EXPECT_EQ(missions->GetWave(), 0);
    missions->OnUnitKilled(fighter, false, false, 1);
    EXPECT_EQ(Count("plane lost Fighter escaped 1"), 1);
    Frame();
    EXPECT_EQ(missions->GetWave(), 1);
    EXPECT_EQ(missions->GetWaveScore(), 0.0f);
}

TEST_F(MissionStateTest, ResupplyUnitsComeAsOftenAsTheMissionSays) {
    struct Case {
        int maxUnits;
        int expected;
    };
    Build(MissionHeader("Unlimited", "resupplyMaxUnits = -1\r\nresupplyFreq = [10, 10]\r\n") +
          Wave("time = 200\r\n") +
          MissionHeader("Three", "resupplyMaxUnits = 3\r\nresupplyFreq = [10, 10]\r\n") +
          Wave("time = 200\r\n") + MissionHeader("None") + Wave("time = 200\r\n"));
    battlefield.SetAllGone(false);
    for (const Case& c : std::vector<Case>{{-1, 10}, {3, 3}, {0, 0}}) {
        SCOPED_TRACE(c.maxUnits);
        missions->CancelMission();
        StartRunning(c.maxUnits < 0 ? 0 : c.maxUnits == 3 ? 1 : 2);
        log.clear();
        RunFor(100.0f);
        EXPECT_EQ(CountPrefix("airplanes 1 Junkers") + CountPrefix("boats 1 Cargo Ship"), c.expected);
    }
}

TEST_F(MissionStateTest, TheResupplyComesBySeaWhenOnlyArtilleryCanReachItAndAtRandomWhenBothOrNeither) {
    Build(MissionHeader("Supply", "resupplyMaxUnits = -1\r\nresupplyFreq = [1, 1]\r\n") +
          Wave("time = 500\r\n"));
    battlefield.SetAllGone(false);
    struct Case {
        bool artillery, other;
        bool seaAlways, airAlways;
    };
    const std::vector<Case> cases = {{true, false, true, false},
                                     {false, true, false, true},
                                     {true, true, false, false},
                                     {false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.artillery) + std::to_string(c.other));
        players.artillery = c.artillery;
        players.other = c.other;
        missions->CancelMission();
        StartRunning();
        log.clear();
        RunFor(40.0f);
        int sea = CountPrefix("boats 1 Cargo Ship");
        int air = CountPrefix("airplanes 1 Junkers");
        EXPECT_EQ(sea + air, 40);
        if (c.seaAlways)
            EXPECT_EQ(air, 0);
        else if (c.airAlways)
            EXPECT_EQ(sea, 0);
        else {
            EXPECT_GT(sea, 5);
            EXPECT_GT(air, 5);
        }
    }
}

TEST_F(MissionStateTest, ResupplyUnitsAddToTheObjectivesOfTheirDefinition) {
    Build(MissionHeader("Convoy", "resupplyMaxUnits = 2\r\nresupplyFreq = [5, 5]\r\n") +
              Wave("time = 100\r\nboatType = 2, 0, Cargo Ship\r\n"),
          "[Mission 1]\r\nmustKillUnit = 2, Cargo Ship\r\n");
    battlefield.SetAllGone(false);
    players.artillery = true;
    players.other = false;
    StartRunning();
    EXPECT_EQ(missions->GetObjectiveCounters()[0].available, 2);
    RunFor(10.0f);
    EXPECT_EQ(missions->GetObjectiveCounters()[0].available, 4);
}

TEST_F(MissionStateTest, EscapesBeyondWhatTheObjectiveCanSpareFailTheMissionOnce) {
    Host();
    Build(MissionHeader("Hold") + Wave("time = 100\r\nboatType = 5, 0, Patrol Boat\r\n"),
          "[Mission 1]\r\nmustKillUnit = 3, Patrol Boat\r\nmustKillUnit = 3, Patrol Boat\r\n");
    players.players = 1;
    missions->StartMultiplayerMission(0, 0, 0);
    RunUntil(MissionState::Running);
    TypeInfo* boat = Find("Patrol Boat", "Boat");
    // Available 5, required 3: two escapes may be spared.
    missions->OnUnitKilled(boat, false, false, 2);
    Frame();
    EXPECT_FALSE(missions->IsFailed());
    // The third fails both objectives in one frame: the failure happens once.
    missions->OnUnitKilled(boat, false, false, 1);
    Frame();
    EXPECT_TRUE(missions->IsFailed());
    EXPECT_EQ(SentTo(kClientId, MSG_MISSION_FAILED), 1);
    EXPECT_EQ(ActiveDialog(), "MissionFailed");
    EXPECT_TRUE(missions->GetFailedSound()->PlayingFlag());
    EXPECT_TRUE(players.missionOver);
    // The failure does not end the state; the scheduler stops.
    RunFor(2.0f);
    EXPECT_EQ(missions->GetState(), MissionState::Running);
    EXPECT_EQ(SentTo(kClientId, MSG_MISSION_FAILED), 1);
}

TEST_F(MissionStateTest, TheMustKillEverythingWaveFailsWhenItEndsWithAnEnemyAliveAndTheSchedulerThenStops) {
    // The resupply falls due in the frame the first wave's 10 s are up.
    Build(MissionHeader("Everything", "resupplyMaxUnits = -1\r\nresupplyFreq = [10.125, 10.125]\r\n") +
              Wave("time = 10\r\nairplaneType = 3, 0, Fighter\r\n") +
              Wave("time = 10\r\nairplaneType = 1, 0, Bomber\r\n") + Wave("time = 10\r\n"),
          "[Mission 1]\r\nmustKillEverythingWave = 1\r\n");
    battlefield.SetAllGone(false);
    StartRunning();
    const int resupplies = CountPrefix("airplanes 1 Junkers") + CountPrefix("boats 1 Cargo Ship");
    RunFor(10.0f);
    EXPECT_TRUE(missions->IsFailed());
    EXPECT_EQ(ActiveDialog(), "MissionFailed");
    // The frame of the failure still runs the scheduler to its end: the next wave and the resupply due
    // then.
    EXPECT_EQ(missions->GetWave(), 1);
    EXPECT_EQ(CountPrefix("airplanes 1 Bomber"), 1);
    EXPECT_EQ(CountPrefix("airplanes 1 Junkers") + CountPrefix("boats 1 Cargo Ship"), resupplies + 1);
    // From then on it stands still.
    RunFor(20.0f);
    EXPECT_EQ(missions->GetWave(), 1);
    EXPECT_EQ(CountPrefix("airplanes 1 Junkers") + CountPrefix("boats 1 Cargo Ship"), resupplies + 1);
    EXPECT_FALSE(missions->AreWavesDone());
}

TEST_F(MissionStateTest, TheMustKillEverythingWaveEndsWhenEverythingIsDeadOrWithholdsTheEndOtherwise) {
    Build(MissionHeader("Everything") + Wave("time = 10\r\nmustKillAllUnits = true\r\n") +
              Wave("time = 10\r\n"),
          "[Mission 1]\r\nmustKillEverythingWave = 1\r\n");
    battlefield.SetAllGone(false);
    StartRunning();
    RunFor(5.0f);
    EXPECT_EQ(missions->GetWave(), 0);
    EXPECT_FALSE(missions->IsFailed());
    battlefield.SetAllGone(true);
    Frame();
    EXPECT_EQ(missions->GetWave(), 1);
    EXPECT_FALSE(missions->IsFailed());
}

TEST_F(MissionStateTest, ObjectiveLinesShowTheirCountsAndTheCountdownAtMostTenLines) {
    std::string special = "[Mission 1]\r\n";
    for (int i = 0; i < 6; ++i)
        special += "mustKillUnit = 2, Patrol Boat\r\nmustKillText = 1, Sink %d boats (" + std::to_string(i) +
                   ")\r\n";
    special += "mustKillEverythingWave = 1\r\n";
    for (int i = 0; i < 5; ++i)
        special += "objectiveTimeText = 1, Hold %d:%02d (" + std::to_string(i) + ")\r\n";
    Build(MissionHeader("Lines") + Wave("time = 95\r\nboatType = 2, 0, Patrol Boat\r\n"), special);
    battlefield.SetAllGone(false);
    StartRunning();
    Frame();
    ASSERT_EQ(screens.objectiveLines.size(), 10u);
    EXPECT_EQ(screens.objectiveLines[0], "Sink 2 boats (0)");
    EXPECT_EQ(screens.objectiveLines[5], "Sink 2 boats (5)");
    EXPECT_EQ(screens.objectiveLines[6], "Hold 1:34 (0)");
    EXPECT_EQ(screens.objectiveLines[9], "Hold 1:34 (3)");
    // A kill and the countdown's next whole second rebuild the lines.
    missions->OnUnitKilled(Find("Patrol Boat", "Boat"), true, false, 1);
    RunFor(1.0f);
    EXPECT_EQ(screens.objectiveLines[0], "Sink 1 boats (0)");
    EXPECT_EQ(screens.objectiveLines[6], "Hold 1:33 (0)");
}

TEST_F(MissionStateTest, AnObjectiveTextShowsFromItsWaveAndPrintsOtherFieldsAsTheyStand) {
    Build(MissionHeader("Texts") + Wave("time = 10\r\nboatType = 2, 0, Patrol Boat\r\n") +
              Wave("time = 10\r\n"),
          "[Mission 1]\r\nmustKillUnit = 2, Patrol Boat\r\nmustKillText = 2, Sink %d of %s %x %n\r\n"
          "mustKillUnit = 1, Patrol Boat\r\nmustKillText = 1, No count here\r\n");
    battlefield.SetAllGone(false);
    StartRunning();
    Frame();
    EXPECT_EQ(screens.objectiveLines, (std::vector<std::string>{"No count here"}));
    RunFor(10.0f);
    EXPECT_EQ(missions->GetWave(), 1);
    EXPECT_EQ(screens.objectiveLines, (std::vector<std::string>{"Sink 2 of %s %x %n", "No count here"}));
}

TEST_F(MissionStateTest, TheCompleteLineComesOnlyInTheFrameTheLastWaveEndsWithTheObjectivesMet) {
    Build(MissionHeader("Late") + Wave("time = 5\r\nboatType = 2, 0, Patrol Boat\r\n"),
          "[Mission 1]\r\nmustKillUnit = 1, Patrol Boat\r\n");
    StartRunning();
    RunFor(5.0f);
    EXPECT_TRUE(missions->AreWavesDone());
    EXPECT_NE(CentreLine(), GetGameText(GameTextId::kMissionComplete));
    missions->OnUnitKilled(Find("Patrol Boat", "Boat"), true, false, 1);
    RunFor(1.0f);
    EXPECT_NE(CentreLine(), GetGameText(GameTextId::kMissionComplete));
    EXPECT_FALSE(missions->GetCompleteSound()->PlayingFlag());
    // N finishes the mission once its objective is met.
    Frame({kKeyN});
    EXPECT_EQ(missions->GetState(), MissionState::Scoring);
    EXPECT_EQ(ActiveDialog(), "Scoring");
    EXPECT_EQ(Count("level count 0"), 1);
    EXPECT_EQ(Count("write stats"), 1);
}

TEST_F(MissionStateTest, TheFinishKeyWaitsForTheWavesAndTheObjectivesAndIgnoresAnActiveUI) {
    Build(MissionHeader("Keys") + Wave("time = 5\r\n"));
    battlefield.SetAllGone(false);
    StartRunning();
    Frame({kKeyN});
    EXPECT_EQ(missions->GetState(), MissionState::Running);
    RunFor(5.0f);
    ASSERT_TRUE(missions->AreWavesDone());
    game->SetUIActive(true);
    Frame({kKeyN});
    EXPECT_EQ(missions->GetState(), MissionState::Running);
    game->SetUIActive(false);
    Frame({kKeyN});
    EXPECT_EQ(missions->GetState(), MissionState::Scoring);
    // Scoring happens once, whatever asks for it again.
    missions->GoToScoring();
    EXPECT_FALSE(missions->FinishMissionNow());
    EXPECT_EQ(Count("write stats"), 1);
}

TEST_F(MissionStateTest, AfterScoringTheNextBriefingFollowsOverBlack) {
    Build(MissionHeader("One") + Wave("time = 1\r\n") + MissionHeader("Two") + Wave("time = 1\r\n"),
          "[Mission 1]\r\nProvinceTaken = 4\r\n");
    missions->SetDifficulty(0);
    StartRunning();
    ASSERT_TRUE(missions->FinishMissionNow());
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::Scoring);
    ui->Hide();
    screens.fadeDone = false;
    log.clear();
    Frame();
    // No newspaper in this game: the province mission fades to the next briefing like any other.
    EXPECT_EQ(missions->GetState(), MissionState::FadeToNext);
    EXPECT_EQ(log, (std::vector<std::string>{"fade out 0 1"}));
    EXPECT_TRUE(game->IsUIActive());
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::FadeToNext);
    screens.fadeDone = true;
    g_campaignMissionPending = false;
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::BriefingNext);
    EXPECT_EQ(missions->GetCurrentMission(), nullptr);
    EXPECT_EQ(missions->GetMissionIndex(), 0);
    EXPECT_EQ(g_selectedMission, 1);
    EXPECT_TRUE(g_campaignMissionPending);
    EXPECT_EQ(ActiveDialog(), "Objectives");
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(screens.hudShown);
}

TEST_F(MissionStateTest, AWonProvinceGoesThroughTheNewspaperAndTheWarMapWhenTheGameHasThem) {
    Build(MissionHeader("Province") + Wave("time = 1\r\n"), "[Mission 1]\r\nProvinceTaken = 4\r\n");
    screens.hasNewspaper = true;
    screens.hasWarMap = true;
    StartRunning();
    missions->FinishMissionNow();
    ui->Hide();
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::Newspaper);
    EXPECT_EQ(Count("newspaper 3"), 1);
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::Newspaper);
    screens.newspaperActive = false;
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::FadeToNext);
    Frame();
    EXPECT_EQ(Count("war map 3"), 1);
    EXPECT_EQ(missions->GetState(), MissionState::Idle);
    EXPECT_EQ(ActiveDialog(), "");
}

TEST_F(MissionStateTest, AnAbortFadesOutThenCancelsAndOpensItsScreen) {
    Build(MissionHeader("Abort") + Wave("time = 100\r\n"));
    StartRunning();
    screens.fadeDone = false;
    missions->AbortMultiplayerMission("LevelSelect");
    EXPECT_EQ(missions->GetState(), MissionState::Aborting);
    EXPECT_STREQ(missions->GetAbortScreen(), "LevelSelect");
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::Aborting);
    screens.fadeDone = true;
    log.clear();
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::Idle);
    EXPECT_EQ(ActiveDialog(), "LevelSelect");
    EXPECT_STREQ(missions->GetAbortScreen(), "");
    EXPECT_EQ(Count("clear seats"), 1);
    EXPECT_EQ(log.back(), "fade in 0 0.5");
}

TEST_F(MissionStateTest, UnitTypesLoadPerMissionAndGoBackToZero) {
    Build(
        MissionHeader("Load", "gunGuys = Rifleman\r\nmortarGuys = Mortar Man\r\ntanks = Medium Tank\r\n"
                              "airStrikeAirplane = Allied Fighter\r\nairStrikeNumPlanes = 1\r\n"
                              "airStrikeReloadTime = 1\r\nairStrikeTime = 1\r\n") +
        Wave("boatType = 1, 0, Carrier\r\ncarrierWaves = 2, 2, Fighter\r\nboatType = 2, 0, Patrol Boat\r\n") +
        Wave("airplaneType = 1, 0, Fighter\r\n"));
    const std::vector<std::pair<const char*, const char*>> units = {{"Allied Fighter", "Airplane"},
                                                                    {"Cargo Ship", "Boat"},
                                                                    {"Junkers", "Airplane"},
                                                                    {"Rifleman", "Infantry"},
                                                                    {"Mortar Man", "Infantry"},
                                                                    {"Medium Tank", "Tank"},
                                                                    {"Carrier", "Boat"},
                                                                    {"Patrol Boat", "Boat"},
                                                                    {"Fighter", "Airplane"}};
    auto held = [&] {
        std::vector<int> counts;
        for (const auto& [name, category] : units)
            counts.push_back(Fixture(name, category)->Held());
        return counts;
    };
    StartRunning();
    // The fighter is loaded twice: as the carrier's payload and for its own group.
    EXPECT_EQ(held(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2}));
    missions->CancelMission();
    EXPECT_EQ(held(), std::vector<int>(units.size(), 0));
    EXPECT_GE(Fixture("Engine Sound", "Sound Effect")->unloads, 1);

    // Cancelled before its definitions loaded: nothing is unloaded.
    missions->StartSinglePlayerMission(0, 0, 0);
    missions->CancelMission();
    EXPECT_EQ(Fixture("Patrol Boat", "Boat")->unloads, 1);
    // Started again over a mission that loaded: each load is undone once.
    StartRunning();
    missions->StartMission(0, 0, 0);
    RunUntil(MissionState::Running);
    missions->CancelMission();
    EXPECT_EQ(held(), std::vector<int>(units.size(), 0));

    // With everything loaded at start a mission loads nothing.
    g_loadEverythingAtStart = true;
    int loads = Fixture("Patrol Boat", "Boat")->loads;
    StartRunning();
    missions->CancelMission();
    EXPECT_EQ(Fixture("Patrol Boat", "Boat")->loads, loads);
}

TEST_F(MissionStateTest, CancelClearsEveryManagerAndKeepsTheMissionIndex) {
    Build(MissionHeader("Zero") + Wave() + MissionHeader("One") + Wave("time = 100\r\n"));
    StartRunning(1);
    log.clear();
    missions->CancelMission();
    const std::vector<std::string> expected = {
        "clear bullets", "reset boats",  "clear infantry", "delete airplanes", "clear tanks",
        "remove guns",   "stop effects", "unload ambient", "unload impacts",   "clear health",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(missions->GetState(), MissionState::Idle);
    EXPECT_EQ(missions->GetMissionIndex(), 1);
    EXPECT_EQ(missions->GetDateSound(), nullptr);
    EXPECT_FALSE(screens.hudShown);
    EXPECT_TRUE(missions->GetObjectiveCounters().empty());
}

TEST_F(MissionStateTest, MissionIndicesAreClampedIntoTheList) {
    Build(MissionHeader("Zero") + Wave() + MissionHeader("One") + Wave() + MissionHeader("Two") + Wave());
    struct Case {
        int asked;
        int index;
    };
    for (const Case& c : std::vector<Case>{{-1, 0}, {-100000, 0}, {1, 1}, {3, 2}, {99, 2}}) {
        missions->StartMission(c.asked, 0, 0);
        EXPECT_EQ(missions->GetMissionIndex(), c.index) << c.asked;
        EXPECT_EQ(missions->GetCurrentMission(), missions->GetMission(c.index));
        missions->CancelMission();
    }
    EXPECT_EQ(missions->GetMission(-1), nullptr);
    EXPECT_EQ(missions->GetMission(3), nullptr);
    // NextMission after the last starts the last again.
    missions->StartMission(2, 0, 0);
    missions->NextMission();
    EXPECT_EQ(missions->GetMissionIndex(), 2);
    missions->StartMission(0, 0, 0);
    missions->NextMission();
    EXPECT_EQ(missions->GetMissionIndex(), 1);
    missions->RestartMission();
    EXPECT_EQ(missions->GetMissionIndex(), 1);
    EXPECT_EQ(missions->GetState(), MissionState::LoadingText);
}

TEST_F(MissionStateTest, AnEmptyDifficultyStartsNothing) {
    for (int d = 0; d < MissionManager::kDifficultyCount; ++d)
        WriteText(kSpecialMissionFiles[d], "");
    WriteText(kMissionFiles[0], MissionHeader("Only recruits") + Wave());
    WriteText(kMissionFiles[1], "");
    WriteText(kMissionFiles[2], "");
    // Two empty files are two campaigns without missions, which is no error.
    BuildManagers(true);
    missions->SetDifficulty(1);
    EXPECT_EQ(missions->GetMissionCount(), 0);
    missions->StartSinglePlayerMission(0, 0, 0);
    EXPECT_EQ(missions->GetState(), MissionState::Idle);
    EXPECT_EQ(missions->GetCurrentMission(), nullptr);
    missions->NextMission();
    EXPECT_EQ(missions->GetState(), MissionState::Idle);
    Frame();
}

TEST_F(MissionStateTest, TheCountdownComesFromAFighterFirstThenFromTheMustKillEverythingWave) {
    Build(MissionHeader("Countdown") + Wave("time = 60\r\n"),
          "[Mission 1]\r\nmustKillEverythingWave = 1\r\n");
    float seconds = -1;
    EXPECT_FALSE(missions->GetObjectiveCountdown(seconds));
    missions->StartSinglePlayerMission(0, 0, 0);
    RunUntil(MissionState::Running);
    // Before the first wave starts nothing counts down.
    EXPECT_FALSE(missions->GetObjectiveCountdown(seconds));
    battlefield.SetAllGone(false);
    Frame();
    RunFor(2.0f);
    ASSERT_TRUE(missions->GetObjectiveCountdown(seconds));
    EXPECT_FLOAT_EQ(seconds, 58.0f);
    battlefield.fighterCountdown = 12.5f;
    ASSERT_TRUE(missions->GetObjectiveCountdown(seconds));
    EXPECT_EQ(seconds, 12.5f);
    EXPECT_EQ(missions->GetCountdown(), 58.0f);
}

TEST_F(MissionStateTest, WithoutCollaboratorsEveryUnitIsGoneAndEveryFadeIsDone) {
    Build(MissionHeader("Alone") + Wave("airplaneType = 3, 0, Fighter\r\nmustKillAllUnits = true\r\n") +
          Wave("boatType = 2, 0, Patrol Boat\r\n"));
    missions->SetBattlefield(nullptr);
    missions->SetPlayers(nullptr);
    missions->SetScreens(nullptr);
    StartRunning();
    Frame();
    Frame();
    EXPECT_TRUE(missions->AreWavesDone());
    EXPECT_EQ(CentreLine(), GetGameText(GameTextId::kMissionComplete));
    EXPECT_TRUE(missions->FinishMissionNow());
    ui->Hide();
    Frame();
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::BriefingNext);
    EXPECT_TRUE(log.empty());
}

TEST_F(MissionStateTest, TheDebugOverlayShowsMissionWaveAndHealth) {
    Build(MissionHeader("Overlay") + Wave("time = 1\r\n") + Wave("time = 1\r\n"));
    g_showMissionWaveHealth = true;
    TextObject* overlay = game->CreateText(1, 256);
    g_missionDebugText = overlay;
    StartRunning();
    EXPECT_TRUE(overlay->visible);
    EXPECT_STREQ(overlay->GetText(), "mission = Overlay\nwave = 0\nhealth = 100.00");
    RunFor(1.0f);
    EXPECT_STREQ(overlay->GetText(), "mission = Overlay\nwave = 1\nhealth = 100.00");
    g_missionDebugText = nullptr;
    g_showMissionWaveHealth = false;
}

} // namespace
