// Trooper animation tables and infantry definitions read from ini text: frames read back, the two forms of
// a strip list, the idle list copies, the kinds' keys and defaults, the shared tables and their textures,
// and the data errors of bad files and definitions.
#include "engine/render/Texture.h"
#include "tests/support/battlefield/InfantryFixtures.h"
#include "tests/support/files/Files.h"

#include <string>
#include <vector>

using infantrytest::MortarMan;
using infantrytest::Rifleman;

namespace {

// The text with the first occurrence of from replaced.

class InfantryDefinitionsTest : public InfantryTest {
protected:
    std::vector<int> Strips(const InfantryInfo& type, int state) {
        std::vector<int> strips;
        for (const StripChoice& choice : type.GetStrips(state))
            strips.push_back(choice.strip);
        return strips;
    }
    std::vector<int> ThudFrames(const InfantryInfo& type, int state) {
        std::vector<int> frames;
        for (const StripChoice& choice : type.GetStrips(state))
            frames.push_back(choice.thudFrame);
        return frames;
    }
    int StripOf(const InfantryInfo& type, const char* name) { return type.GetAnimInfo()->FindStrip(name); }
};

} // namespace

TEST_F(InfantryDefinitionsTest, ATrooperFileReadsBackItsStripsFramesAndTextures) {
    InfantryAnimInfo table("TroopQ.ini",
                           "[Strips]\r\nnumStrips = 2\r\nstrip = Walk\r\nstrip = Fall\r\n"
                           "numTextures = 2\r\ntexture0 = Models\\A.tga\r\ntexture1 = Models\\B.tga\r\n"
                           "[Fall]\r\nnumFrames = 1\r\nt0 = 0\r\ns0 = 1, 1\r\no0 = 0, 0\r\n"
                           "u0 = 0, 1\r\nv0 = 0, 1\r\n"
                           "[Walk]\r\nnumFrames = 2\r\nt0 = 1\r\ns0 = 0.5, 1.5\r\no0 = -0.1, 0.4\r\n"
                           "u0 = 0.25, 0.5\r\nv0 = 0.125, 0.75\r\n"
                           "t1 = 0\r\ns1 = 1, 2\r\no1 = 0, -0.5\r\nu1 = 0.5, 0.75\r\nv1 = 0, 1\r\n");
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    EXPECT_TRUE(LoggedLine("Started to load infantry anim info, see file new.ini"));
    EXPECT_TRUE(LoggedLine("Finished loading infantry anim info, see file new.ini"));
    ASSERT_EQ(table.stripCount, 2);
    EXPECT_EQ(table.strips[0].name, "Walk");
    EXPECT_EQ(table.strips[1].name, "Fall");
    EXPECT_EQ(table.FindStrip("fall"), 1);
    EXPECT_EQ(table.FindStrip("Run"), -1);
    ASSERT_EQ(table.textureCount, 2);
    EXPECT_STREQ(table.textures[1].fileName, "Models\\B.tga");
    EXPECT_EQ(table.textures[1].texture, nullptr);
    // The categories come in any order; each strip reads the one of its name.
    ASSERT_EQ(table.strips[0].frameCount, 2);
    const StripFrame& frame = table.strips[0].frames[0];
    EXPECT_EQ(frame.texture, 1);
    EXPECT_EQ(frame.sizeX, 0.5f);
    EXPECT_EQ(frame.sizeY, 1.5f);
    EXPECT_EQ(frame.offsetX, -0.1f);
    EXPECT_EQ(frame.offsetY, 0.4f);
    EXPECT_EQ(frame.u0, 0.25f);
    EXPECT_EQ(frame.u1, 0.5f);
    EXPECT_EQ(frame.v0, 0.125f);
    EXPECT_EQ(frame.v1, 0.75f);
    EXPECT_EQ(table.strips[0].frames[1].offsetY, -0.5f);
    EXPECT_EQ(table.strips[1].frameCount, 1);
}

TEST_F(InfantryDefinitionsTest, BadTrooperFilesAreDataErrorsNamingTheFileAndTheStrip) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> errors;
    };
    const std::string head =
        "[Strips]\r\nnumStrips = 1\r\nstrip = Walk\r\nnumTextures = 1\r\ntexture0 = A.tga\r\n";
    const std::string frame = "s0 = 1, 1\r\no0 = 0, 0\r\nu0 = 0, 1\r\nv0 = 0, 1\r\n";
    const std::vector<Case> cases = {
        {"a missing strip category", head, {"could not find category Walk, see file Bad.ini"}},
        {"a texture number outside the list",
         head + "[Walk]\r\nnumFrames = 1\r\nt0 = 1\r\n" + frame,
         {"strip Walk frame 0: texture 1 is not one of the 1 textures, see Bad.ini"}},
        {"a negative texture number",
         head + "[Walk]\r\nnumFrames = 1\r\nt0 = -1\r\n" + frame,
         {"strip Walk frame 0: texture -1 is not one of the 1 textures, see Bad.ini"}},
        {"a strip without frames",
         head + "[Walk]\r\nnumFrames = 0\r\n",
         {"strip Walk has no frames, see Bad.ini"}},
        {"a negative frame count",
         head + "[Walk]\r\nnumFrames = -2\r\n",
         {"strip Walk: numFrames -2 is negative, see Bad.ini"}},
        {"a negative strip count",
         "[Strips]\r\nnumStrips = -1\r\nnumTextures = 0\r\n",
         {"numStrips -1 is negative, see Bad.ini"}},
        {"a negative texture count",
         "[Strips]\r\nnumStrips = 0\r\nnumTextures = -3\r\n",
         {"numTextures -3 is negative, see Bad.ini"}},
    };
    for (const Case& c : cases) {
        OpenIniErrorLog();
        {
            InfantryAnimInfo table("Bad.ini", c.text);
            EXPECT_GE(table.stripCount, 0) << c.what;
            EXPECT_GE(table.textureCount, 0) << c.what;
            for (const InfantryStrip& strip : table.strips)
                EXPECT_EQ(static_cast<int>(strip.frames.size()), strip.frameCount) << c.what;
        }
        EXPECT_EQ(folder.ErrorLines(), c.errors) << c.what;
    }
}

TEST_F(InfantryDefinitionsTest, ARiflemanReadsEveryKeyOfItsKindAndCopiesItsFirstAimingForIdle) {
    LoadInfantry(Rifleman("Private", 0,
                          "aiming = Fire\r\nfiring = Aim\r\nunaiming = Stand\r\nshotFrame = 1\r\n"
                          "shotOffset = -0.3, 0.2\r\n"));
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    InfantryInfo* type = Type("Private");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(LoggedLine("Started Loading Infantry Info"));
    EXPECT_TRUE(LoggedLine("Finished Loading Infantry Info"));
    EXPECT_EQ(type->kind, GUN_GUY);
    EXPECT_EQ(type->GetAnimInfo(), g_troopAnimInfo[0]);
    EXPECT_EQ(type->unitValue, 2.0f);
    EXPECT_EQ(type->scoringGroup, players.FindScoringGroup("riflemen"));
    EXPECT_EQ(type->walkSpeed, 40.0f);
    EXPECT_EQ(type->health, 10.0f);
    EXPECT_EQ(type->size, 50.0f);
    EXPECT_EQ(type->offsetZ, 0.5f);
    EXPECT_EQ(type->range.min, 1000.0f);
    EXPECT_EQ(type->range.max, 1400.0f);
    EXPECT_EQ(type->inactiveTime.max, 3.0f);
    EXPECT_EQ(type->timeTillGrenade.min, 20.0f);
    // The two aiming entries with their firing, unaiming, shot frames and offsets.
    EXPECT_EQ(Strips(*type, kSoldierAiming),
              (std::vector<int>{StripOf(*type, "Aim"), StripOf(*type, "Fire")}));
    EXPECT_EQ(Strips(*type, kSoldierFiring),
              (std::vector<int>{StripOf(*type, "Fire"), StripOf(*type, "Aim")}));
    EXPECT_EQ(Strips(*type, kSoldierUnaiming),
              (std::vector<int>{StripOf(*type, "Unaim"), StripOf(*type, "Stand")}));
    EXPECT_EQ(type->shotFrames, (std::vector<int>{2, 1}));
    EXPECT_EQ(type->shotOffsetsX, (std::vector<float>{0.25f, -0.3f}));
    EXPECT_EQ(type->shotOffsetsY, (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(Strips(*type, kSoldierIdle), std::vector<int>{StripOf(*type, "Aim")});
    // Names alone land on frame 3; the 'number, name' form gives its own.
    EXPECT_EQ(ThudFrames(*type, kSoldierDyingFromShot), std::vector<int>{12});
    EXPECT_EQ(Strips(*type, kSoldierDyingFromShot), std::vector<int>{StripOf(*type, "DieBack")});
    EXPECT_EQ(ThudFrames(*type, kSoldierDyingFromShotRight), std::vector<int>{3});
    EXPECT_EQ(ThudFrames(*type, kSoldierDyingFromExplosion), std::vector<int>{9});
    EXPECT_NEAR(type->grenadeSpinRate.min, 3.14159265f, 1e-5f);
    EXPECT_NEAR(type->grenadeSpinRate.max, 6.2831853f, 1e-5f);
    EXPECT_EQ(type->grenadeAirTime.min, 1.5f);
    EXPECT_EQ(type->grenadeFrame, 3);
    EXPECT_EQ(type->grenadeOffsetX, -0.2f);
    EXPECT_EQ(type->grenadeOffsetY, 0.3f);
    EXPECT_NE(type->shotBulletType, nullptr);
    EXPECT_NE(type->grenadeBulletType, nullptr);
    EXPECT_EQ(type->mortarBulletType, nullptr);
    EXPECT_NE(type->screamSoundEffect, nullptr);
    EXPECT_NE(type->softThudSoundEffect, nullptr);
    EXPECT_NE(type->hardThudSoundEffect, nullptr);
    EXPECT_NE(type->fireEffect, nullptr);
    // The mortar man's lists stay empty.
    EXPECT_TRUE(type->GetStrips(kSoldierSettingUpMortar).empty());
}

TEST_F(InfantryDefinitionsTest, AMortarManWithoutAirTimeFlies4SecondsAndIdlesOnHisFirstWalk) {
    LoadInfantry(MortarMan("Gunner"));
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    InfantryInfo* type = Type("Gunner");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, MORTAR_GUY);
    EXPECT_EQ(type->unitValue, 1.0f);
    EXPECT_EQ(type->mortarAirTime.min, 4.0f);
    EXPECT_EQ(type->mortarAirTime.max, 4.0f);
    EXPECT_EQ(type->mortarFireFrame, 2);
    EXPECT_EQ(type->mortarOffsetY, 0.4f);
    EXPECT_EQ(type->timeTillSetup.min, 5.0f);
    EXPECT_EQ(Strips(*type, kSoldierIdle), std::vector<int>{StripOf(*type, "WalkL")});
    EXPECT_EQ(Strips(*type, kSoldierIdlingWhileSetup),
              (std::vector<int>{StripOf(*type, "Idle"), StripOf(*type, "IdleLook")}));
    EXPECT_EQ(ThudFrames(*type, kSoldierDyingWhileSetupFromExplosion), std::vector<int>{6});
    EXPECT_NE(type->mortarBulletType, nullptr);
    EXPECT_EQ(type->softThudSoundEffect, nullptr);
    EXPECT_EQ(type->fireEffect, nullptr);
    EXPECT_TRUE(type->GetStrips(kSoldierAiming).empty());

    LoadInfantry(MortarMan("Gunner", 1, "mortarAirTime = 2, 3\r\n"));
    EXPECT_EQ(Type("Gunner")->mortarAirTime.max, 3.0f);
}

TEST_F(InfantryDefinitionsTest, BadDefinitionsReportTheirErrors) {
    struct Case {
        const char* what;
        std::string text;
        // The first lines of the report.
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"two aimings, one firing",
         Rifleman("A", 0, "aiming = Aim\r\nunaiming = Unaim\r\nshotFrame = 1\r\nshotOffset = 0, 0\r\n"),
         {"for every aiming, there should be a firing and a unaiming animation, see A : Infantry.ini"}},
        {"a table number of 3", MortarMan("B", 3), {"animInfo must be 0, 1, or 2, see B : Infantry.ini"}},
        {"a type of neither kind",
         "[Infantry]\r\nname = C\r\nanimInfo = 0\r\ntype = TANK_GUY\r\n"
         "scoringGroup = Riflemen\r\nwalkSpeed = 1\r\nhealth = 1\r\nsize = 1\r\n"
         "offsetZ = 0\r\nrange = 1, 2\r\n",
         {"Invalid soldier type, see C : Infantry.ini"}},
        {"a strip the table lacks",
         Replaced(MortarMan("D"), "settingUpMortar = SetUp", "settingUpMortar = Kneel"),
         {"Infantry animation strip not found: Kneel",
          "failed to find strip for settingUpMortar, see D : Infantry.ini"}},
        {"a strip list in the number form with a later entry of a name alone",
         Replaced(Rifleman("F"), "dyingFromShot = 12, DieBack\r\n",
                  "dyingFromShot = 12, DieBack\r\ndyingFromShot = DieLeft\r\n"),
         {"dyingFromShot = DieLeft, expected [integer, string], see Infantry.ini"}},
        {"a strip list in the number form with a later entry of a number alone",
         Replaced(Rifleman("G"), "dyingFromShot = 12, DieBack\r\n",
                  "dyingFromShot = 12, DieBack\r\ndyingFromShot = 7\r\n"),
         {"dyingFromShot = 7, expected [integer, string], see Infantry.ini"}},
        {"a missing strip list",
         Replaced(MortarMan("E"), "reloadingAndFiring = Reload\r\n", ""),
         {"no strips found for reloadingAndFiring, see E : Infantry.ini"}},
    };
    for (const Case& c : cases) {
        OpenIniErrorLog();
        LoadInfantry(c.text);
        std::vector<std::string> lines = folder.ErrorLines();
        if (lines.size() > c.errors.size())
            lines.resize(c.errors.size());
        EXPECT_EQ(lines, c.errors) << c.what;
    }
    // The table number 3 made no table; a strip not found still takes its place in the list.
    OpenIniErrorLog();
    LoadInfantry(Replaced(MortarMan("D"), "settingUpMortar = SetUp", "settingUpMortar = Kneel"));
    EXPECT_EQ(Strips(*Type("D"), kSoldierSettingUpMortar), std::vector<int>{-1});
    // An entry the getter refused takes no place; the good one before it keeps its frame.
    OpenIniErrorLog();
    LoadInfantry(Replaced(Rifleman("F"), "dyingFromShot = 12, DieBack\r\n",
                          "dyingFromShot = 12, DieBack\r\ndyingFromShot = DieLeft\r\n"));
    EXPECT_EQ(ThudFrames(*Type("F"), kSoldierDyingFromShot), std::vector<int>{12});
    OpenIniErrorLog();
}

TEST_F(InfantryDefinitionsTest, AnUnknownScoringGroupStopsTheProgram) {
    std::string text = Replaced(Rifleman("Lost"), "scoringGroup = Riflemen", "scoringGroup = Sappers");
    try {
        LoadInfantry(text);
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& fatal) {
        EXPECT_STREQ(fatal.what(), "Infantry type Lost: couldn't find scoring groups Sappers");
    }
}

TEST_F(InfantryDefinitionsTest, TwoDefinitionsOfOneTableShareItAndItsTextures) {
    LoadInfantry(MortarMan("Gunner") + MortarMan("Other Gunner") + Rifleman("Private"));
    ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    InfantryInfo* gunner = Type("Gunner");
    InfantryInfo* other = Type("Other Gunner");
    ASSERT_NE(gunner->GetAnimInfo(), nullptr);
    EXPECT_EQ(gunner->GetAnimInfo(), other->GetAnimInfo());
    EXPECT_NE(gunner->GetAnimInfo(), Type("Private")->GetAnimInfo());
    InfantryAnimInfo* table = gunner->GetAnimInfo();
    ASSERT_EQ(table->textureCount, 2);
    EXPECT_EQ(table->GetTexture(0), nullptr);
    // Loading one loads the textures for both; unloading either releases them for both.
    gunner->Load();
    ASSERT_NE(table->GetTexture(0), nullptr);
    EXPECT_NE(table->GetTexture(1), nullptr);
    EXPECT_EQ(table->GetTexture(2), nullptr);
    // Loading the other takes no second reference.
    Texture* first = table->GetTexture(0);
    other->Load();
    EXPECT_EQ(table->GetTexture(0), first);
    other->Unload();
    EXPECT_EQ(table->GetTexture(0), nullptr);
    EXPECT_EQ(table->GetTexture(1), nullptr);
    // The rifleman's table was never loaded.
    EXPECT_EQ(Type("Private")->GetAnimInfo()->GetTexture(0), nullptr);
    // Destroying the definitions deletes the shared tables once.
    delete database;
    database = nullptr;
    EXPECT_EQ(g_troopAnimInfo[0], nullptr);
    EXPECT_EQ(g_troopAnimInfo[1], nullptr);
}
