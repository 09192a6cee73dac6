// The sample data set's trooper tables: "TroopA.ini" to "TroopC.ini" with the game folder's sprite sheets
// read without a data error, every strip the definitions may name is there, every frame's rectangle lies
// on its sheet with the feet at the pivot, and every sheet loads.
#include "engine/render/Texture.h"
#include "tests/support/battlefield/InfantryFixtures.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class SampleInfantryTest : public InfantryTest {
protected:
    void SetUp() override {
        InfantryTest::SetUp();
        const std::filesystem::path game = KORVANE_GAME_DIR;
        std::filesystem::remove_all("Models");
        for (const char* name : {"Models", "TroopA.ini", "TroopB.ini", "TroopC.ini"}) {
            std::filesystem::remove(name);
            std::filesystem::create_symlink(game / name, name);
        }
    }
};

const std::vector<std::string> kWalks = {"WalkLeft", "WalkFastLeft", "WalkRight", "WalkFastRight"};
const std::vector<std::string> kRifleman = {"Aim",     "Fire",    "Unaim",    "Throw",
                                            "DieBack", "DieLeft", "DieRight", "DieBlown"};
const std::vector<std::string> kMortar = {"SetUp",         "ReloadFire",   "IdleSetUp",    "DieSetUpShot",
                                          "DieSetUpBlown", "DieStandShot", "DieStandBlown"};

} // namespace

TEST_F(SampleInfantryTest, TheThreeTablesReadCleanlyWithEveryStripOnItsSheet) {
    struct Case {
        const char* file;
        int textures;
        std::vector<std::vector<std::string>> strips;
    };
    for (const Case& c : std::vector<Case>{{"TroopA.ini", 1, {kWalks, kRifleman}},
                                           {"TroopB.ini", 1, {kWalks, kMortar}},
                                           {"TroopC.ini", 2, {kWalks, kRifleman, kMortar}}}) {
        InfantryAnimInfo table(c.file);
        EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{}) << c.file;
        EXPECT_EQ(table.textureCount, c.textures) << c.file;
        for (const std::vector<std::string>& group : c.strips)
            for (const std::string& name : group)
                EXPECT_GE(table.FindStrip(name.c_str()), 0) << c.file << " " << name;
        table.LoadTextures();
        for (int i = 0; i < table.textureCount; ++i)
            EXPECT_NE(table.GetTexture(i), nullptr) << c.file << " texture " << i;
        for (const InfantryStrip& strip : table.strips) {
            EXPECT_GT(strip.frameCount, 0) << strip.name;
            EXPECT_LE(strip.frameCount, 8) << strip.name;
            for (const StripFrame& frame : strip.frames) {
                EXPECT_GE(frame.u0, 0.0f);
                EXPECT_LE(frame.u1, 1.0f);
                EXPECT_LT(frame.u0, frame.u1);
                EXPECT_GE(frame.v0, 0.0f);
                EXPECT_LE(frame.v1, 1.0f);
                EXPECT_LT(frame.v0, frame.v1);
                // Feet at the pivot: the cell's bottom edge stands on the soldier's position.
                EXPECT_EQ(frame.offsetY, -0.5f * frame.sizeY) << strip.name;
            }
        }
        // The veterans' rifleman strips are on the first sheet, the mortar's on the second.
        if (c.textures == 2) {
            EXPECT_EQ(table.strips[static_cast<size_t>(table.FindStrip("Fire"))].frames[0].texture, 0);
            EXPECT_EQ(table.strips[static_cast<size_t>(table.FindStrip("ReloadFire"))].frames[0].texture, 1);
        }
    }
}

namespace {

// The sample definitions with everything they link: the projectiles, the effects and their files.
class SampleInfantryDefinitionsTest : public SampleInfantryTest {
protected:
    void SetUp() override {
        SampleInfantryTest::SetUp();
        const std::filesystem::path game = KORVANE_GAME_DIR;
        std::filesystem::remove_all("Sounds");
        std::filesystem::remove_all("Particles");
        for (const char* name :
             {"Sounds", "Particles", "particle.dat", "Effects.ini", "Bullets.ini", "Infantry.ini"}) {
            std::filesystem::remove(name);
            std::filesystem::create_symlink(game / name, name);
        }
        ASSERT_TRUE(particles->LoadDefinitions("particle.dat"));
        LoadGameFolder();
    }
    // As InfantryTest::Load, with the game folder's files instead of the test's.
    void LoadGameFolder() {
        delete database;
        database = new TypeDatabase;
        RegisterEffectKinds(*database);
        RegisterBulletKinds(*database);
        database->RegisterKind(InfantryInfo::kCategory, InfantryInfo::Create);
        database->LoadAll();
    }
};

} // namespace

TEST_F(SampleInfantryDefinitionsTest, TheFourSoldiersReadCleanlyAndEveryLinkIsFound) {
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    struct Case {
        const char* name;
        InfantryKind kind;
        int animInfo;
    };
    for (const Case& c : std::vector<Case>{{"Rifleman", GUN_GUY, 0},
                                           {"Mortar Man", MORTAR_GUY, 1},
                                           {"Veteran Rifleman", GUN_GUY, 2},
                                           {"Veteran Mortar Man", MORTAR_GUY, 2}}) {
        InfantryInfo* type = Type(c.name);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->kind, c.kind) << c.name;
        EXPECT_EQ(type->animInfo, c.animInfo) << c.name;
        EXPECT_NE(type->scoringGroup, nullptr) << c.name;
        EXPECT_NE(type->screamSoundEffect, nullptr) << c.name;
        EXPECT_NE(type->softThudSoundEffect, nullptr) << c.name;
        EXPECT_NE(type->hardThudSoundEffect, nullptr) << c.name;
        EXPECT_NE(type->fireEffect, nullptr) << c.name;
        if (c.kind == GUN_GUY) {
            EXPECT_NE(type->shotBulletType, nullptr) << c.name;
            EXPECT_NE(type->grenadeBulletType, nullptr) << c.name;
            EXPECT_EQ(type->GetStrips(kSoldierAiming).size(), 2u) << c.name;
        } else {
            EXPECT_NE(type->mortarBulletType, nullptr) << c.name;
        }
        for (int state = 0; state < kSoldierStateCount; ++state)
            for (const StripChoice& choice : type->GetStrips(state))
                EXPECT_GE(choice.strip, 0) << c.name << " state " << state;
        type->Load();
        type->Unload();
    }
    // One dying list in the 'number, name' form, one mortar man on the 4-second default.
    EXPECT_EQ(Type("Rifleman")->GetStrips(kSoldierDyingFromShot)[0].thudFrame, 5);
    EXPECT_EQ(Type("Veteran Mortar Man")->mortarAirTime.min, 4.0f);
    EXPECT_EQ(Type("Veteran Mortar Man")->mortarAirTime.max, 4.0f);
}
