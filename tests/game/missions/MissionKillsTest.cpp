// Units leaving play through the battlefield's MissionLink: the type counters, the wave score, the objectives
// (two on one definition both count), the resupply a shot-down resupply unit delivers (health up to the
// mission's, ammunition up to its rounds, never less than nothing), and the landing craft's cargo.
#include "tests/game/missions/MissionTestBase.h"

#include <gmock/gmock.h>

namespace {

using namespace missiontest;

class MissionKillsTest : public MissionTestBase {
protected:
    void SetUp() override {
        MissionTestBase::SetUp();
        Build(MissionHeader("Supply Run", "gunGuys = Rifleman\r\n") +
                  Wave("time = 100\r\nboatType = 3, 0, Patrol Boat\r\nboatType = 2, 0, Cargo Ship\r\n") +
                  MissionHeader("No Cargo") + Wave("time = 100\r\n"),
              "[Mission 1]\r\nmustKillUnit = 2, Patrol Boat\r\nmustKillUnit = 3, Patrol Boat\r\n"
              "mustKillUnit = 1, Cargo Ship\r\n");
        battlefield.SetAllGone(false);
        link = missions;
    }
    MissionLink* link = nullptr;
};

TEST_F(MissionKillsTest, KilledAndEscapedUnitsCountForTheWaveAndTheirObjectives) {
    EXPECT_FALSE(link->IsMissionRunning());
    StartRunning();
    EXPECT_TRUE(link->IsMissionRunning());
    TypeInfo* boat = Find("Patrol Boat", "Boat");
    link->OnUnitKilled(boat, true, false, 2);
    link->OnUnitKilled(boat, false, false, 1);
    EXPECT_EQ(missions->GetTypeCounter(boat->GetIndex()), 3);
    EXPECT_FLOAT_EQ(missions->GetWaveScore(), 6.0f);
    const auto& counters = missions->GetObjectiveCounters();
    ASSERT_EQ(counters.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(counters[i].killed, 2) << i;
        EXPECT_EQ(counters[i].escaped, 1) << i;
    }
    EXPECT_EQ(counters[2].killed + counters[2].escaped, 0);
    // A resupply unit that gets away changes only its counter and its objective.
    TypeInfo* cargo = Find("Cargo Ship", "Boat");
    link->OnUnitKilled(cargo, false, true, 1);
    EXPECT_EQ(missions->GetTypeCounter(cargo->GetIndex()), 1);
    EXPECT_EQ(counters[2].escaped, 1);
    EXPECT_FLOAT_EQ(missions->GetWaveScore(), 6.0f);
    EXPECT_TRUE(screens.messages.empty());
    // Units of no kind the missions know are worth 1.
    link->OnUnitKilled(Find("Rifleman", "Infantry"), true, false, 1);
    EXPECT_FLOAT_EQ(missions->GetWaveScore(), 7.0f);
    link->OnUnitKilled(nullptr, true, false, 1);
}

TEST_F(MissionKillsTest, AShotDownResupplyUnitDeliversHealthAndAmmunitionUpToTheMissions) {
    struct Case {
        float health;
        int rounds30cal;
        bool godMode;
        float healthAfter;
        int added30cal;
    };
    // The mission: health 100, 100 rounds of 30cal and none of the rest; 20 % health and 50 % ammunition
    // per resupply.
    const std::vector<Case> cases = {
        {0, 80, false, 0, 20},     // no health to a player who is down; 20 rounds fill the 30cal up
        {50, 30, false, 70, 50},   // a fifth of the health; half the rounds
        {90, 100, false, 100, 0},  // up to the mission's health only; no room for rounds
        {120, 130, false, 120, 0}, // above the mission's: nothing taken away
        {60, 0, true, 80, 50},     // god mode: the empty kinds read 1 and get nothing (not -1)
    };
    StartRunning();
    TypeInfo* transport = Find("Junkers", "Airplane");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        players.health = c.health;
        for (int& rounds : players.ammo)
            rounds = 0;
        players.ammo[0] = c.rounds30cal;
        players.godMode = c.godMode;
        for (int& rounds : players.ammoResupplied)
            rounds = 0;
        players.healthResupplied = 0;
        screens.messages.clear();
        link->OnUnitKilled(transport, true, true, 1);
        EXPECT_EQ(screens.messages, (std::vector<std::string>{GetGameText(GameTextId::kResupplyDelivered)}));
        EXPECT_FLOAT_EQ(players.health, c.healthAfter);
        EXPECT_FLOAT_EQ(players.healthResupplied, c.healthAfter - c.health);
        EXPECT_EQ(players.ammo[0], c.rounds30cal + c.added30cal);
        EXPECT_EQ(players.ammoResupplied[0], c.added30cal);
        for (int kind = 1; kind < 10; ++kind) {
            EXPECT_EQ(players.ammo[kind], 0) << kind;
            EXPECT_EQ(players.ammoResupplied[kind], 0) << kind;
        }
    }
    // The wave score does not count resupply units.
    EXPECT_EQ(missions->GetWaveScore(), 0.0f);
}

TEST_F(MissionKillsTest, LandingCraftCargoComesFromTheMissionOrStopsTheProgram) {
    StartRunning(0);
    EXPECT_EQ(link->GetGunGuys(), Find("Rifleman", "Infantry"));
    EXPECT_THROW(link->GetMortarGuys(), FatalErrorThrown);
    missions->CancelMission();
    StartRunning(1);
    try {
        link->GetTanks();
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& fatal) {
        EXPECT_THAT(fatal.what(),
                    ::testing::HasSubstr(
                        "LCT or LST in a mission where tanks was not specified, see mission No Cargo"));
    }
    try {
        link->GetGunGuys();
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& fatal) {
        EXPECT_THAT(fatal.what(),
                    ::testing::HasSubstr(
                        "Higgins boat in a mission where gunGuys was not specified, see mission No Cargo"));
    }
}

} // namespace
