// The player tests' world: a game object with its model cache on the recording device, scripted input, the
// player files ("Player.ini", "Scoring.ini", the turret models), a small gun model of every kind, and a
// player manager set up over a type database of guns whose rounds are test records. Recording stand-ins
// for the projectiles, the HUD and the support airplanes. Header only: the programs that include it link
// the game library.
#pragma once

#include "engine/defs/TypeDatabase.h"
#include "engine/input/InputLayer.h"
#include "game/Game.h"
#include "game/player/GunInfo.h"
#include "game/player/PlayerAirSupport.h"
#include "game/player/PlayerGunfire.h"
#include "game/player/PlayerHud.h"
#include "game/player/PlayerManager.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/input/InputDevices.h"
#include "platform/system/Random.h"
#include "tests/support/engine/FatalThrow.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/engine/TestKinds.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/game/GameFixtures.h"
#include "tests/support/writers/ModelFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace playertest {

struct FiredShot {
    TypeInfo* bullet = nullptr;
    platform::Vec3 position;
    platform::Vec3 velocity;
    // Thrown shots.
    bool thrown = false;
    platform::Vec3 target;
    float flightTime = 0;
    float spinRate = 0;
    platform::Vec3 spinAxis;
};

class RecordingGunfire : public PlayerGunfire {
public:
    void Fire(TypeInfo* bullet, const platform::Vec3& position, const platform::Vec3& velocity,
              float spinRate, const platform::Vec3& spinAxis) override {
        shots.push_back({bullet, position, velocity, false, {}, 0, spinRate, spinAxis});
    }
    void FireAt(TypeInfo* bullet, const platform::Vec3& from, const platform::Vec3& target, float flightTime,
                float spinRate, const platform::Vec3& spinAxis) override {
        shots.push_back({bullet, from, {}, true, target, flightTime, spinRate, spinAxis});
    }
    void ShotDamage(const BulletSlot&, float& out, bool& piercing) const override {
        out = damage;
        piercing = armorPiercing;
    }
    std::vector<FiredShot> shots;
    float damage = 0;
    bool armorPiercing = false;
};

class RecordingHud : public PlayerHud {
public:
    void SetCrosshair(int index) override { crosshairs.push_back(index); }
    void ShowHitDirection(float angle, float fraction) override { hits.push_back({angle, fraction}); }
    void SetScorePanelScore(int slot, float fraction, int score) override {
        scores.push_back({slot, fraction, score});
    }
    void ClearScorePanel() override { panelNames.clear(); }
    int AddScorePanelName(const char* name) override {
        panelNames.push_back(name);
        return static_cast<int>(panelNames.size()) - 1;
    }
    void AddMessage(const char* text) override { messages.push_back(text); }
    struct Score {
        int slot;
        float fraction;
        int score;
    };
    std::vector<int> crosshairs;
    std::vector<std::pair<float, float>> hits;
    std::vector<Score> scores;
    std::vector<std::string> panelNames;
    std::vector<std::string> messages;
};

class CountingAirSupport : public PlayerAirSupport {
public:
    int AirStrike(int planes, TypeInfo*) override { return Call(0, planes); }
    int TorpedoRun(int planes, TypeInfo*, const platform::Vec3& d) override {
        direction = d;
        return Call(1, planes);
    }
    int BombingRun(int planes, TypeInfo*, const platform::Vec3& d) override {
        direction = d;
        return Call(2, planes);
    }
    int Call(int slot, int planes) {
        calls.push_back({slot, planes});
        return placed < 0 ? planes : placed;
    }
    // How many each call places; -1 places all asked for.
    int placed = -1;
    std::vector<std::pair<int, int>> calls;
    platform::Vec3 direction;
};

// A gun model of three barrels: the root, a level "base" mount, muzzles 1-3 along +y (muzzle 3 flashes only
// with its subflash), the shell and the ejector on the right, and a 0.1 s animation.
inline const char* const kMachineGunModel = R"(
version 5
time 0 0.1
material 1 diffuse 1 1 1
node gunroot
key 0 0 0 0 0 0 0 1 1
node basemount parent gunroot mesh 1
box 0 0 -10 10 10 4 0xFF808080
node body parent gunroot mesh 1
key 0 0 0 0 0 0 0 1 1
key 0.1 0 -2 0 0 0 0 1 1
box 0 0 0 10 30 10 0xFF606060
node muzzle1 parent gunroot
key 0 -10 100 0 0 0 0 1 1
node flash1 parent muzzle1 mesh 1
box 0 4 0 4 8 4 0xFFFFFF00
node subflash1 parent muzzle1 mesh 1
box 0 4 0 2 8 2 0xFFFFFF00
node muzzle2 parent gunroot
key 0 10 100 0 0 0 0 1 1
node flash2 parent muzzle2 mesh 1
box 0 4 0 4 8 4 0xFFFFFF00
node muzzle3 parent gunroot
key 0 0 100 10 0 0 0 1 1
node subflash3 parent muzzle3 mesh 1
box 0 4 0 2 8 2 0xFFFFFF00
node ejector parent gunroot
turn 0 6 0 0 0 0 1 -90 1
node shell parent gunroot mesh 1
key 0 6 0 0 0 0 0 1 1
box 0 0 0 1 3 1 0xFFE0B040
)";

// An artillery piece: the pitch limits -10 and 50 as the root's first two values, "recoil" with the bits of
// 2.0 and 3.0, the barrel's muzzle on the recoil node.
inline const char* const kArtilleryModel = R"(
version 5
time 0 3
material 1 diffuse 1 1 1
node piece
key 0 0 0 0 0 0 0 1 1
value -10 0
value 50 0
node elevation parent piece
turn 0 0 0 0 1 0 0 -10 1
turn 3 0 0 0 1 0 0 50 1
node recoil parent elevation mesh 1
value start 0x40000000
value end 0x40400000
key 0 0 0 0 0 0 0 1 1
key 2 0 0 0 0 0 0 1 1
key 2.5 0 -20 0 0 0 0 1 1
key 3 0 0 0 0 0 0 1 1
box 0 40 0 8 80 8 0xFF606060
node muzzle1 parent recoil
key 0 0 80 0 0 0 0 1 1
)";

inline const char* const kAimingLightModel = R"(
version 5
time 0 1
material 1 diffuse 1 1 0
node light mesh 1
box 0 0 -88 40 40 2 0xFFFFFF00
)";

// A machine gun on the three-barrel model, mouse factors 0.25 / 0.25, pitch -10 to 60, 600 rounds a
// minute; extra keys appended (they replace nothing: each key may be given once).
inline std::string MachineGunRecord(const std::string& name, const std::string& extra = "",
                                    const std::string& barrels = "numBarrels = 3\r\n"
                                                                 "endOfBarrelNodeName1 = muzzle1\r\n"
                                                                 "flashNodeName1 = flash1\r\n"
                                                                 "subFlashNodeName1 = subflash1\r\n"
                                                                 "endOfBarrelNodeName2 = muzzle2\r\n"
                                                                 "flashNodeName2 = flash2\r\n"
                                                                 "endOfBarrelNodeName3 = muzzle3\r\n"
                                                                 "subFlashNodeName3 = subflash3\r\n") {
    return "[Gun]\r\nname = " + name +
           "\r\ntype = MACHINE_GUN\r\nammoType = 30cal\r\ncrosshair = 2\r\nbulletType = Test Round\r\n"
           "rof = 600\r\nmouseMovementXFactor = 0.25\r\nmouseMovementYFactor = 0.25\r\npitch = -10, 60\r\n"
           "gunOffset = (0, 40, -20)\r\nmodelFile = Models\\TestGun.zk3\r\n" +
           barrels + "flashTime = 0.05\r\nvelocity = 5000\r\nalternateBarrels = true\r\n" +
           "maxPitchShake = 2\r\nshakeVariance = 0.5\r\n" + extra;
}

inline std::string ArtilleryRecord(const std::string& name, const std::string& extra = "") {
    return "[Gun]\r\nname = " + name +
           "\r\ntype = ARTILLERY\r\nammoType = 105mm\r\ncrosshair = 7\r\nbulletType = Test Round\r\n"
           "rof = 10\r\nmouseMovementXFactor = 0.1\r\nmouseMovementYFactor = 0.1\r\n" +
           extra +
           "gunOffset = (0, 100, -60)\r\nmodelFile = Models\\TestArtillery.zk3\r\nnumBarrels = 1\r\n"
           "endOfBarrelNodeName1 = muzzle1\r\nvelocity = 4000\r\nrecoilNodeName = recoil\r\n";
}

inline std::string GrenadeRecord(const std::string& name = "Grenade") {
    return "[Gun]\r\nname = " + name +
           "\r\ntype = GRENADE\r\nammoType = Grenade\r\ncrosshair = 10\r\nbulletType = Test Round\r\n"
           "rof = 30\r\nmouseMovementXFactor = 0.3\r\nmouseMovementYFactor = 0.3\r\npitch = -20, 40\r\n"
           "gunOffset = (10, 20, -10)\r\naimingLightModel = Models\\TestLight.zk3\r\n"
           "aimingRange = 300, 1500\r\naimingPitch = -20, 40\r\ntimeInAir = 1, 2.5\r\n";
}

inline const char* const kTestRound = "[Bullet]\r\nname = Test Round\r\n";

// The game object of the player tests: the engine's model cache, and the type database the test builds.
class PlayerTestGame : public Game {
public:
    PlayerTestGame() {
        m_modelCache = new ModelCache;
        AddChild(m_modelCache);
    }
    ~PlayerTestGame() override { Shutdown(); }
    // The database joins the tree before the players, as in the game: the players go first and let go of
    // their guns while the definitions still exist.
    void AdoptTypes(TypeDatabase* database) {
        m_typeDatabase = database;
        AddChild(database);
    }
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WorkFolder::CopyPlayerFilesTo(folder.Root());
        modeltest::WriteDescription("Models/TestGun.zk3", kMachineGunModel);
        modeltest::WriteDescription("Models/TestArtillery.zk3", kArtilleryModel);
        modeltest::WriteDescription("Models/TestLight.zk3", kAimingLightModel);
        WriteText("Rounds.ini", kTestRound);
        platform::SetInputSystem(&input);
        ASSERT_FALSE(layer.Init(false).Failed());
        layer.Poll();
        g_inputLayer = &layer;
        platform::GameSeed(3);
        game = std::make_unique<PlayerTestGame>();
        g_engine = game.get();
        g_game = game.get();
    }
    void TearDown() override {
        game.reset();
        players = nullptr;
        g_game = nullptr;
        g_engine = nullptr;
        g_inputLayer = nullptr;
        platform::SetInputSystem(nullptr);
    }
    // Makes the player manager (reading Scoring.ini), the database of every *.ini of the folder (guns of
    // the gun text given, written to "Guns.ini"), then the manager's set-up; the manager joins the game's
    // tree.
    void Start(const std::string& guns = "") {
        if (!guns.empty())
            WriteTextIfChanged("Guns.ini", guns);
        database = new TypeDatabase;
        game->AdoptTypes(database);
        players = new PlayerManager;
        game->AddChild(players);
        RegisterGunKind(*database);
        database->RegisterKind("Bullet", TestThing::Create);
        database->LoadAll();
        players->Init(&gunfire, {0, 0, 0});
        players->SetHud(&hud);
        players->SetAirSupport(&air);
    }
    GunInfo* Gun(const std::string& name) {
        return dynamic_cast<GunInfo*>(database->Find(name.c_str(), GunInfo::kCategory, false));
    }
    // A single-player seat holding the named guns, each kind of ammunition at rounds, health 100; the
    // manager is the current camera.
    void Seat(const std::vector<std::string>& guns, int rounds = 100) {
        players->StartSinglePlayer();
        players->SetLocalHealth(100);
        for (int kind = 0; kind < kAmmoKinds; ++kind)
            players->SetLocalAmmo(kind, rounds);
        for (const std::string& name : guns)
            players->AddGun(Gun(name));
        game->SetCamera(players);
    }
    // One frame of dt seconds of game time with the scripted input: polled, then the manager updated.
    void Frame(float dt = 0.05f) {
        layer.Poll();
        players->Update(dt);
    }

    WorkFolder folder;
    LogCapture logCapture;
    FatalThrow fatalThrow;
    ScopedRecordingDevice device{640, 480};
    platform::headless::ScriptedInput input;
    InputLayer layer;
    std::unique_ptr<PlayerTestGame> game;
    PlayerManager* players = nullptr;
    TypeDatabase* database = nullptr;
    RecordingGunfire gunfire;
    RecordingHud hud;
    CountingAirSupport air;
};

} // namespace playertest
