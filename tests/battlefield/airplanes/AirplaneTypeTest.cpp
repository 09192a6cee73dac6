// Airplane and airplane-gun definitions on written models: the keys of each kind, the health split, gun
// groups, bomb bay and drop points, the path record, the data errors of missing nodes on a first and a
// cached start, and a cached start that builds equal records without loading a model.
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/airplanes/AirplaneGunType.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/paths/PathType.h"
#include "tests/support/battlefield/AirplaneFixtures.h"

#include <cmath>
#include <sstream>

namespace {

using unittest::AirplaneRecord;
using unittest::kDiveKeys;
using unittest::kHostileSections;

// Everything a record holds, as text, to compare two starts.
std::string Digest(const AirplaneType& t) {
    std::ostringstream out;
    out << t.GetName() << " kind " << t.kind << " good " << t.goodGuy << " bounds";
    for (int i = 0; i < 3; ++i)
        out << ' ' << t.boundsMin[i] << ' ' << t.boundsMax[i];
    out << " thrust";
    for (int n : t.thrustNodes)
        out << ' ' << n;
    for (int s = 0; s < kAirplaneSectionCount; ++s) {
        out << " | s" << s << ' ' << t.sections[s].present << ' ' << t.sections[s].collisionNode << " smoke "
            << t.smokeNodes[s] << " nodes";
        for (int n : t.sections[s].nodes)
            out << ' ' << n;
        out << " health " << t.startHealth[s];
    }
    for (int g = 0; g < t.gunGroups.Count(); ++g) {
        out << " | gun " << t.gunGroups.Get(g)->number << (t.gunGroups.Get(g)->gun ? " linked" : " none");
        for (int n : t.gunGroups.Get(g)->nodes)
            out << ' ' << n;
    }
    out << " | bay " << t.bayNode << " door " << t.doorOpenTime << " drops";
    for (int n : t.dropPoints)
        out << ' ' << n;
    out << " bomb " << t.bombNode << " bayGun " << (t.bombBayGun ? t.bombBayGun->GetName() : "none");
    return out.str();
}

class AirplaneTypeTest : public unittest::AirplaneTest {
protected:
    std::string Records() {
        return AirplaneRecord("Raider", "FIGHTER",
                              std::string(kHostileSections) + kDiveKeys +
                                  "timeTillAttack = 5, 10\r\nformationScale = 300\r\nspeedV = 700\r\n") +
               AirplaneRecord("Heavy", "BOMBER", "rangeOpenDoors = 8000\r\nrangeDropBombs = 2000, 6000\r\n") +
               AirplaneRecord("Stuka", "DIVE_BOMBER",
                              std::string(kDiveKeys) +
                                  "timeTillDive = 10, 10\r\ndiveBombBulletType = Test Bomb\r\n") +
               AirplaneRecord("Escort", "FIGHTER",
                              std::string(kDiveKeys) + "timeTillAttack = 5, 10\r\ngoodGuy = true\r\n",
                              "Models\\Own.zk3");
    }
};

TEST_F(AirplaneTypeTest, AHostileFighterHoldsItsSectionsGunsAndPath) {
    LoadAirplanes(Records());
    EXPECT_TRUE(folder.ErrorLines().empty()) << folder.ErrorLines()[0];
    AirplaneType* raider = Type("Raider");
    ASSERT_NE(raider, nullptr);
    Model* model = Loaded("Raider")->model;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(raider->kind, FIGHTER);
    EXPECT_FALSE(raider->goodGuy);
    // Whole-number bounds of every vertex.
    EXPECT_EQ(raider->boundsMax[0], 220.0f);
    EXPECT_EQ(raider->boundsMin[0], -220.0f);
    const int thrust = model->FindNode("thrust", -1, false);
    EXPECT_EQ(raider->thrustNodes, std::vector<int>{thrust});

    const int fuselage = model->FindNode("fuselage", -1, false);
    const int body = model->FindNode("body", -1, false);
    EXPECT_EQ(raider->sections[kSectionFuselage].nodes, (std::vector<int>{fuselage, body}));
    EXPECT_EQ(raider->sections[kSectionFuselage].collisionNode, fuselage + 1);
    const int wingR = model->FindNode("wingR", -1, false);
    EXPECT_EQ(raider->sections[kSectionRightWing].nodes,
              (std::vector<int>{wingR, model->FindNode("aileronR", -1, false)}));
    // The thrust disc under the nose is neither part of the section nor drawn as its part.
    const int nose = model->FindNode("nose", -1, false);
    EXPECT_EQ(raider->sections[kSectionNose].nodes,
              (std::vector<int>{nose, model->FindNode("propeller", -1, false)}));
    EXPECT_EQ(raider->smokeNodes[kSectionTail], model->FindNode("smoketail", -1, false));
    EXPECT_EQ(raider->smokeNodes[kSectionRightWing], model->FindNode("smokewingR", -1, false));

    const float split[5] = {35, 10, 10, 25, 20};
    for (int s = 0; s < kAirplaneSectionCount; ++s) {
        EXPECT_TRUE(raider->sections[s].present);
        EXPECT_NEAR(raider->startHealth[s], split[s], 1e-4f);
    }
    // Gun nodes of one number share a group and its gun record.
    ASSERT_EQ(raider->gunGroups.Count(), 2);
    EXPECT_EQ(raider->gunGroups.Get(0)->nodes.size(), 2u);
    ASSERT_NE(raider->gunGroups.Get(0)->gun, nullptr);
    EXPECT_EQ(raider->gunGroups.Get(0)->gun->GetName(), "Airplane Gun 1");
    EXPECT_NEAR(raider->gunGroups.Get(0)->gun->interval.min, 0.1f, 1e-6f);
    ASSERT_NE(raider->gunGroups.Get(1)->gun, nullptr);
    EXPECT_EQ(raider->gunGroups.Get(1)->gun->interval.min, 0.0f);
    EXPECT_NEAR(raider->gunGroups.Get(1)->gun->interval.max, 0.1f, 1e-6f);
    EXPECT_EQ(raider->gunGroups.Get(1)->gun->bullet->GetName(), "Test Round");

    EXPECT_EQ(raider->speed[0], 500.0f);
    EXPECT_EQ(raider->speed[2], 700.0f);
    EXPECT_EQ(raider->formationScale, 300.0f);
    EXPECT_EQ(raider->formationBreakDist, 5000.0f);
    EXPECT_EQ(raider->startDistance, 0.0f);
    EXPECT_EQ(raider->EntryDistance(), 40000.0f);
    EXPECT_NEAR(raider->diveYawRange, 30 * 0.017453292f, 1e-6f);
    ASSERT_NE(raider->path, nullptr);
    EXPECT_EQ(raider->path->GetName().rfind("Custum Path ", 0), 0u);
    EXPECT_EQ(raider->path->values.speed, 500.0f);
    EXPECT_EQ(raider->path->values.segmentTime, 2.0f);
    EXPECT_NEAR(raider->path->values.turnLimit, 20 * 0.017453292f, 1e-6f);
    EXPECT_EQ(raider->path->values.maxRange, 20000.0f);
    EXPECT_EQ(raider->path->values.enforceMaxRange, 1);
    raider->Unload();
    EXPECT_EQ(raider->model, nullptr);
}

TEST_F(AirplaneTypeTest, BombersDiveBombersAndGoodGuysReadTheirOwnNodes) {
    LoadAirplanes(Records());
    AirplaneType* heavy = Loaded("Heavy");
    ASSERT_NE(heavy, nullptr);
    const Model* model = heavy->model;
    // A bomber flies anywhere, whatever range the data gives.
    EXPECT_EQ(heavy->rangeMin, 0.0f);
    EXPECT_EQ(heavy->rangeMax, 1000000.0f);
    EXPECT_EQ(heavy->path->values.enforceMaxRange, 0);
    EXPECT_EQ(heavy->bayNode, model->FindNode("bay3", -1, false));
    EXPECT_EQ(heavy->dropPoints,
              (std::vector<int>{model->FindNode("drop1", -1, false), model->FindNode("drop2", -1, false)}));
    EXPECT_FLOAT_EQ(heavy->doorOpenTime, 1.5f);
    ASSERT_NE(heavy->bombBayGun, nullptr);
    EXPECT_EQ(heavy->bombBayGun->GetName(), "Airplane Gun 3");
    EXPECT_EQ(heavy->rangeDropBombs.max, 6000.0f);
    // Kinds that do not fly in formation hold no formation values.
    AirplaneType* stuka = Loaded("Stuka");
    EXPECT_EQ(stuka->bombNode, stuka->model->FindNode("bomb", -1, false));
    ASSERT_NE(stuka->diveBombBullet, nullptr);
    EXPECT_EQ(stuka->diveBombBullet->GetName(), "Test Bomb");
    EXPECT_EQ(stuka->timeTillDive.min, 10.0f);

    AirplaneType* escort = Loaded("Escort");
    EXPECT_TRUE(escort->goodGuy);
    EXPECT_TRUE(escort->sections[kSectionFuselage].present);
    EXPECT_TRUE(escort->sections[kSectionFuselage].nodes.empty());
    EXPECT_EQ(escort->sections[kSectionFuselage].collisionNode, escort->model->FindNode("*hull", -1, false));
    EXPECT_EQ(escort->startHealth[kSectionFuselage], 100.0f);
    for (int s = 1; s < kAirplaneSectionCount; ++s)
        EXPECT_FALSE(escort->sections[s].present);
}

TEST_F(AirplaneTypeTest, ASecondStartReadsEveryModelValueFromTheCacheWithoutLoadingAModel) {
    LoadAirplanes(Records());
    std::vector<std::string> first;
    for (const char* name : {"Raider", "Heavy", "Stuka", "Escort"})
        first.push_back(Digest(*Type(name)));
    ASSERT_TRUE(std::filesystem::exists("ExtraData.dat"));
    EXPECT_GT(LinesContaining("-Loading 'Models"), 0);

    LogLines().clear();
    LoadAirplanes(Records());
    EXPECT_EQ(LinesContaining("-Loading 'Models"), 0);
    EXPECT_TRUE(database->CacheValid());
    std::vector<std::string> second;
    for (const char* name : {"Raider", "Heavy", "Stuka", "Escort"})
        second.push_back(Digest(*Type(name)));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(folder.ErrorLines().empty());
}

struct NodeErrorCase {
    const char* label;
    std::string record;
    std::vector<std::string> errors;
};

TEST_F(AirplaneTypeTest, MissingNodesAreTheSameDataErrorOnTheFirstAndTheCachedStart) {
    modeltest::WriteDescription("Models/Bare.zk3", "time 0 1\nnode plane\nnode hull parent plane mesh 1\n"
                                                   "box 0 0 0 10 10 10 0xFFFFFFFF\n");
    const std::vector<NodeErrorCase> cases = {
        {"missing section",
         AirplaneRecord("A", "TRANSPORT", "nose = propellerX\r\n"),
         {"airplane section nose not found, see A : Airplanes.ini"}},
        {"section without a collision node",
         AirplaneRecord("A", "TRANSPORT", "nose = hull\r\n", "Models\\Bare.zk3"),
         {"failed to find collision node for nose, in model Models\\Bare.zk3, see file Airplanes.ini",
          "failed to load smoke node for nose, see file Airplanes.ini"}},
        {"good guy without a collision node",
         AirplaneRecord("A", "TRANSPORT", "goodGuy = true\r\n", "Models\\Bare.zk3"),
         {"failed to find collision node '*' for good guy airplane A, see Airplanes.ini"}},
        {"bomber without a bay",
         AirplaneRecord("A", "BOMBER", "rangeOpenDoors = 1\r\nrangeDropBombs = 1, 2\r\n", "Models\\Bare.zk3"),
         {"failed to find bomb bay node in model Models\\Bare.zk3"}},
        {"dive bomber without a bomb",
         AirplaneRecord("A", "DIVE_BOMBER",
                        std::string(kDiveKeys) + "timeTillDive = 1, 2\r\ndiveBombBulletType = Test Bomb\r\n",
                        "Models\\Bare.zk3"),
         {"could not find a bomb node for a DiveBomber, see Models\\Bare.zk3 : A : Airplanes.ini"}},
    };
    for (const NodeErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove("ExtraData.dat");
        for (int start = 0; start < 2; ++start) {
            OpenIniErrorLog();
            LoadAirplanes(c.record);
            EXPECT_EQ(database->CacheValid(), start == 1);
            std::vector<std::string> lines = folder.ErrorLines();
            EXPECT_EQ(lines, c.errors) << "start " << start;
        }
    }
    OpenIniErrorLog();
    CloseIniErrorLog();
}

TEST_F(AirplaneTypeTest, KeysAKindDoesNotReadAndBadKindsAreDataErrors) {
    LoadAirplanes(AirplaneRecord("A", "TRANSPORT", "timeTillAttack = 1, 2\r\n") +
                  AirplaneRecord("B", "Fighter", "") +
                  AirplaneRecord("C", "FIGHTER",
                                 std::string(kDiveKeys) + "timeTillAttack = 1, 2\r\ngoodGuy = true\r\n"
                                                          "fuselage = fuselage\r\n",
                                 "Models\\Own.zk3"));
    std::vector<std::string> lines = folder.ErrorLines();
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("invalid airplane type Fighter, see B : Airplanes.ini"));
    EXPECT_TRUE(has("airplane type invalid, see file Airplanes.ini"));
    EXPECT_TRUE(has("entry timeTillAttack=1, 2 is not used by Airplane, see Airplanes.ini"));
    // A good guy reads no section keys.
    EXPECT_TRUE(has("entry fuselage=fuselage is not used by Airplane, see Airplanes.ini"));
    OpenIniErrorLog();
    CloseIniErrorLog();
}

TEST_F(AirplaneTypeTest, AScoringGroupThePlayersDoNotHaveIsFatal) {
    players.groups = {{"Bombers"}};
    EXPECT_THROW(LoadAirplanes(AirplaneRecord("A", "TRANSPORT", "")), FatalErrorThrown);
    EXPECT_TRUE(LogContains("Airplane type A: couldn't find scoring groups Fighters"));
}

} // namespace

namespace {

// One damaged value of the cached stream: every count, node index and flag is held to what a model can
// give, and one outside it makes the record be computed anew from the model (the cache written again as it
// was), with no data error.
TEST_F(AirplaneTypeTest, ACachedValueNoModelGivesIsComputedAnew) {
    const std::string record = AirplaneRecord("A", "TRANSPORT", "fuselage = fuselage\r\n");
    LoadAirplanes(record);
    ASSERT_TRUE(folder.ErrorLines().empty());
    const std::string clean = Digest(*Type("A"));
    const int nodes = Loaded("A")->model->GetNodeCount();
    const int fuselage = Type("A")->sections[kSectionFuselage].nodes[0];
    Type("A")->Unload();
    const std::string cache = ReadText("ExtraData.dat");
    // The model's stamp, then the bounds, the node count, one thrust flag per node, the fuselage's node and
    // its collision node, the node count again, and the parent of the node after the fuselage's.
    const std::string stampName = std::string("Models\\Hostile.zk3") + '\0';
    const size_t stamp = cache.find(stampName);
    ASSERT_NE(stamp, std::string::npos);
    const size_t countAt = stamp + stampName.size() + 12 + 6 * 4;
    const size_t sectionAt = countAt + 4 + static_cast<size_t>(nodes) * 4;
    ASSERT_EQ(U32At(cache, countAt), static_cast<uint32_t>(nodes));
    ASSERT_EQ(U32At(cache, sectionAt), static_cast<uint32_t>(fuselage));
    ASSERT_LT(fuselage + 1, nodes) << "the fuselage has a node after it";
    struct Case {
        const char* what;
        size_t at;
        uint32_t flip;
    };
    const Case cases[] = {
        {"the node count's bit 24", countAt, 1u << 24},
        {"the node count's sign", countAt, 1u << 31},
        {"a thrust flag's bit 1", countAt + 4, 1u << 1},
        {"the last thrust flag's bit 8", sectionAt - 4, 1u << 8},
        {"the section node beyond the nodes", sectionAt, static_cast<uint32_t>(fuselage ^ (nodes + 5))},
        {"the collision node's sign", sectionAt + 4, 1u << 31},
        {"the collision node beyond the nodes", sectionAt + 4, 1u << 12},
        {"the second node count", sectionAt + 8, 1u << 0},
        {"a parent after its child", sectionAt + 12, 1u << 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = cache;
        const uint32_t value = U32At(cache, c.at) ^ c.flip;
        for (int i = 0; i < 4; ++i)
            damaged[c.at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
        ASSERT_TRUE(WriteText("ExtraData.dat", damaged));
        OpenIniErrorLog();
        LogLines().clear();
        LoadAirplanes(record);
        EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
        EXPECT_EQ(Digest(*Type("A")), clean);
        EXPECT_TRUE(LogContains("ExtraData.dat holds " + std::to_string(static_cast<int32_t>(value)) +
                                " at byte " + std::to_string(c.at)));
        EXPECT_EQ(ReadText("ExtraData.dat"), cache);
        Type("A")->Unload();
    }
    OpenIniErrorLog();
    CloseIniErrorLog();
}

} // namespace
