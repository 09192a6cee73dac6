// The sample data set's tanks: "Tanks.ini" with the game folder's models, textures, sounds and particles
// reads without a data error beside the effects, each tank has its zones, muzzles and charred twin, every
// tank a mission's landing craft brings is one of them, and a knocked-out sample tank wears its charred
// texture.
#include "battlefield/bullets/BulletType.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Texture.h"
#include "tests/support/battlefield/TankFixtures.h"
#include "tests/support/files/Files.h"

#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace {

class SampleTanksTest : public tanktest::TankTest {
protected:
    void SetUp() override {
        TankTest::SetUp();
        const std::filesystem::path game = KORVANE_GAME_DIR;
        for (const char* name : {"Sounds", "Particles", "Models"})
            std::filesystem::remove_all(name);
        for (const char* name :
             {"Sounds", "Particles", "Models", "particle.dat", "Effects.ini", "Bullets.ini", "Tanks.ini"})
            std::filesystem::create_symlink(game / name, name);
        ASSERT_TRUE(particles->LoadDefinitions("particle.dat"));
        database = new TypeDatabase;
        RegisterEffectKinds(*database);
        RegisterBulletKinds(*database);
        RegisterTankKind(*database);
        database->LoadAll();
    }
};

TEST_F(SampleTanksTest, BothTanksReadWithoutErrorsWithTheirZonesMuzzlesAndCharredTwins) {
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    struct Case {
        const char* name;
        int muzzles;
        float timeBetweenLaunches;
    } cases[] = {{"Medium Tank", 2, 8.0f}, {"Light Tank", 1, 7.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TankType* tank = FindTank(c.name);
        ASSERT_NE(tank, nullptr);
        for (const TankZoneNodes& zone : tank->zones) {
            EXPECT_GE(zone.node, 0);
            EXPECT_GE(zone.collisionNode, 0);
        }
        EXPECT_EQ((tank->muzzleNodes[0] >= 0) + (tank->muzzleNodes[1] >= 0), c.muzzles);
        EXPECT_FLOAT_EQ(tank->timeBetweenLaunches, c.timeBetweenLaunches);
        ASSERT_NE(tank->bulletType, nullptr);
        EXPECT_TRUE(tank->bulletType->armorPiercing);
        EXPECT_NE(tank->engineSound, nullptr);
        EXPECT_NE(tank->idleSound, nullptr);
        EXPECT_NE(tank->fireEffect, nullptr);
        EXPECT_NE(tank->totallyExplodeEffect, nullptr);
        tank->Load();
        ASSERT_NE(tank->normalTexture, nullptr);
        ASSERT_NE(tank->charredTexture, nullptr);
        EXPECT_EQ(tank->charredTextureName, CharredTextureName(tank->normalTextureName));
        // The tracks are not charred.
        const int tracks = tank->model->FindNode("tracks", -1, false);
        ASSERT_GE(tracks, 0);
        EXPECT_NE(tank->model->GetNodeTexture(tracks), tank->normalTexture);
        tank->Unload();
    }
}

TEST_F(SampleTanksTest, EveryTankOfTheCampaignsLandingCraftIsASampleTank) {
    const std::filesystem::path missions = std::filesystem::path(KORVANE_SOURCE_DIR) / "content" / "Missions";
    std::set<std::string> named;
    const std::regex tanksKey(R"(^\s*tanks\s*=\s*(.*?)\s*$)", std::regex::icase);
    for (const auto& entry : std::filesystem::directory_iterator(missions))
        for (const std::string& line : ReadLines(entry.path().string())) {
            std::smatch match;
            std::string clean = line;
            if (!clean.empty() && clean.back() == '\r')
                clean.pop_back();
            if (std::regex_match(clean, match, tanksKey))
                named.insert(match[1]);
        }
    EXPECT_EQ(named, (std::set<std::string>{"Light Tank", "Medium Tank"}));
    for (const std::string& name : named)
        EXPECT_NE(FindTank(name.c_str()), nullptr) << name;
}

TEST_F(SampleTanksTest, AKnockedOutSampleTankWearsItsCharredTexture) {
    TankType* type = FindTank("Medium Tank");
    ASSERT_NE(type, nullptr);
    type->Load();
    MakeManager();
    MakeTankManager();
    Tank* tank = tanks->SpawnTank(type, -1);
    tank->RideAboard(platform::Translation(0, 1500, 0), {0, 1500, 0}, {0, 1, 0}, 0, {0, 0, 0}, 0);
    ASSERT_TRUE(tank->TakeDamage(kTankZoneTurret, {0, 0, 0}, 1000, true));
    const NodeOverride* body = tank->GetInstance()->GetNodeOverride(type->zones[kTankZoneBase].node, false);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->textureOn);
    EXPECT_EQ(body->texture, type->charredTexture);
    EXPECT_FALSE(tank->GetInstance()->IsNodeVisible(type->zones[kTankZoneTurret].node));
    tanks->Clear();
    type->Unload();
}

} // namespace
