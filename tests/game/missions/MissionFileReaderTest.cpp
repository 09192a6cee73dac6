// The mission and special-mission files into Mission records: waves and their defaults, guns and ammunition,
// resupply, cargo and special attacks, carriers, objectives and their texts, wave dialogue and provinces;
// every error line, the fatal missing boat, and the data the reader refuses rather than keeps.
#include "game/missions/MissionFileReader.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "game/missions/Mission.h"
#include "tests/support/files/DataTestFolder.h"
#include "tests/support/files/Files.h"
#include "tests/support/game/MissionFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using missionfixtures::EventLog;
using missionfixtures::RecordingBattlefield;
using missionfixtures::RecordingPlayers;

constexpr const char* kMissionPath = "Missions/MissionsRecruit.ini";
constexpr const char* kSpecialPath = "Missions/SpecialMissionsRecruit.ini";

// The required keys of a "Mission" category.
std::string RequiredMissionKeys(const std::string& name) {
    return "[Mission]\r\nname = " + name +
           "\r\nplayerHealth = 100\r\nresupplyHealth = [20, 40]\r\n"
           "resupplyAmmo = [10, 30]\r\n";
}

std::string Wave(const std::string& keys = "") {
    return "[Mission Wave]\r\n" + keys;
}

class MissionFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override { LoadUnits(missionfixtures::kFixtureUnits); }
    void LoadUnits(const std::string& units) {
        database = std::make_unique<TypeDatabase>();
        missionfixtures::RegisterFixtureKinds(*database);
        WriteText("Units.ini", units);
        database->LoadAll();
        ASSERT_TRUE(folder.ErrorLines().empty());
    }
    // Reads the two texts as the recruit files; the readers are gone (their unread entries reported) when
    // it returns. The error lines it caused are in errors.
    void Read(const std::string& missionText, const std::string& specialText = "", int dialogueLines = 12) {
        size_t before = folder.ErrorLines().size();
        missions.Clear();
        {
            IniFile missionFile(kMissionPath, missionText);
            IniFile specialFile(kSpecialPath, specialText);
            MissionFileReader reader(database.get(), battlefield, players, dialogueLines);
            reader.Read(missionFile, specialFile, missions);
        }
        std::vector<std::string> all = folder.ErrorLines();
        errors.assign(all.begin() + static_cast<long>(before), all.end());
    }
    TypeInfo* Find(const char* name, const char* category) { return database->Find(name, category, false); }

    DataTestFolder folder;
    std::unique_ptr<TypeDatabase> database;
    EventLog log;
    RecordingBattlefield battlefield{log};
    RecordingPlayers players{log};
    PtrArray<Mission> missions{true};
    std::vector<std::string> errors;
};

TEST_F(MissionFileReaderTest, EachMissionTakesTheWavesRightAfterItAndOnlyItsLastWaveMustKillAll) {
    Read(RequiredMissionKeys("First") + Wave() + Wave("time = 30\r\n") + Wave("unitsToKill = 12.5\r\n") +
         RequiredMissionKeys("Second") + Wave() + Wave() + Wave("mustKillAllUnits = false\r\n"));
    EXPECT_TRUE(errors.empty()) << errors[0];
    ASSERT_EQ(missions.Count(), 2);
    EXPECT_EQ(missions[0]->name, "First");
    EXPECT_EQ(missions[1]->name, "Second");
    std::vector<bool> first, second;
    for (int w = 0; w < 3; ++w) {
        first.push_back(missions[0]->waves[w]->mustKillAllUnits);
        second.push_back(missions[1]->waves[w]->mustKillAllUnits);
    }
    EXPECT_EQ(first, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(second, (std::vector<bool>{false, false, false}));
    const MissionWave& timed = *missions[0]->waves[1];
    EXPECT_EQ(timed.time, 30.0f);
    EXPECT_EQ(timed.unitsToKill, 0.0f);
    EXPECT_EQ(timed.dialogueLine, -1);
    EXPECT_FALSE(timed.hasQuota);
    EXPECT_EQ(missions[0]->waves[2]->unitsToKill, 12.5f);
    EXPECT_EQ(missions[0]->provinceTaken, -1);
    EXPECT_EQ(missions[0]->mustKillEverythingWave, -10);
}

TEST_F(MissionFileReaderTest, GunsAddTheirRoundsToTheirAmmunitionKindInEntryOrder) {
    Read(RequiredMissionKeys("Guns") +
         "gunType = 500, Machine Gun\r\ngunType = 200, Other Gun\r\ngunType = 40, Big Gun\r\n"
         "gunType = 99, Laser\r\ngunType = 7, Patrol Boat\r\n" +
         Wave());
    const Mission& mission = *missions[0];
    std::vector<std::string> guns;
    for (TypeInfo* gun : mission.guns)
        guns.push_back(gun->GetName());
    EXPECT_EQ(guns, (std::vector<std::string>{"Machine Gun", "Other Gun", "Big Gun"}));
    EXPECT_EQ(mission.ammo[0], 700);
    EXPECT_EQ(mission.ammo[5], 40);
    int total = 0;
    for (int rounds : mission.ammo)
        total += rounds;
    EXPECT_EQ(total, 740);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "failed to load gun Laser, see file Missions/MissionsRecruit.ini",
                          "Patrol Boat was linked as type Gun, but is type Boat",
                          "failed to load gun Patrol Boat, see file Missions/MissionsRecruit.ini",
                      }));
}

TEST_F(MissionFileReaderTest, ResupplyPercentagesBecomeFractionsAndItsFrequencyIsReadOnlyWithItsCount) {
    Read(RequiredMissionKeys("Limited") + "resupplyMaxUnits = 3\r\nresupplyFreq = [20, 45]\r\n" + Wave() +
         RequiredMissionKeys("None") + "resupplyFreq = [5, 6]\r\n" + Wave());
    const Mission& limited = *missions[0];
    EXPECT_FLOAT_EQ(limited.resupplyHealth.min, 0.2f);
    EXPECT_FLOAT_EQ(limited.resupplyHealth.max, 0.4f);
    EXPECT_FLOAT_EQ(limited.resupplyAmmo.min, 0.1f);
    EXPECT_FLOAT_EQ(limited.resupplyAmmo.max, 0.3f);
    EXPECT_EQ(limited.resupplyMaxUnits, 3);
    EXPECT_EQ(limited.resupplyFreq.min, 20.0f);
    EXPECT_EQ(limited.resupplyFreq.max, 45.0f);
    EXPECT_EQ(missions[1]->resupplyMaxUnits, 0);
    EXPECT_EQ(missions[1]->resupplyFreq.max, 0.0f);
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "entry resupplyFreq=[5, 6] is not used by Mission, see Missions/MissionsRecruit.ini"}));
    // The resupply units are found by name.
    EXPECT_EQ(limited.cargoShip, Find("Cargo Ship", "Boat"));
    EXPECT_EQ(limited.transport, Find("Junkers", "Airplane"));
}

TEST_F(MissionFileReaderTest, MissingResupplyUnitsAreReportedForEveryMission) {
    LoadUnits("[Gun]\r\nname = Machine Gun\r\nammoType = 0\r\n");
    Read(RequiredMissionKeys("One") + Wave() + RequiredMissionKeys("Two") + Wave());
    const std::string cargo = "'Cargo Ship' boat not found, you must have a CARGO_BOAT named 'Cargo Ship'";
    const std::string junkers =
        "'Junkers' airplane not found, you must have a TRANSPORT airplane named 'Junkers'";
    EXPECT_EQ(errors, (std::vector<std::string>{cargo, junkers, cargo, junkers}));
    EXPECT_EQ(missions[0]->cargoShip, nullptr);
    EXPECT_EQ(missions[0]->transport, nullptr);
}

TEST_F(MissionFileReaderTest, LandingCargoMustBeOfItsKind) {
    struct Case {
        std::string keys;
        std::vector<std::string> errors;
        bool gunGuys, mortarGuys, tanks;
    };
    const std::vector<Case> cases = {
        {"gunGuys = Rifleman\r\nmortarGuys = Mortar Man\r\ntanks = Medium Tank\r\n", {}, true, true, true},
        {"gunGuys = Mortar Man\r\n", {"invalid gunGuys, see mission Cargo"}, false, false, false},
        {"mortarGuys = Rifleman\r\n", {"invalid mortarGuys, see mission Cargo"}, false, false, false},
        {"gunGuys = Nobody\r\n", {"invalid gunGuys, see mission Cargo"}, false, false, false},
        {"tanks = Rifleman\r\n",
         {"Rifleman was linked as type Tank, but is type Infantry", "invalid tanks, see mission Cargo"},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        Read(RequiredMissionKeys("Cargo") + c.keys + Wave());
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(missions[0]->gunGuys != nullptr, c.gunGuys);
        EXPECT_EQ(missions[0]->mortarGuys != nullptr, c.mortarGuys);
        EXPECT_EQ(missions[0]->tanks != nullptr, c.tanks);
    }
}

TEST_F(MissionFileReaderTest, SpecialAttacksReadTheirKeysOnlyAfterTheirAirplane) {
    Read(RequiredMissionKeys("Attacks") +
         "airStrikeAirplane = Allied Fighter\r\nairStrikeNumPlanes = 3\r\nairStrikeReloadTime = 60\r\n"
         "airStrikeTime = 20\r\n"
         "torpedoRunAirplane = Ghost\r\ntorpedoRunNumPlanes = 2\r\ntorpedoRunReloadTime = 90\r\n"
         "bombingRunNumPlanes = 4\r\n" +
         Wave());
    const Mission& mission = *missions[0];
    EXPECT_EQ(mission.specialAttacks[0].airplane, Find("Allied Fighter", "Airplane"));
    EXPECT_EQ(mission.specialAttacks[0].planes, 3);
    EXPECT_EQ(mission.specialAttacks[0].reloadTime, 60.0f);
    EXPECT_EQ(mission.specialAttacks[0].attackTime, 20.0f);
    // The missing airplane is reported; its keys are still read.
    EXPECT_EQ(mission.specialAttacks[1].airplane, nullptr);
    EXPECT_EQ(mission.specialAttacks[1].planes, 2);
    EXPECT_EQ(mission.specialAttacks[2].airplane, nullptr);
    EXPECT_EQ(mission.specialAttacks[2].planes, 0);
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "invalid torpedo run airplane 'Ghost' type, see mission Attacks",
                  "entry bombingRunNumPlanes=4 is not used by Mission, see Missions/MissionsRecruit.ini",
              }));
}

TEST_F(MissionFileReaderTest, WaveGroupsQuotasAndCarrierPayloads) {
    Read(RequiredMissionKeys("Fleet") +
         Wave("boatType = 2, 0, Patrol Boat\r\nboatType = 1, 1, Carrier\r\ncarrierWaves = 3, 4, Fighter\r\n"
              "airplaneType = 5, 2, Bomber\r\nairplaneType = 1, 0, Ghost\r\n") +
         Wave("boatType = 1, 0, Carrier\r\n") +
         Wave("carrierWaves = 1, 1, Fighter\r\nboatType = 1, 0, Carrier\r\n"
              "boatType = 1, 0, Patrol Boat\r\ncarrierWaves = 2, 2, Bomber\r\n"));
    const Mission& mission = *missions[0];
    const MissionWave& first = *mission.waves[0];
    ASSERT_EQ(first.boatGroups.Count(), 2);
    EXPECT_EQ(first.boatGroups[0]->count, 2);
    EXPECT_EQ(first.boatGroups[0]->carrierAirplane, nullptr);
    const WaveBoatGroup& carrier = *first.boatGroups[1];
    EXPECT_EQ(carrier.quota, 1);
    EXPECT_EQ(carrier.carrierWaves, 3);
    EXPECT_EQ(carrier.planesPerCarrierWave, 4);
    EXPECT_EQ(carrier.carrierAirplane, Find("Fighter", "Airplane"));
    ASSERT_EQ(first.airplaneGroups.Count(), 1);
    EXPECT_EQ(first.airplaneGroups[0]->airplane, Find("Bomber", "Airplane"));
    EXPECT_EQ(first.airplaneGroups[0]->quota, 2);
    EXPECT_TRUE(first.hasQuota);
    EXPECT_FALSE(mission.waves[1]->hasQuota);
    // The carrier takes the first payload entry not yet read, wherever it stands in the wave.
    EXPECT_EQ(mission.waves[2]->boatGroups[0]->carrierWaves, 1);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "failed to load airplane Ghost, see file Missions/MissionsRecruit.ini",
                          "entry \"carrierWaves\" not found, see Mission Wave : Missions/MissionsRecruit.ini",
                          "entry carrierWaves=2, 2, Bomber is not used by Mission Wave, see "
                          "Missions/MissionsRecruit.ini",
                      }));
}

TEST_F(MissionFileReaderTest, ACarrierWaveMustFitOnTheCarriersLaunchNodes) {
    // The fixture's carrier has six launch nodes.
    for (const int planes : {1, 6, 7}) {
        SCOPED_TRACE(planes);
        Read(RequiredMissionKeys("Deck") + Wave("boatType = 1, 0, Carrier\r\ncarrierWaves = 2, " +
                                                std::to_string(planes) + ", Fighter\r\n"));
        ASSERT_EQ(missions.Count(), 1);
        EXPECT_EQ(missions[0]->waves[0]->boatGroups[0]->planesPerCarrierWave, planes);
        const std::vector<std::string> expected =
            planes <= 6 ? std::vector<std::string>{}
                        : std::vector<std::string>{"carrierWaves gives Carrier 7 planes a wave, but it has 6 "
                                                   "launch nodes, see file Missions/MissionsRecruit.ini"};
        EXPECT_EQ(errors, expected);
    }
}

TEST_F(MissionFileReaderTest, AWaveOfMoreBoatsOrAirplanesThanAWaveMayHoldIsADataError) {
    const std::string boats =
        "wave 1 of mission Horde sends more than the 64 boats a wave may hold, see file "
        "Missions/MissionsRecruit.ini";
    const std::string airplanes =
        "wave 1 of mission Horde sends more than the 256 airplanes a wave may hold, "
        "see file Missions/MissionsRecruit.ini";
    const struct {
        const char* label;
        std::string wave;
        std::vector<std::string> errors;
    } cases[] = {
        {"boats at the limit", "boatType = 60, 0, Patrol Boat\r\nboatType = 4, 0, Landing Boat\r\n", {}},
        {"one boat more", "boatType = 60, 0, Patrol Boat\r\nboatType = 5, 0, Landing Boat\r\n", {boats}},
        {"airplanes at the limit", "airplaneType = 200, 0, Fighter\r\nairplaneType = 56, 0, Bomber\r\n", {}},
        {"one airplane more",
         "airplaneType = 200, 0, Fighter\r\nairplaneType = 57, 0, Bomber\r\n",
         {airplanes}},
        {"the file's example", "airplaneType = 100000, 0, Bomber\r\n", {airplanes}},
        {"the largest count a file holds", "boatType = 2147483647, 0, Patrol Boat\r\n", {boats}},
        {"two counts whose sum would wrap",
         "airplaneType = 2147483647, 0, Fighter\r\nairplaneType = 2147483647, 0, Bomber\r\n",
         {airplanes}},
        {"a negative count takes nothing away",
         "boatType = -10, 0, Patrol Boat\r\nboatType = 70, 0, Landing Boat\r\n",
         {boats}},
        {"carriers' airplanes count",
         "boatType = 40, 0, Carrier\r\ncarrierWaves = 2, 6, Fighter\r\n"
         "airplaneType = 16, 0, Bomber\r\n",
         {}},
        {"one carrier airplane more",
         "boatType = 40, 0, Carrier\r\ncarrierWaves = 2, 6, Fighter\r\n"
         "airplaneType = 17, 0, Bomber\r\n",
         {airplanes}},
        {"both at once",
         "boatType = 65, 0, Patrol Boat\r\nairplaneType = 257, 0, Fighter\r\n",
         {boats, airplanes}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The limit is per wave: a second wave of the same size is as good as the first.
        Read(RequiredMissionKeys("Horde") + Wave(c.wave) + Wave("boatType = 64, 0, Patrol Boat\r\n"));
        EXPECT_EQ(errors, c.errors);
        ASSERT_EQ(missions.Count(), 1);
        EXPECT_EQ(missions[0]->waves.Count(), 2);
    }
}

TEST_F(MissionFileReaderTest, AWaveBoatThatDoesNotExistIsFatal) {
    try {
        Read(RequiredMissionKeys("Ghosts") + Wave("boatType = 1, 0, Ghost Ship\r\n"));
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& fatal) {
        EXPECT_STREQ(fatal.what(), "failed to load boat Ghost Ship, see file Missions/MissionsRecruit.ini");
    }
}

TEST_F(MissionFileReaderTest, SpecialCategoriesGoByMissionNumberWithObjectivesTextsAndProvince) {
    Read(RequiredMissionKeys("Alpha") + Wave() + RequiredMissionKeys("Bravo") +
             Wave("boatType = 2, 0, Patrol Boat\r\n") +
             Wave("boatType = 2, 0, Patrol Boat\r\nairplaneType = 4, 0, Fighter\r\n") + Wave(),
         "[Mission 2]\r\nmustKillUnit = 3, Patrol Boat\r\nmustKillUnit = 2, Fighter\r\n"
         "mustKillText = 2, Sink %d patrol boats\r\nmustKillText = 1, Down the fighters\r\n"
         "mustKillEverythingWave = 3\r\nobjectiveTimeText = 3, Hold for %d:%02d\r\n"
         "objectiveTimeText = 1, Stand by\r\nProvinceTaken = 1\r\n"
         "[Mission 7]\r\nmustKillUnit = 1, Nothing at all\r\n");
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(missions[0]->objectives.Count(), 0);
    const Mission& bravo = *missions[1];
    ASSERT_EQ(bravo.objectives.Count(), 2);
    const MustKillObjective& boats = *bravo.objectives[0];
    EXPECT_EQ(boats.boat, Find("Patrol Boat", "Boat"));
    EXPECT_EQ(boats.airplane, nullptr);
    EXPECT_EQ(boats.available, 4);
    EXPECT_EQ(boats.required, 3);
    // The n-th text belongs to the n-th unit; its wave is stored 0-based.
    EXPECT_EQ(boats.textWave, 1);
    EXPECT_EQ(boats.text, "Sink %d patrol boats");
    const MustKillObjective& fighters = *bravo.objectives[1];
    EXPECT_EQ(fighters.airplane, Find("Fighter", "Airplane"));
    EXPECT_EQ(fighters.available, 4);
    EXPECT_EQ(fighters.textWave, 0);
    EXPECT_EQ(fighters.text, "Down the fighters");
    EXPECT_EQ(bravo.mustKillEverythingWave, 2);
    ASSERT_EQ(bravo.timeTexts.Count(), 2);
    EXPECT_EQ(bravo.timeTexts[0]->wave, 2);
    EXPECT_EQ(bravo.timeTexts[0]->text, "Hold for %d:%02d");
    EXPECT_EQ(bravo.provinceTaken, 0);
}

TEST_F(MissionFileReaderTest, ObjectiveErrorsNameTheUnitAndTheCategory) {
    Read(RequiredMissionKeys("Alpha") + Wave("boatType = 2, 0, Patrol Boat\r\n") +
             Wave("boatType = 2, 0, Patrol Boat\r\n"),
         "[Mission 1]\r\nmustKillUnit = 5, Patrol Boat\r\nmustKillUnit = 1, Rifleman\r\nmustKillText = 1, "
         "Text\r\n");
    EXPECT_EQ(
        errors,
        (std::vector<std::string>{
            "there are not enough Patrol Boat's in Mission 1 to kill 5 of them, see SpecialMissions.ini",
            "failed to find a 'mustKillUnit', must be a Boat or Airplane, see Rifleman : Mission 1 : "
            "SpecialMissions.ini",
        }));
    // The first unit took the only text.
    EXPECT_EQ(missions[0]->objectives[0]->text, "Text");
    EXPECT_EQ(missions[0]->objectives[1]->text, "");
}

TEST_F(MissionFileReaderTest, WaveDialogueEntries) {
    struct Case {
        std::string entries;
        int wave; // 0-based wave that gets a line, -1 none
        int line; // its 0-based line
        float delay;
        std::vector<std::string> errors;
    };
    const std::string badForm = "dialogue should look like 'wave,line,delay', see SpecialMissions.ini";
    const std::vector<Case> cases = {
        {"Dialogue = 2,3,1.5\r\n", 1, 2, 1.5f, {}},
        {"Dialogue = 9,1,0\r\n", -1, -1, 0, {}},
        {"Dialogue = 0,1,0\r\n", -1, -1, 0, {}},
        {"Dialogue = 2;3;1.5\r\n", -1, -1, 0, {badForm}},
        {"Dialogue = 2,3\r\n", -1, -1, 0, {badForm}},
        {"Dialogue = 2,1,0\r\nDialogue = 2,12,4\r\n", 1, 11, 4.0f, {}},
        {"Dialogue = 2,13,0\r\n",
         -1,
         -1,
         0,
         {"Dialogue = 2,13,0 names line 13, but CommanderSpecialMission has 12 lines, see Mission 1 : "
          "Missions/SpecialMissionsRecruit.ini"}},
        {"Dialogue = 1,0,0\r\n",
         -1,
         -1,
         0,
         {"Dialogue = 1,0,0 names line 0, but CommanderSpecialMission has 12 lines, see Mission 1 : "
          "Missions/SpecialMissionsRecruit.ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        Read(RequiredMissionKeys("Talk") + Wave() + Wave() + Wave(), "[Mission 1]\r\n" + c.entries);
        EXPECT_EQ(errors, c.errors);
        for (int w = 0; w < 3; ++w) {
            const MissionWave& wave = *missions[0]->waves[w];
            EXPECT_EQ(wave.dialogueLine, w == c.wave ? c.line : -1) << "wave " << w;
            EXPECT_EQ(wave.dialogueDelay, w == c.wave ? c.delay : 0.0f) << "wave " << w;
        }
    }
}

TEST_F(MissionFileReaderTest, ProvincesPastTheTwelveAreDataErrorsAndOtherNumbersAreTakenAsGiven) {
    struct Case {
        std::string entry;
        int province;
        int mustKillEverythingWave;
        std::string error;
    };
    const std::string where = ", see Mission 1 : Missions/SpecialMissionsRecruit.ini";
    const std::vector<Case> cases = {
        {"ProvinceTaken = 12", 11, -10, ""},
        // 0 wins no province.
        {"ProvinceTaken = 0", -1, -10, ""},
        {"ProvinceTaken = -3", -1, -10, ""},
        // Past the twelve provinces of the war map.
        {"ProvinceTaken = 13", -1, -10, "ProvinceTaken = 13 is not a province (1 to 12)" + where},
        {"mustKillEverythingWave = 1", -1, 0, ""},
        // Numbers of no wave of the mission: no wave is ever the one.
        {"mustKillEverythingWave = 0", -1, -10, ""},
        {"mustKillEverythingWave = 4", -1, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Read(RequiredMissionKeys("Range") + Wave() + Wave() + Wave(), "[Mission 1]\r\n" + c.entry + "\r\n");
        EXPECT_EQ(errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        EXPECT_EQ(missions[0]->provinceTaken, c.province);
        EXPECT_EQ(missions[0]->mustKillEverythingWave, c.mustKillEverythingWave);
    }
}

TEST_F(MissionFileReaderTest, OnlyTheUnreadEntriesOfTheCategoriesReadAreReported) {
    // No mission at all: an empty campaign.
    Read("// nothing here\r\n");
    EXPECT_EQ(missions.Count(), 0);
    EXPECT_EQ(errors, std::vector<std::string>{});

    // A second special category of one number, a special category of no mission, and waves that follow
    // no mission are never read, and never reported; a misspelt key of a category read is.
    Read(Wave("time = 5\r\n") + RequiredMissionKeys("Only") + Wave("time = 9\r\ntiem = 4\r\n") +
             "[Mision Wave]\r\ntime = 3\r\n",
         "[Mission 1]\r\nProvinceTaken = 2\r\n[mission 1]\r\nProvinceTaken = 3\r\n"
         "[Mission 7]\r\nProvinceTaken = 4\r\n");
    ASSERT_EQ(missions.Count(), 1);
    ASSERT_EQ(missions[0]->waves.Count(), 1);
    EXPECT_EQ(missions[0]->waves[0]->time, 9.0f);
    EXPECT_EQ(missions[0]->provinceTaken, 1);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "entry tiem=4 is not used by Mission Wave, see Missions/MissionsRecruit.ini"}));
}

TEST_F(MissionFileReaderTest, OverlongNamesAndTextsAreCutAndReported) {
    std::string name(300, 'n');
    std::string text(200, 't');
    Read(RequiredMissionKeys(name) + Wave("boatType = 1, 0, Patrol Boat\r\n"),
         "[Mission 1]\r\nmustKillUnit = 1, Patrol Boat\r\nmustKillText = 1, " + text +
             "\r\nobjectiveTimeText = 1, " + text + "\r\n");
    const Mission& mission = *missions[0];
    EXPECT_EQ(mission.name, std::string(255, 'n'));
    EXPECT_EQ(mission.objectives[0]->text, std::string(127, 't'));
    EXPECT_EQ(mission.timeTexts[0]->text, std::string(127, 't'));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "mission name '" + name +
                             "' is longer than 255 characters and is cut, see Mission : " + kMissionPath);
    EXPECT_EQ(errors[1], "mustKillText '" + text +
                             "' is longer than 127 characters and is cut, see Mission 1 : " + kSpecialPath);
}

TEST_F(MissionFileReaderTest, TheSixFilesMustExist) {
    PtrArray<Mission> list;
    MissionFileReader reader(database.get(), battlefield, players, 0);
    try {
        reader.Read(kMissionPath, kSpecialPath, list);
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& fatal) {
        EXPECT_STREQ(fatal.what(), "Can't open ini file 'Missions/MissionsRecruit.ini'");
    }
}

} // namespace
