// The sample campaigns of content/Missions/: CRLF files that the reader takes without a single error line
// (on stand-in records under the sample names), three campaigns of 18 missions of one shape, provinces 1-12
// once each at their missions, wave dialogue within the commander's group, every kind of wave, end
// condition, resupply, special attack and objective, and Recruit mission 1 as a new player's first mission.
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionFileReader.h"
#include "tests/support/files/DataTestFolder.h"
#include "tests/support/files/Files.h"
#include "tests/support/game/MissionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using missionfixtures::EventLog;

const std::string kContent = std::string(KORVANE_SOURCE_DIR) + "/content/";
const char* const kDifficulties[3] = {"Recruit", "Soldier", "Veteran"};
const std::vector<std::string> kSampleGuns = {"30cal Machine Gun",      "45cal Machine Gun",
                                              "50cal Quad Machine Gun", "40mm Twin Gun",
                                              "105mm Howitzer",         "155mm Howitzer",
                                              "203mm Howitzer",         "Bazooka",
                                              "Super Bazooka",          "Grenade"};

// The lines of the commander's group in the data set's Dialogue.ini (read without visiting a category, so
// nothing is reported).
int CommanderLines() {
    IniFile dialogue((kContent + "Dialogue.ini").c_str());
    for (const IniCategory& category : dialogue.GetCategories()) {
        bool commander = false;
        int lines = 0;
        for (const IniEntry& entry : category.entries) {
            if (std::string(entry.key) == "Name")
                commander = std::string(entry.value) == kCommanderSpecialGroup;
            else if (std::string(entry.key).rfind("Sound", 0) == 0)
                ++lines;
        }
        if (commander)
            return lines;
    }
    return 0;
}

class SampleCampaignTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteText("Units.ini", missionfixtures::kSampleCampaignUnits);
        missionfixtures::RegisterFixtureKinds(database);
        database.LoadAll();
        dialogueLines = CommanderLines();
        // The twelve special-mission lines, then the eighteen briefings.
        ASSERT_EQ(dialogueLines, 30);
        size_t before = folder.ErrorLines().size();
        MissionFileReader reader(&database, battlefield, players, dialogueLines);
        for (int d = 0; d < 3; ++d)
            reader.Read((kContent + "Missions/Missions" + kDifficulties[d] + ".ini").c_str(),
                        (kContent + "Missions/SpecialMissions" + kDifficulties[d] + ".ini").c_str(),
                        campaigns[d]);
        std::vector<std::string> all = folder.ErrorLines();
        errors.assign(all.begin() + static_cast<long>(before), all.end());
    }
    static std::set<std::string> WaveUnits(const Mission& mission) {
        std::set<std::string> names;
        for (int w = 0; w < mission.waves.Count(); ++w) {
            const MissionWave& wave = *mission.waves[w];
            for (int g = 0; g < wave.boatGroups.Count(); ++g)
                names.insert(wave.boatGroups[g]->boat->GetName());
            for (int g = 0; g < wave.airplaneGroups.Count(); ++g)
                names.insert(wave.airplaneGroups[g]->airplane->GetName());
        }
        return names;
    }

    DataTestFolder folder;
    TypeDatabase database;
    EventLog log;
    missionfixtures::RecordingBattlefield battlefield{log};
    missionfixtures::RecordingPlayers players{log};
    int dialogueLines = 0;
    PtrArray<Mission> campaigns[3];
    std::vector<std::string> errors;
};

TEST_F(SampleCampaignTest, TheSixFilesAreCrlfAndReadWithoutAnErrorLine) {
    for (const char* difficulty : kDifficulties)
        for (const std::string prefix : {"Missions", "SpecialMissions"}) {
            std::string path = kContent + "Missions/" + prefix + difficulty + ".ini";
            std::string text = ReadText(path);
            ASSERT_FALSE(text.empty()) << path;
            for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << path << " byte " << i;
        }
    EXPECT_TRUE(errors.empty()) << errors.size() << " lines, the first: " << errors[0];
}

TEST_F(SampleCampaignTest, EachCampaignTakesTheTwelveProvincesInOrderAtItsMissions) {
    const std::vector<int> taking = {1, 2, 4, 5, 7, 9, 10, 11, 13, 14, 16, 18};
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(kDifficulties[d]);
        ASSERT_EQ(campaigns[d].Count(), 18);
        std::vector<int> missions, provinces;
        for (int m = 0; m < 18; ++m)
            if (campaigns[d][m]->provinceTaken >= 0) {
                missions.push_back(m + 1);
                provinces.push_back(campaigns[d][m]->provinceTaken + 1);
            }
        EXPECT_EQ(missions, taking);
        std::vector<int> expected(12);
        for (int p = 0; p < 12; ++p)
            expected[p] = p + 1;
        EXPECT_EQ(provinces, expected);
    }
}

TEST_F(SampleCampaignTest, TheCampaignsShareOneShapeThatDifficultyMakesHarder) {
    for (int m = 0; m < 18; ++m) {
        SCOPED_TRACE(m + 1);
        const Mission& recruit = *campaigns[0][m];
        const Mission& veteran = *campaigns[2][m];
        EXPECT_EQ(recruit.name, veteran.name);
        EXPECT_EQ(recruit.waves.Count(), veteran.waves.Count());
        EXPECT_EQ(WaveUnits(recruit), WaveUnits(veteran));
        EXPECT_GT(recruit.playerHealth, veteran.playerHealth);
        EXPECT_GT(recruit.ammo[0], veteran.ammo[0]);
        int recruitUnits = 0, veteranUnits = 0;
        for (const Mission* mission : {&recruit, &veteran})
            for (int w = 0; w < mission->waves.Count(); ++w) {
                const MissionWave& wave = *mission->waves[w];
                int& total = mission == &recruit ? recruitUnits : veteranUnits;
                for (int g = 0; g < wave.boatGroups.Count(); ++g)
                    total += wave.boatGroups[g]->count;
                for (int g = 0; g < wave.airplaneGroups.Count(); ++g)
                    total += wave.airplaneGroups[g]->count;
            }
        EXPECT_GT(veteranUnits, recruitUnits);
    }
}

TEST_F(SampleCampaignTest, EveryCampaignHoldsEveryKindOfWaveEndResupplyAttackAndObjective) {
    const std::set<std::string> enemies = {
        "Fighter", "Bomber",       "Dive Bomber",        "Kamikaze",   "Flying Bomb", "Patrol Boat",
        "U-Boat",  "Landing Boat", "Tank Landing Craft", "Battleship", "Carrier"};
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(kDifficulties[d]);
        std::set<std::string> units, guns;
        bool byTime = false, byScore = false, byQuota = false, allDead = false, lastNotAllDead = false;
        bool unlimited = false, limited = false, none = false, countText = false, mustKillEverything = false;
        bool timedText = false;
        bool attacks[3] = {};
        for (int m = 0; m < campaigns[d].Count(); ++m) {
            const Mission& mission = *campaigns[d][m];
            for (const std::string& unit : WaveUnits(mission))
                units.insert(unit);
            for (TypeInfo* gun : mission.guns)
                guns.insert(gun->GetName());
            for (int w = 0; w < mission.waves.Count(); ++w) {
                const MissionWave& wave = *mission.waves[w];
                byTime |= wave.time > 0;
                byScore |= wave.unitsToKill > 0;
                byQuota |= wave.hasQuota;
                allDead |= wave.mustKillAllUnits;
                bool last = w == mission.waves.Count() - 1;
                if (last && !wave.mustKillAllUnits) {
                    lastNotAllDead = true;
                    // A last wave that does not wait for every enemy must end some other way.
                    EXPECT_TRUE(wave.time > 0 || wave.unitsToKill > 0 || wave.hasQuota) << mission.name;
                }
                for (int g = 0; g < wave.boatGroups.Count(); ++g) {
                    const WaveBoatGroup& group = *wave.boatGroups[g];
                    const std::string& kind = missionfixtures::AsFixture(*group.boat)->kind;
                    if (kind == "HIGGINS") {
                        EXPECT_NE(mission.gunGuys, nullptr) << mission.name;
                        EXPECT_NE(mission.mortarGuys, nullptr) << mission.name;
                    }
                    if (kind == "LCT") {
                        EXPECT_NE(mission.tanks, nullptr) << mission.name;
                    }
                    if (kind == "CARRIER") {
                        EXPECT_NE(group.carrierAirplane, nullptr) << mission.name;
                    }
                }
            }
            unlimited |= mission.resupplyMaxUnits < 0;
            limited |= mission.resupplyMaxUnits > 0;
            none |= mission.resupplyMaxUnits == 0;
            for (int a = 0; a < 3; ++a)
                attacks[a] |= mission.specialAttacks[a].airplane != nullptr;
            for (int o = 0; o < mission.objectives.Count(); ++o)
                countText |= mission.objectives[o]->text.find("%d") != std::string::npos;
            mustKillEverything |= mission.mustKillEverythingWave >= 0;
            for (int t = 0; t < mission.timeTexts.Count(); ++t) {
                timedText = true;
                EXPECT_LT(mission.timeTexts[t]->wave, mission.waves.Count()) << mission.name;
            }
            for (int w = 0; w < mission.waves.Count(); ++w)
                EXPECT_LT(mission.waves[w]->dialogueLine, dialogueLines) << mission.name;
        }
        EXPECT_EQ(units, enemies);
        EXPECT_EQ(guns, std::set<std::string>(kSampleGuns.begin(), kSampleGuns.end()));
        EXPECT_TRUE(byTime && byScore && byQuota && allDead && lastNotAllDead);
        EXPECT_TRUE(unlimited && limited && none);
        EXPECT_TRUE(attacks[0] && attacks[1] && attacks[2]);
        EXPECT_TRUE(countText && mustKillEverything && timedText);
    }
}

TEST_F(SampleCampaignTest, RecruitMissionOneMeetsEveryKindOfEnemyEarlyWithEveryGun) {
    const Mission& first = *campaigns[0][0];
    std::vector<std::string> guns;
    for (TypeInfo* gun : first.guns)
        guns.push_back(gun->GetName());
    EXPECT_EQ(guns, kSampleGuns);
    for (int kind = 0; kind < kAmmoKindCount; ++kind)
        EXPECT_GT(first.ammo[kind], 0) << kind;
    for (const SpecialAttack& attack : first.specialAttacks)
        EXPECT_NE(attack.airplane, nullptr);
    EXPECT_GT(first.resupplyMaxUnits, 0);
    EXPECT_EQ(first.provinceTaken, 0);
    ASSERT_GE(first.waves.Count(), 3);
    ASSERT_LE(first.waves.Count(), 4);
    // The two air waves end by time; the first also as soon as its bombers are down, so a player who
    // shoots them does not wait out the time that a gunner holding fire gives them to get away.
    EXPECT_GT(first.waves[0]->time, 0.0f);
    EXPECT_TRUE(first.waves[0]->mustKillAllUnits);
    EXPECT_GT(first.waves[1]->time, 0.0f);
    EXPECT_FALSE(first.waves[1]->mustKillAllUnits);
    // Bombers first, then fighters, then patrol boats and a landing boat with its soldiers.
    const auto airplanesOf = [](const MissionWave& wave) {
        std::set<std::string> names;
        for (int g = 0; g < wave.airplaneGroups.Count(); ++g)
            names.insert(wave.airplaneGroups[g]->airplane->GetName());
        return names;
    };
    EXPECT_EQ(airplanesOf(*first.waves[0]), (std::set<std::string>{"Bomber"}));
    EXPECT_EQ(airplanesOf(*first.waves[1]), (std::set<std::string>{"Fighter"}));
    const MissionWave& landing = *first.waves[first.waves.Count() - 1];
    std::set<std::string> landingUnits;
    for (int g = 0; g < landing.boatGroups.Count(); ++g)
        landingUnits.insert(landing.boatGroups[g]->boat->GetName());
    EXPECT_EQ(landingUnits, (std::set<std::string>{"Patrol Boat", "Landing Boat"}));
    EXPECT_NE(first.gunGuys, nullptr);
    EXPECT_NE(first.mortarGuys, nullptr);
    // An objective the player fails by holding fire: the airplanes fly on and away.
    ASSERT_EQ(first.objectives.Count(), 1);
    const MustKillObjective& objective = *first.objectives[0];
    EXPECT_NE(objective.airplane, nullptr);
    EXPECT_NE(objective.text.find("%d"), std::string::npos);
    EXPECT_LT(objective.available - objective.required, objective.available);
    ASSERT_EQ(first.timeTexts.Count(), 1);
    EXPECT_EQ(first.timeTexts[0]->wave, first.mustKillEverythingWave);
}

} // namespace
