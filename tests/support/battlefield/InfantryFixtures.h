// The infantry tests' world: the effect tests' engine (textures, particles, sound on the recording and null
// devices), a camera at the origin looking along +Y (the viewer's left is -X, up +Z), the sprite buffers,
// trooper files and their textures, the players and the mission as recording doubles, and helpers that
// read infantry definitions from ini text. Header only, like the effect fixture it builds on.
#pragma once

#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/infantry/InfantryAnimInfo.h"
#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/infantry/Soldier.h"
#include "engine/render/SpriteBatcher.h"
#include "tests/support/battlefield/BattlefieldFakes.h"
#include "tests/support/battlefield/EffectsTestFixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace infantrytest {

// One strip of a trooper file: its name and frame count; every frame is one unit square of texture 0 with
// the pivot at the centre, frame k at u = k / 8.
struct StripSpec {
    std::string name;
    int frames;
};

// The strips of the tests' trooper files (the sample data has its own).
inline const std::vector<StripSpec> kTestStrips = {
    {"Stand", 1}, {"WalkL", 4}, {"WalkFastL", 4}, {"WalkR", 4},   {"WalkFastR", 4}, {"Aim", 3},
    {"Fire", 4},  {"Unaim", 2}, {"Throw", 5},     {"DieBack", 6}, {"DieLeft", 6},   {"DieRight", 6},
    {"Blown", 8}, {"SetUp", 3}, {"Reload", 5},    {"Idle", 2},    {"IdleLook", 3},
};

// A trooper file of the strips, over numTextures textures "Models\Troop<letter><n>.tga".
inline std::string TroopText(const std::vector<StripSpec>& strips, const char* letter, int numTextures = 1) {
    std::string text = "[Strips]\r\nnumStrips = " + std::to_string(strips.size()) + "\r\n";
    for (const StripSpec& strip : strips)
        text += "strip = " + strip.name + "\r\n";
    text += "numTextures = " + std::to_string(numTextures) + "\r\n";
    for (int i = 0; i < numTextures; ++i)
        text += "texture" + std::to_string(i) + " = Models\\Troop" + letter + std::to_string(i) + ".tga\r\n";
    for (const StripSpec& strip : strips) {
        text += "[" + strip.name + "]\r\nnumFrames = " + std::to_string(strip.frames) + "\r\n";
        for (int k = 0; k < strip.frames; ++k) {
            std::string n = std::to_string(k);
            char uv[96];
            std::snprintf(uv, sizeof uv, "u%d = %g, %g\r\nv%d = 0, 0.5\r\n", k, k / 8.0, (k + 1) / 8.0, k);
            text += "t" + n + " = " + std::to_string(k % numTextures) + "\r\ns" + n + " = 1, 1\r\no" + n +
                    " = 0, 0\r\n" + uv;
        }
    }
    return text;
}

// A rifleman of table tableNumber; extra lines are appended.
inline std::string Rifleman(const char* name, int tableNumber = 0, const std::string& extra = "") {
    return std::string("[Infantry]\r\nname = ") + name + "\r\nanimInfo = " + std::to_string(tableNumber) +
           "\r\ntype = GUN_GUY\r\nunitValue = 2\r\nscoringGroup = Riflemen\r\nwalkSpeed = 40\r\n"
           "health = 10\r\nsize = 50\r\noffsetZ = 0.5\r\nrange = 1000, 1400\r\n"
           "activeTime = 2, 2\r\ninactiveTime = 3, 3\r\ntimeTillGrenade = 20, 20\r\n"
           "walkingLeft = WalkL\r\nwalkingFastLeft = WalkFastL\r\nwalkingRight = WalkR\r\n"
           "walkingFastRight = WalkFastR\r\naiming = Aim\r\nfiring = Fire\r\nunaiming = Unaim\r\n"
           "shotFrame = 2\r\nshotOffset = 0.25, 0.1\r\nthrowingGrenade = Throw\r\n"
           "dyingFromShot = 12, DieBack\r\ndyingFromShotLeft = 6, DieLeft\r\n"
           "dyingFromShotRight = DieRight\r\ndyingFromExplosion = 9, Blown\r\n"
           "shotBulletType = Test Rifle Round\r\ngrenadeBulletType = Test Grenade\r\n"
           "grenadeSpinRate = 180, 360\r\ngrenadeAirTime = 1.5, 1.5\r\ngrenadeFrame = 3\r\n"
           "grenadeOffset = -0.2, 0.3\r\nscreamSoundEffect = Test Scream\r\n"
           "softThudSoundEffect = Test Soft Thud\r\nhardThudSoundEffect = Test Hard Thud\r\n"
           "fireEffect = Test Flash\r\n" +
           extra;
}

inline std::string MortarMan(const char* name, int tableNumber = 1, const std::string& extra = "") {
    return std::string("[Infantry]\r\nname = ") + name + "\r\nanimInfo = " + std::to_string(tableNumber) +
           "\r\ntype = MORTAR_GUY\r\nscoringGroup = Mortar Men\r\nwalkSpeed = 30\r\nhealth = 20\r\n"
           "size = 50\r\noffsetZ = 0.5\r\nrange = 1600, 1800\r\ntimeTillSetup = 5, 5\r\n"
           "timeTillFire = 1, 1\r\nwalkingLeft = WalkL\r\nwalkingFastLeft = WalkFastL\r\n"
           "walkingRight = WalkR\r\nwalkingFastRight = WalkFastR\r\nsettingUpMortar = SetUp\r\n"
           "reloadingAndFiring = Reload\r\nidlingWhileSetup = Idle\r\nidlingWhileSetup = IdleLook\r\n"
           "dyingWhileSetupFromShot = DieBack\r\ndyingWhileSetupFromExplosion = 6, Blown\r\n"
           "dyingWhileStandingFromShot = DieLeft\r\ndyingWhileStandingFromExplosion = Blown\r\n"
           "mortarBulletType = Test Shell\r\nmortarFireFrame = 2\r\nmortarOffset = 0.1, 0.4\r\n"
           "screamSoundEffect = Test Scream\r\nhardThudSoundEffect = Test Hard Thud\r\n" +
           extra;
}

// The rifle round, grenade and shell the test definitions name.
inline const char* kTestBullets =
    "[Bullet]\r\nname = Test Rifle Round\r\ngravity = 0\r\nlife = 2\r\ndamage = 4\r\ntype = SPRITE\r\n"
    "textureFile = Particles\\Ripple.tga\r\nradius = 5\r\n"
    "[Bullet]\r\nname = Test Grenade\r\ngravity = 1\r\nlife = 5\r\ndamage = 30\r\nsplashRadius = 100\r\n"
    "type = SPRITE\r\ntextureFile = Particles\\Ripple.tga\r\nradius = 5\r\n"
    "[Bullet]\r\nname = Test Shell\r\ngravity = 1\r\nlife = 9\r\ndamage = 50\r\nsplashRadius = 150\r\n"
    "type = SPRITE\r\ntextureFile = Particles\\Ripple.tga\r\nradius = 5\r\n";

// The sounds and the flash the test definitions name.
inline const char* kInfantryEffects =
    "[Sound Effect]\r\nname = Test Scream\r\nsound = Sounds\\Shot.wav\r\n"
    "[Sound Effect]\r\nname = Test Soft Thud\r\nsound = Sounds\\Other.wav\r\n"
    "[Sound Effect]\r\nname = Test Hard Thud\r\nsound = Sounds\\Far.wav\r\n"
    "[Effect]\r\nname = Test Flash\r\nsoundEffect = Test Scream\r\n";

} // namespace infantrytest

class InfantryTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        engine->SetCamera(&camera);
        ASSERT_TRUE(SpriteInit());
        BeginSprites(nullptr, false);
        EndSprites();
        SetPlayerLink(&players);
        players.groups = {{"Riflemen"}, {"Mortar Men"}};
        for (const char* letter : {"A", "B", "C"})
            WriteTroopFile(letter, infantrytest::kTestStrips, 2);
    }
    void TearDown() override {
        SceneNode::DeleteNode(infantry);
        infantry = nullptr;
        SceneNode::DeleteNode(bullets);
        bullets = nullptr;
        delete database;
        database = nullptr;
        for (InfantryAnimInfo*& table : g_troopAnimInfo) {
            delete table;
            table = nullptr;
        }
        SetPlayerLink(nullptr);
        SpriteDestroy();
        EffectsTest::TearDown();
    }
    void WriteTroopFile(const char* letter, const std::vector<infantrytest::StripSpec>& strips,
                        int numTextures) {
        WriteText(std::string("Troop") + letter + ".ini",
                  infantrytest::TroopText(strips, letter, numTextures));
        std::filesystem::create_directories("Models");
        for (int i = 0; i < numTextures; ++i)
            WriteText(std::string("Models/Troop") + letter + std::to_string(i) + ".tga",
                      tga_bytes::Build({}, {0xFF00FF00, 0xFF00FF00, 0, 0}));
    }
    // Writes the definitions as "Infantry.ini" beside the test sounds and flash, with the three test
    // bullets, and builds a database of the effect, bullet and infantry kinds from the folder.
    TypeDatabase& LoadInfantry(const std::string& definitions) {
        WriteTextIfChanged("Infantry.ini", definitions);
        WriteTextIfChanged("Bullets.ini", infantrytest::kTestBullets);
        Load(infantrytest::kInfantryEffects);
        return *database;
    }
    // As EffectsTest::Load, with the infantry and bullet kinds registered too.
    TypeDatabase& Load(const std::string& effects) {
        WriteTextIfChanged("Effects.ini", effects);
        delete database;
        database = new TypeDatabase;
        RegisterEffectKinds(*database);
        RegisterBulletKinds(*database);
        database->RegisterKind(InfantryInfo::kCategory, InfantryInfo::Create);
        database->LoadAll();
        return *database;
    }
    InfantryInfo* Type(const char* name) {
        return database ? dynamic_cast<InfantryInfo*>(database->Find(name, InfantryInfo::kCategory, false))
                        : nullptr;
    }
    // A bullet manager (the soldiers' shots fly there; they hit nothing) and an infantry manager with the
    // recording mission, as the engine's last children.
    InfantryManager& MakeInfantry() {
        bullets = new BulletManager;
        engine->AddChild(bullets);
        bullets->Init(*database);
        infantry = new InfantryManager;
        engine->AddChild(infantry);
        infantry->SetMissionLink(&missionLink);
        infantry->SetTypeDatabase(database);
        bullets->SetTarget(kTargetInfantry, infantry);
        return *infantry;
    }
    // The frames of one update of the manager's soldiers (and the other engine children).
    void Frames(int count, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < count; ++i)
            Step(dt);
    }

    Camera camera;
    RecordingPlayerLink players;
    RecordingMissionLink missionLink;
    InfantryManager* infantry = nullptr;
    BulletManager* bullets = nullptr;
};
