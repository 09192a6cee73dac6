// Tank definitions over small ini and zk3 fixtures: every key and its default, the model-derived values and
// their cache, the charred texture's name, the zone-node errors, and the model and textures held while
// loaded.
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/paths/PathType.h"
#include "engine/math/MathUtil.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Texture.h"
#include "tests/support/battlefield/TankFixtures.h"

#include <cmath>
#include <filesystem>

namespace {

using tanktest::ModelOptions;
using tanktest::TankRecord;

class TankTypeTest : public tanktest::TankTest {
protected:
    int ModelReads() const { return LinesContaining("-Loading 'Models\\Tank.zk3'"); }
};

TEST_F(TankTypeTest, ReadsEveryKeyWithTheModelsNodesBoxAndTextures) {
    LoadTanks(
        TankRecord("Heavy", "Models\\Tank.zk3",
                   "unitValue = 3\r\ntimeBetweenLaunches = 9\r\nturretExplodeEffect = Boom\r\n"
                   "baseExplodeEffect = Boom\r\ntotallyExplodeEffect = Big Boom\r\nengineSound = Drone\r\n"
                   "idleSound = Idle\r\nengineDying = Boom\r\nfireEffect = Flash\r\n"),
        "[Sound Effect]\r\nname = Drone\r\nengine = true\r\nsound = Sounds\\Loop.wav\r\n"
        "[Sound Effect]\r\nname = Idle\r\nengine = true\r\nsound = Sounds\\Loop.wav\r\n"
        "[Effect]\r\nname = Boom\r\n[Effect]\r\nname = Big Boom\r\n[Effect]\r\nname = Flash\r\n");
    EXPECT_TRUE(folder.ErrorLines().empty()) << folder.ErrorLines().front();
    TankType* tank = FindTank("Heavy");
    ASSERT_NE(tank, nullptr);
    EXPECT_FLOAT_EQ(tank->unitValue, 3.0f);
    EXPECT_EQ(tank->scoringGroup, reinterpret_cast<ScoringGroup*>(&players.groups[0]));
    EXPECT_EQ(tank->modelFile, "Models\\Tank.zk3");
    // The model and textures are given back once the values are known.
    EXPECT_EQ(tank->model, nullptr);
    EXPECT_EQ(tank->normalTexture, nullptr);
    EXPECT_EQ(tank->normalTextureName, "Models\\Tank_512.tga");
    EXPECT_EQ(tank->charredTextureName, "Models\\Tank_Charred_512.tga");
    // Nodes: tank 0, base 1, *base 2, tracks 3, turret 4, *turret 5, barrel 6, *barrel 7, muzzles 8 and 9.
    const int nodes[3][2] = {{1, 2}, {4, 5}, {6, 7}};
    for (int zone = 0; zone < kTankZoneCount; ++zone) {
        EXPECT_EQ(tank->zones[zone].node, nodes[zone][0]) << zone;
        EXPECT_EQ(tank->zones[zone].collisionNode, nodes[zone][1]) << zone;
        EXPECT_FLOAT_EQ(tank->zones[zone].health, 100.0f);
    }
    EXPECT_EQ(tank->muzzleNodes[0], 8);
    EXPECT_EQ(tank->muzzleNodes[1], 9);
    // The tracks reach 35 to the sides and 52 back, the barrel 20 + 60 ahead, the turret's top 60 up.
    EXPECT_EQ(tank->boundsMin.x, -35.0f);
    EXPECT_EQ(tank->boundsMax.x, 35.0f);
    EXPECT_EQ(tank->boundsMin.y, -52.0f);
    EXPECT_EQ(tank->boundsMax.y, 80.0f);
    EXPECT_EQ(tank->boundsMin.z, 0.0f);
    EXPECT_EQ(tank->boundsMax.z, 60.0f);
    EXPECT_FLOAT_EQ(tank->lifeTime, 10.0f);
    EXPECT_FLOAT_EQ(tank->fadeTime, 4.0f);
    EXPECT_FLOAT_EQ(tank->timeBetweenLaunches, 9.0f);
    EXPECT_FLOAT_EQ(tank->speed, 100.0f);
    EXPECT_FLOAT_EQ(tank->range.min, 500.0f);
    EXPECT_FLOAT_EQ(tank->range.max, 4000.0f);
    EXPECT_FLOAT_EQ(tank->pathSegmentVariation, 30.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(tank->timeTillPause.min, 4.0f);
    EXPECT_FLOAT_EQ(tank->pauseTime.max, 3.0f);
    EXPECT_FLOAT_EQ(tank->reloadTime, 2.0f);
    EXPECT_FLOAT_EQ(tank->velocity, 1500.0f);
    // A full turn in 2 seconds.
    EXPECT_FLOAT_EQ(tank->turnRate, kPi);
    EXPECT_TRUE(tank->turretArc.IsFullCircle());
    EXPECT_TRUE(tank->barrelArc.IsFullCircle());
    EXPECT_EQ(tank->turretExplodeEffect, Find<EffectType>("Boom"));
    EXPECT_EQ(tank->baseExplodeEffect, Find<EffectType>("Boom"));
    EXPECT_EQ(tank->totallyExplodeEffect, Find<EffectType>("Big Boom"));
    EXPECT_EQ(tank->engineSound, Find<SoundEffectType>("Drone"));
    EXPECT_EQ(tank->idleSound, Find<SoundEffectType>("Idle"));
    EXPECT_EQ(tank->engineDying, Find<EffectType>("Boom"));
    EXPECT_EQ(tank->fireEffect, Find<EffectType>("Flash"));
    EXPECT_NE(tank->bulletType, nullptr);
    // The path record: the tank's driving values, on the ground, within the band.
    ASSERT_NE(tank->pathType, nullptr);
    EXPECT_EQ(tank->pathType->GetName().rfind("Custom Path ", 0), 0u);
    const PathValues& path = tank->pathType->values;
    EXPECT_FLOAT_EQ(path.speed, 100.0f);
    EXPECT_FLOAT_EQ(path.segmentTime, 1.5f);
    EXPECT_FLOAT_EQ(path.turnLimit, tank->pathSegmentVariation);
    EXPECT_EQ(path.climbLimit, 0.0f);
    EXPECT_FLOAT_EQ(path.minRange, 500.0f);
    EXPECT_FLOAT_EQ(path.maxRange, 4000.0f);
    EXPECT_EQ(path.maxAltitude, 0.0f);
    EXPECT_EQ(path.enforceMaxRange, 1);
    EXPECT_TRUE(LoggedLine("Started to load Heavy in Tanks.ini"));
    EXPECT_TRUE(LoggedLine("Finished loading Heavy in Tanks.ini"));
}

TEST_F(TankTypeTest, OptionalKeysDefaultAndTheGunsRatesKeepTheirZeros) {
    std::string text = TankRecord("Plain", "Models\\Tank.zk3");
    std::string zero = TankRecord("Zero", "Models\\Tank.zk3");
    zero.replace(zero.find("rof = 30"), 8, "rof = 0");
    zero.replace(zero.find("turnRate = 2"), 12, "turnRate = 0");
    LoadTanks(text + zero);
    EXPECT_TRUE(folder.ErrorLines().empty());
    TankType* plain = FindTank("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->unitValue, 1.0f);
    EXPECT_FLOAT_EQ(plain->timeBetweenLaunches, 7.5f);
    EXPECT_EQ(plain->turretExplodeEffect, nullptr);
    EXPECT_EQ(plain->engineSound, nullptr);
    EXPECT_EQ(plain->fireEffect, nullptr);
    TankType* still = FindTank("Zero");
    ASSERT_NE(still, nullptr);
    // No rate of fire shoots every frame; no turn time lays the gun at once, not at an infinite rate.
    EXPECT_EQ(still->reloadTime, 0.0f);
    EXPECT_EQ(still->turnRate, 0.0f);
    EXPECT_TRUE(std::isfinite(still->turnRate));
}

TEST(TankCharredName, IsTheFileNameUpToItsUnderscoreInTheSameFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"Models\\PzIV_512.tga", "Models\\PzIV_Charred_512.tga"},
        // An underscore in the folder is not the file name's.
        {"Models_Set\\Heavy_512.tga", "Models_Set\\Heavy_Charred_512.tga"},
        {"Models/Set_A/Tiger_Late_512.tga", "Models/Set_A/Tiger_Charred_512.tga"},
        {"Tank_512.tga", "Tank_Charred_512.tga"},
        // Without an underscore the name is cut before its "512".
        {"Models\\Tank512.tga", "Models\\Tank_Charred_512.tga"},
        {"Models_512\\Tank.tga", "Models_512\\Tank_Charred_512.tga"},
    };
    for (const auto& [normal, charred] : cases)
        EXPECT_EQ(CharredTextureName(normal), charred) << normal;
}

TEST_F(TankTypeTest, MuzzlesAreTheBarrelsFirstTwoPlainDescendants) {
    struct Case {
        ModelOptions options;
        int first, second;
    } cases[] = {
        {{"Tank_512.tga", 2, false, ""}, 8, 9},
        {{"Tank_512.tga", 1, false, ""}, 8, -1},
        {{"Tank_512.tga", 0, false, ""}, -1, -1},
        // A collision node among them is skipped.
        {{"Tank_512.tga", 2, true, ""}, 9, 10},
    };
    int n = 0;
    std::string text;
    for (const Case& c : cases) {
        std::string model = "Models/Muzzles" + std::to_string(n) + ".zk3";
        WriteModel(model, c.options);
        text += TankRecord("Muzzles " + std::to_string(n), model);
        ++n;
    }
    LoadTanks(text);
    for (int i = 0; i < n; ++i) {
        TankType* tank = FindTank(("Muzzles " + std::to_string(i)).c_str());
        ASSERT_NE(tank, nullptr);
        EXPECT_EQ(tank->muzzleNodes[0], cases[i].first) << i;
        EXPECT_EQ(tank->muzzleNodes[1], cases[i].second) << i;
    }
}

TEST_F(TankTypeTest, EachMissingZoneNodeIsItsOwnDataErrorLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"base", "could not find base node for tank"},
        {"turret", "could not find turret node for tank"},
        {"barrel", "could not find barrel node for tank"},
        {"*base", "could not find base collision node for tank"},
        {"*turret", "could not find turret collision node for tank"},
        {"*barrel", "could not find barrel collision node for tank"},
    };
    for (const auto& [node, text] : cases) {
        ModelOptions options;
        options.leaveOut = node;
        WriteModel("Models/Missing.zk3", options);
        std::filesystem::remove("ExtraData.dat");
        OpenIniErrorLog();
        LoadTanks(TankRecord("Broken", "Models\\Missing.zk3"));
        std::vector<std::string> lines = folder.ErrorLines();
        // A missing drawable node has no collision node below it either.
        std::string first = std::string(text) + " Broken, see Tanks.ini";
        ASSERT_FALSE(lines.empty()) << node;
        EXPECT_EQ(lines.front(), first) << node;
        if (node[0] == '*') {
            EXPECT_EQ(lines.size(), 1u) << node;
        }
    }
}

TEST_F(TankTypeTest, ASecondRunReadsTheCacheAndAChangedModelIsReadAgain) {
    const std::string text = TankRecord("Cached", "Models\\Tank.zk3");
    LoadTanks(text);
    EXPECT_EQ(ModelReads(), 1);
    TankType* first = FindTank("Cached");
    ASSERT_NE(first, nullptr);
    const int muzzle = first->muzzleNodes[1];
    const platform::Vec3 boundsMax = first->boundsMax;

    LogLines().clear();
    LoadTanks(text);
    EXPECT_EQ(ModelReads(), 0);
    TankType* second = FindTank("Cached");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->muzzleNodes[1], muzzle);
    EXPECT_EQ(second->boundsMax, boundsMax);
    EXPECT_EQ(second->normalTextureName, "Models\\Tank_512.tga");
    EXPECT_EQ(second->charredTextureName, "Models\\Tank_Charred_512.tga");

    // One muzzle fewer: a new size, so everything is computed again.
    ModelOptions options;
    options.muzzles = 1;
    WriteModel("Models/Tank.zk3", options);
    LogLines().clear();
    LoadTanks(text);
    EXPECT_EQ(ModelReads(), 1);
    TankType* third = FindTank("Cached");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->muzzleNodes[0], muzzle - 1);
    EXPECT_EQ(third->muzzleNodes[1], -1);
}

TEST_F(TankTypeTest, LoadHoldsTheModelAndBothTexturesUntilUnload) {
    LoadTanks(TankRecord("Held", "Models\\Tank.zk3"));
    TankType* tank = FindTank("Held");
    ASSERT_NE(tank, nullptr);
    tank->Load();
    ASSERT_NE(tank->model, nullptr);
    ASSERT_NE(tank->normalTexture, nullptr);
    ASSERT_NE(tank->charredTexture, nullptr);
    EXPECT_EQ(tank->normalTexture->GetName(), "Models\\Tank_512.tga");
    EXPECT_EQ(tank->charredTexture->GetName(), "Models\\Tank_Charred_512.tga");
    // The model's own material holds the same texture the tank replaces when it is charred.
    EXPECT_EQ(tank->model->GetNodeTexture(1), tank->normalTexture);
    // A second load while loaded takes nothing more.
    const int references = tank->model->GetRefCount();
    tank->Load();
    EXPECT_EQ(tank->model->GetRefCount(), references);
    tank->Unload();
    EXPECT_EQ(tank->model, nullptr);
    EXPECT_EQ(tank->normalTexture, nullptr);
    EXPECT_EQ(tank->charredTexture, nullptr);
}

TEST_F(TankTypeTest, AModelWithoutA512TextureHasNothingToChar) {
    ModelOptions options;
    options.texture = "";
    WriteModel("Models/Plain.zk3", options);
    LoadTanks(TankRecord("Plain", "Models\\Plain.zk3"));
    TankType* tank = FindTank("Plain");
    ASSERT_NE(tank, nullptr);
    // The tracks' texture has no "512": it stays.
    EXPECT_EQ(tank->normalTextureName, "");
    EXPECT_EQ(tank->charredTextureName, "");
    tank->Load();
    EXPECT_NE(tank->model, nullptr);
    EXPECT_EQ(tank->normalTexture, nullptr);
    EXPECT_EQ(tank->charredTexture, nullptr);
    // Knocked out, such a tank keeps every texture it has.
    MakeTankManager();
    Tank* wreck = tanks->SpawnTank(tank, -1);
    ASSERT_TRUE(wreck->TakeDamage(kTankZoneBase, {0, 0, 0}, 1000, true));
    for (int node = 0; node < wreck->GetInstance()->GetNodeCount(); ++node) {
        const NodeOverride* o = wreck->GetInstance()->GetNodeOverride(node, false);
        EXPECT_TRUE(!o || !o->textureOn) << node;
    }
    tanks->Clear();
    tank->Unload();
}

TEST_F(TankTypeTest, FatalTexts) {
    // A scoring group the players do not have.
    std::string unknown = TankRecord("Lost", "Models\\Tank.zk3");
    unknown.replace(unknown.find("scoringGroup = Tanks"), 20, "scoringGroup = Ships");
    EXPECT_THROW(
        {
            try {
                LoadTanks(unknown);
            } catch (const FatalErrorThrown& fatal) {
                EXPECT_STREQ(fatal.what(), "Tank type Lost: couldn't find scoring groups Ships");
                throw;
            }
        },
        FatalErrorThrown);
    // A charred twin that is not there.
    LoadTanks(TankRecord("Bare", "Models\\Tank.zk3"));
    std::filesystem::remove("Models/Tank_Charred_512.tga");
    TankType* tank = FindTank("Bare");
    ASSERT_NE(tank, nullptr);
    EXPECT_THROW(tank->Load(), FatalErrorThrown);
}

} // namespace
