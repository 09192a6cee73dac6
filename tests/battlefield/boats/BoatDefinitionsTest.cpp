// The boat and boat-gun records over small ini and model fixtures: every derived value, the refused data
// with its error lines, and the model data through the derived-data cache.
#include "engine/math/MathUtil.h"
#include "tests/support/battlefield/BoatFixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/system/FileSystem.h"

using boattest::BoatRecord;
using boattest::GunRecord;

namespace {

std::string Guns() {
    return GunRecord(1, "ANTI_GROUND", "explodeEffect = Boom\r\nfireEffect = Boom\r\n") +
           GunRecord(2, "ANTI_AIRCRAFT", "", "0, 30");
}

const char* const kBoomEffect = "[Effect]\r\nname = Boom\r\n";

std::string PatrolRecord(const std::string& name, const std::string& extra = "") {
    return BoatRecord(name, "PATROL_BOAT", "Models/Patrol.zk3", "animSink = Models/Sink.zk3\r\n" + extra);
}

// Every value the record derived, as one text, to compare whole starts.
std::string Describe(const BoatType& type) {
    std::string out;
    auto add = [&](auto value) { out += std::to_string(value) + " "; };
    for (float v : type.boxMin)
        add(v);
    for (float v : type.boxMax)
        add(v);
    for (int node : type.fireNodes)
        add(node);
    add(type.hullNode);
    add(type.hullCollisionNode);
    add(type.sternCollisionNode);
    for (int a : type.sinkAnimations)
        add(a);
    for (int node : type.tankSlotNodes)
        add(node);
    add(type.tankExitNode);
    for (int node : type.launchNodes)
        add(node);
    for (int i = 0; i < type.gunMounts.Count(); ++i) {
        const BoatGunMount& mount = *type.gunMounts.Get(i);
        add(mount.gunNode);
        add(mount.barrelNode);
        add(mount.collisionNode);
        add(mount.allowedYaw.GetFrom());
        add(mount.allowedYaw.GetTo());
        for (int node : mount.muzzleNodes)
            add(node);
        out += mount.gunType ? mount.gunType->GetName() + " " : "none ";
    }
    return out;
}

} // namespace

class BoatDefinitionsTest : public BoatsTest {};

TEST_F(BoatDefinitionsTest, APatrolBoatDerivesItsModelDataAndKeys) {
    LoadBoats(std::string(kBoomEffect) + Guns() + PatrolRecord("Patrol"));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    BoatType* type = Type("Patrol");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, PATROL_BOAT);
    EXPECT_EQ(type->unitValue, 1.0f);
    EXPECT_EQ(type->scoringGroup, players.FindScoringGroup("Boats"));
    EXPECT_EQ(type->speedThresholdForGuns, 150.0f);
    EXPECT_NEAR(type->pathSegmentVariation, 30 * kPi / 180, 1e-6);
    EXPECT_NEAR(type->maxPitch, 5 * kPi / 180, 1e-6);

    // The box is the model's turned half a circle about Z, in whole units.
    Model model;
    ASSERT_TRUE(model.ReadFile("Models/Patrol.zk3"));
    float minX, maxX, minY, maxY, minZ, maxZ;
    model.GetBounds(minX, maxX, minY, maxY, minZ, maxZ);
    EXPECT_EQ(type->boxMin[0], std::trunc(-maxX));
    EXPECT_EQ(type->boxMax[0], std::trunc(-minX));
    EXPECT_EQ(type->boxMin[1], std::trunc(-maxY));
    EXPECT_EQ(type->boxMax[1], std::trunc(-minY));
    EXPECT_EQ(type->boxMin[2], std::trunc(minZ));
    EXPECT_EQ(type->boxMax[2], std::trunc(maxZ));

    // Nodes: boat 0, body 1, hull 2, gun1 3, barrel 4, muzzle 5, * 6, gun2 7, muzzleA 8, muzzleB 9, * 10,
    // *hull 11.
    EXPECT_EQ(type->fireNodes, (std::vector<int>{2, 3, 4, 7}));
    EXPECT_EQ(type->hullNode, 2);
    EXPECT_EQ(type->hullCollisionNode, 11);
    EXPECT_EQ(type->sternCollisionNode, -1);
    // One file serves both sides.
    EXPECT_EQ(type->sinkAnimationFiles, std::vector<std::string>{"Models/Sink.zk3"});
    EXPECT_EQ(type->sinkAnimations[kSinkHullLeft], 1);
    EXPECT_EQ(type->sinkAnimations[kSinkHullRight], 1);
    EXPECT_EQ(type->sinkAnimations[kSinkShore], -1);

    ASSERT_EQ(type->gunMounts.Count(), 2);
    const BoatGunMount& first = *type->gunMounts.Get(0);
    ASSERT_NE(first.gunType, nullptr);
    EXPECT_EQ(first.gunType->GetName(), "Boat Gun 1");
    EXPECT_EQ(first.gunNode, 3);
    EXPECT_EQ(first.barrelNode, 4);
    EXPECT_EQ(first.muzzleNodes, std::vector<int>{5});
    EXPECT_EQ(first.collisionNode, 6);
    EXPECT_TRUE(first.allowedYaw.Contains(0.0f));
    EXPECT_TRUE(first.allowedYaw.Contains(-kPi / 2 + 0.01f));
    EXPECT_FALSE(first.allowedYaw.Contains(kPi));
    EXPECT_TRUE(first.pitchArc.IsFullCircle());
    const BoatGunMount& second = *type->gunMounts.Get(1);
    ASSERT_NE(second.gunType, nullptr);
    EXPECT_EQ(second.gunType->GetName(), "Boat Gun 2");
    EXPECT_EQ(second.barrelNode, -1);
    EXPECT_EQ(second.muzzleNodes, (std::vector<int>{8, 9}));
    EXPECT_EQ(second.collisionNode, 10);
    EXPECT_TRUE(second.allowedYaw.IsFullCircle());

    // The path record: the boat's pace and ranges, the range kept for a patrol boat.
    ASSERT_NE(type->pathType, nullptr);
    EXPECT_EQ(type->pathType->values.speed, 300.0f);
    EXPECT_EQ(type->pathType->values.segmentTime, 4.0f);
    EXPECT_EQ(type->pathType->values.minRange, 2000.0f);
    EXPECT_EQ(type->pathType->values.maxRange, 30000.0f);
    EXPECT_EQ(type->pathType->values.enforceMaxRange, 1);
    EXPECT_EQ(type->pathType->GetName().rfind("Custum Path ", 0), 0u);
}

TEST_F(BoatDefinitionsTest, GunRatesBecomeSecondsAndRadians) {
    LoadBoats(std::string(kBoomEffect) + Guns());
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    auto* ground = Find<BoatGunType>("Boat Gun 1");
    auto* antiAir = Find<BoatGunType>("Boat Gun 2");
    ASSERT_TRUE(ground && antiAir);
    EXPECT_EQ(ground->kind, ANTI_GROUND);
    EXPECT_FLOAT_EQ(ground->rateOfFire.min, 0.5f);
    EXPECT_FLOAT_EQ(ground->rateOfFire.max, 1.0f);
    EXPECT_FLOAT_EQ(ground->turnRate, kPi / 2);
    EXPECT_NE(ground->explodeEffect, nullptr);
    EXPECT_EQ(ground->explodeEffect, ground->fireEffect);
    EXPECT_NE(ground->bulletType, nullptr);
    EXPECT_EQ(ground->range, 0.0f);
    // 0 rounds a minute stays an interval of 0.
    EXPECT_EQ(antiAir->kind, ANTI_AIRCRAFT);
    EXPECT_EQ(antiAir->rateOfFire.min, 0.0f);
    EXPECT_FLOAT_EQ(antiAir->rateOfFire.max, 2.0f);
    EXPECT_EQ(antiAir->range, 6000.0f);
    EXPECT_EQ(antiAir->explodeEffect, nullptr);
}

TEST_F(BoatDefinitionsTest, HealthFractionsReadAsFractionsOrPercentages) {
    const struct {
        const char* name;
        const char* lines;
        float start;
        float special;
    } cases[] = {
        {"Half", "startHealthPercent = 0.5\r\n", 0.5f, 0.0f},
        {"Fifty", "startHealthPercent = 50\r\n", 0.5f, 0.0f},
        {"One", "startHealthPercent = 1\r\n", 1.0f, 0.0f},
        {"Hundred", "startHealthPercent = 100\r\n", 1.0f, 0.0f},
        {"Default", "", 1.0f, 0.0f},
        {"Special", "specialDeathHealthPercent = 30\r\n", 1.0f, 0.3f},
    };
    std::string text = Guns() + kBoomEffect;
    for (const auto& c : cases)
        text += PatrolRecord(c.name, c.lines);
    LoadBoats(text);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoatType* type = Type(c.name);
        ASSERT_NE(type, nullptr);
        EXPECT_FLOAT_EQ(type->startHealthFraction, c.start);
        EXPECT_FLOAT_EQ(type->specialDeathHealthFraction, c.special);
    }
}

TEST_F(BoatDefinitionsTest, KindsSetTheirKeysPathsAndNodes) {
    LoadBoats(BoatRecord("Ship", "BATTLESHIP", "Models/TwoPart.zk3",
                         "animSinkBow = Models/Sink.zk3\r\nanimSinkSternL = Models/Sink.zk3\r\n"
                         "animSinkSternR = Models/Sink.zk3\r\nsailHome = true\r\n") +
              BoatRecord("Craft", "LCT", "Models/Lct.zk3",
                         "animSinkL = Models/Sink.zk3\r\nanimSinkR = Models/Sink.zk3\r\n"
                         "animSinkShore = Models/Sink.zk3\r\nspeedThresholdForGuns = 20\r\n") +
              BoatRecord("Flattop", "CARRIER", "Models/Carrier.zk3", "animSink = Models/Sink.zk3\r\n"));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    BoatType* ship = Type("Ship");
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->hullCollisionNode, 2);
    EXPECT_EQ(ship->sternCollisionNode, 3);
    // The bow file serves both bow sides; each stern side has its own, each a further animation.
    EXPECT_EQ(ship->sinkAnimations[kSinkHullLeft], 1);
    EXPECT_EQ(ship->sinkAnimations[kSinkHullRight], 1);
    EXPECT_EQ(ship->sinkAnimations[kSinkSternLeft], 2);
    EXPECT_EQ(ship->sinkAnimations[kSinkSternRight], 3);
    EXPECT_TRUE(ship->sailHome);
    EXPECT_EQ(ship->pathType->values.enforceMaxRange, 0);

    BoatType* craft = Type("Craft");
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(craft->speedThresholdForGuns, 20.0f);
    EXPECT_EQ(craft->sinkAnimations[kSinkShore], 3);
    // Nodes: lct 0, hull 1, ramp 2, tank exit 3, tank1..4 4..7, *hull 8.
    EXPECT_EQ(craft->tankExitNode, 3);
    EXPECT_EQ(craft->tankSlotNodes, (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(craft->pathType->values.enforceMaxRange, 1);

    BoatType* carrier = Type("Flattop");
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->launchNodes, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(carrier->deckLength, 900.0f);
    EXPECT_EQ(carrier->activeRange.min, 20000.0f);

    // Load takes the model with the sink animations in list order; Unload gives it back.
    craft->Load();
    ASSERT_NE(craft->model, nullptr);
    EXPECT_EQ(craft->model->GetAnimationCount(), 4);
    craft->Unload();
    EXPECT_EQ(craft->model, nullptr);
}

TEST_F(BoatDefinitionsTest, BadModelsAndValuesAreDataErrors) {
    const std::string hull = "node *hull parent root mesh 1\nbox 0 0 0 10 10 10 0xFFFFFFFF\n";
    const std::string drawn = "node hull parent root mesh 1\nbox 0 0 0 10 10 10 0xFF808080\n";
    auto model = [](const std::string& body) { return "material 1 diffuse 1 1 1\nnode root\n" + body; };
    auto gunNamed = [](const std::string& name, bool withStar) {
        std::string text = "node \"" + name + "\" parent root mesh 1\nbox 0 0 0 4 4 4 0xFF404040\n";
        if (withStar)
            text += "node \"*\" parent \"" + name + "\" mesh 1\nbox 0 0 0 4 4 4 0xFFFFFFFF\n";
        return text;
    };
    struct Case {
        const char* label;
        std::string kind;
        std::string description;
        std::string extra;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"nothing drawn", "PATROL_BOAT", model(hull), "",
         "there are not enough nodes where fires can start on a boat, see Bad : Boats.ini"},
        {"no gun id", "PATROL_BOAT", model(drawn + hull + gunNamed("gun", true)), "",
         "could not find a gun id number for a gun in model file Models/Bad.zk3"},
        {"no min angle", "PATROL_BOAT", model(drawn + hull + gunNamed("gun3", true)), "",
         "could not find min angle for a gun in model file Models/Bad.zk3"},
        {"no max angle", "PATROL_BOAT", model(drawn + hull + gunNamed("gun3 -10", true)), "",
         "could not find max angle for a gun in model file Models/Bad.zk3"},
        {"gun without *", "PATROL_BOAT", model(drawn + hull + gunNamed("gun1 -10 10", false)), "",
         "collision object not found for a gun Bad, see Boats.ini"},
        {"no stern", "PATROL_BOAT", model(drawn), "", "stern collision object not found Bad, see Boats.ini"},
        {"no tank exit", "LCT", model(drawn + hull + boattest::FourTankSlots("root")), "",
         "tank exit node not found Bad, see Boats.ini"},
        {"tank 0", "LCT",
         model(drawn + hull + "node \"tank exit\" parent root\n" + boattest::FourTankSlots("root") +
               "node tank0 parent root\n"),
         "", "invalid tank number Bad, see Boats.ini"},
        {"tank without number", "LCT",
         model(drawn + hull + "node \"tank exit\" parent root\n" + boattest::FourTankSlots("root") +
               "node tankx parent root\n"),
         "", "tank node not numbered Bad, see Boats.ini"},
        {"tank gap", "LCT",
         model(drawn + hull + "node \"tank exit\" parent root\n" + boattest::TankSlot(1, 0, "root") +
               boattest::TankSlot(2, 10, "root") + boattest::TankSlot(4, 20, "root") +
               boattest::TankSlot(5, 30, "root")),
         "", "tank slots must be numbered 1 to 4 without a gap Bad, see Boats.ini"},
        {"two tanks", "LCT",
         model(drawn + hull + "node \"tank exit\" parent root\n" + boattest::TankSlot(1, 0, "root") +
               boattest::TankSlot(2, 10, "root")),
         "", "tank slots must be numbered 1 to 4 without a gap Bad, see Boats.ini"},
        {"launch without number", "CARRIER", model(drawn + hull + "node launch parent root\n"), "",
         "launch node not numbered Bad, see Boats.ini"},
        {"launch gap", "CARRIER",
         model(drawn + hull + "node launch1 parent root\nnode launch3 parent root\n"), "",
         "launch nodes must be numbered from 1 without a gap Bad, see Boats.ini"},
        {"bad kind", "RAFT", model(drawn + hull), "", "invalid boat type Bad, see Boats.ini"},
        {"missing sink file", "PATROL_BOAT", model(drawn + hull), "",
         "failed to load an animation Bad, see Boats.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string& description = c.description;
        modeltest::WriteDescription("Models/Bad.zk3", description);
        std::filesystem::remove("ExtraData.dat");
        OpenIniErrorLog();
        const std::string sink =
            c.label == std::string("missing sink file") ? "Models/Gone.zk3" : "Models/Sink.zk3";
        std::string record =
            BoatRecord("Bad", c.kind, "Models/Bad.zk3", "animSink = " + sink + "\r\n" + c.extra);
        LoadBoats(GunRecord(1, "ANTI_GROUND") + GunRecord(3, "ANTI_GROUND") + record);
        const std::vector<std::string> lines = Errors();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.expected), lines.end())
            << ::testing::PrintToString(lines);
    }
}

TEST_F(BoatDefinitionsTest, AnUnknownTypeAsksForNoKindsKeysAndIsReportedByThem) {
    // A record of no kind's keys: none is asked for, and the kind keys name the file.
    LoadBoats(Guns() + std::string(kBoomEffect) +
              BoatRecord("Raft", "RAFT", "Models/Patrol.zk3", "animSink = Models/Sink.zk3\r\n"));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"invalid boat type Raft, see Boats.ini",
                                                  "invalid boat type, see file Boats.ini"}));
}

TEST_F(BoatDefinitionsTest, TheCacheServesASecondStartWithoutTheModel) {
    const std::string text = Guns() + std::string(kBoomEffect) + PatrolRecord("Patrol") +
                             BoatRecord("Craft", "LCT", "Models/Lct.zk3",
                                        "animSinkL = Models/Sink.zk3\r\nanimSinkR = Models/Sink.zk3\r\n");
    LoadBoats(text);
    const std::string patrol = Describe(*Type("Patrol"));
    const std::string craft = Describe(*Type("Craft"));
    ASSERT_TRUE(std::filesystem::exists("ExtraData.dat"));

    // The model files turn to zeros of the same size and time: a start that read them would fail.
    for (const char* file : {"Models/Patrol.zk3", "Models/Lct.zk3"}) {
        const auto time = std::filesystem::last_write_time(file);
        const auto size = std::filesystem::file_size(file);
        {
            std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
            out.write(std::string(size, '\0').data(), static_cast<std::streamsize>(size));
        }
        std::filesystem::last_write_time(file, time);
    }
    LoadBoats(text);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_EQ(Describe(*Type("Patrol")), patrol);
    EXPECT_EQ(Describe(*Type("Craft")), craft);
}

TEST_F(BoatDefinitionsTest, ADeletedOrCorruptCacheGivesTheSameData) {
    const std::string text = Guns() + std::string(kBoomEffect) + PatrolRecord("Patrol");
    LoadBoats(text);
    const std::string first = Describe(*Type("Patrol"));

    std::filesystem::remove("ExtraData.dat");
    LoadBoats(text);
    EXPECT_EQ(Describe(*Type("Patrol")), first);

    // The hull's index lies after the model's stamp, the six box values, the node count and its twelve
    // flags; a stored index beyond the model's nodes is computed again and written back.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile("ExtraData.dat", bytes));
    const std::string name = "Models/Patrol.zk3";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    const size_t hull = static_cast<size_t>(at - bytes.begin()) + name.size() + 1 + 12 + 24 + 4 + 12 * 4;
    ASSERT_EQ(bytes[hull], 2);
    bytes[hull] = 99;
    WriteText("ExtraData.dat", std::string(bytes.begin(), bytes.end()));
    LoadBoats(text);
    EXPECT_EQ(Describe(*Type("Patrol")), first);
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(platform::ReadWholeFile("ExtraData.dat", rewritten));
    ASSERT_GT(rewritten.size(), hull);
    EXPECT_EQ(rewritten[hull], 2);
}

TEST_F(BoatDefinitionsTest, AnEngineSoundMustBeAnEngine) {
    LoadBoats(Guns() + "[Sound Effect]\r\nname = Plain\r\nsound = Sounds/Loop.wav\r\n" +
              PatrolRecord("Patrol", "engineSound = Plain\r\n"));
    BoatType* type = LoadedType("Patrol");
    ASSERT_NE(type, nullptr);
    MakeBoats();
    EXPECT_THROW(boats->AddBoats(1, type), FatalErrorThrown);
}
