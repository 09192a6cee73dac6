// The airplane tests' world: the effects' test engine (textures, particles, sound, models) with a path
// manager, the recording player link and mission, small airplane models in the zk3 writer's text form, and
// definitions read from ini text: effects, bullets and airplanes together.
#pragma once

#include "battlefield/airplanes/Airplane.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/mission/MissionLink.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathManager.h"
#include "tests/support/battlefield/BattlefieldFakes.h"
#include "tests/support/battlefield/EffectsTestFixture.h"
#include "tests/support/writers/ModelFixtures.h"

#include <string>
#include <vector>

namespace unittest {

// A hostile airplane of every section: "fuselage" with its "*", a drawn part and the four smoke points;
// beside it "wingR", "wingL", "nose" (with a propeller and a "thrust" disc) and "tail", each with its "*";
// three gun nodes (two of number 1); the bay "bay3" with two doors that open in 1.5 s and two drop points;
// a "bomb". About 400 wide and 260 long, the nose along +y.
inline const char* const kHostilePlaneModel = R"(
time 0 1.5
material 1 diffuse 1 1 1
node plane
key 0 0 0 0 0 0 0 1 1
node fuselage parent plane mesh 1
box 0 0 0 40 200 40 0xFFFFFFFF
node * parent fuselage mesh 1
box 0 0 0 44 204 44 0xFFFFFFFF
node body parent fuselage mesh 1
box 0 0 25 20 60 10 0xFFFFFFFF
node smokewingR parent fuselage
node smokewingL parent fuselage
node smokenose parent fuselage
node smoketail parent fuselage
node wingR parent plane mesh 1
box 120 0 0 200 60 10 0xFFFFFFFF
node * parent wingR mesh 1
box 120 0 0 200 64 14 0xFFFFFFFF
node aileronR parent wingR mesh 1
box 200 -35 0 40 10 6 0xFFFFFFFF
node wingL parent plane mesh 1
box -120 0 0 200 60 10 0xFFFFFFFF
node * parent wingL mesh 1
box -120 0 0 200 64 14 0xFFFFFFFF
node nose parent plane mesh 1
box 0 110 0 30 20 30 0xFFFFFFFF
node * parent nose mesh 1
box 0 110 0 34 24 34 0xFFFFFFFF
node thrust parent nose mesh 1
box 0 124 0 60 2 60 0xFFFFFFFF
node propeller parent nose mesh 1
box 0 123 0 100 4 10 0xFFFFFFFF
node tail parent plane mesh 1
box 0 -110 0 80 20 20 0xFFFFFFFF
node * parent tail mesh 1
box 0 -110 0 84 24 24 0xFFFFFFFF
node gun1 parent plane
key 0 100 20 0 0 0 0 1 1
node gun1 parent plane
key 0 -100 20 0 0 0 0 1 1
node gun2 parent plane
key 0 0 120 0 0 0 0 1 1
node bomb parent plane mesh 1
box 0 0 -30 10 40 10 0xFFFFFFFF
node bay3 parent plane
node doorL parent bay3 mesh 1
turn 0 -10 0 -20 0 1 0 0 1
turn 1.5 -10 0 -20 0 1 0 80 1
box -5 0 -20 10 40 2 0xFFFFFFFF
node doorR parent bay3 mesh 1
turn 0 10 0 -20 0 1 0 0 1
turn 1.5 10 0 -20 0 1 0 -80 1
box 5 0 -20 10 40 2 0xFFFFFFFF
node drop1 parent bay3
key 0 0 10 -25 0 0 0 1 1
node drop2 parent bay3
key 0 0 -10 -25 0 0 0 1 1
)";

// An own-side airplane: "*hull" its one collision node, a drawn body, a "thrust" disc, a gun, a "bomb" and
// a bay with one drop point.
inline const char* const kOwnPlaneModel = R"(
time 0 1
material 1 diffuse 1 1 1
node plane
key 0 0 0 0 0 0 0 1 1
node *hull parent plane mesh 1
box 0 0 0 300 200 40 0xFFFFFFFF
node body parent plane mesh 1
box 0 0 0 280 180 30 0xFFFFFFFF
node thrust parent plane mesh 1
box 0 105 0 60 2 60 0xFFFFFFFF
node gun1 parent plane
key 0 0 110 0 0 0 0 1 1
node bomb parent plane mesh 1
box 0 0 -30 10 40 10 0xFFFFFFFF
node bay1 parent plane
node drop1 parent bay1
key 0 0 0 -25 0 0 0 1 1
)";

// Effects, sounds, bullets and airplane guns the airplane records of the tests link to.
inline const char* const kAirplaneSupport =
    "[Sound Effect]\r\nname = Test Engine\r\nengine = true\r\nsound = Sounds\\Loop.wav\r\n"
    "[Sound Effect]\r\nname = Test Shot\r\nsound = Sounds\\Shot.wav\r\n"
    "[Effect]\r\nname = Test Smoke\r\nsoundEffect = Test Shot\r\n"
    "[Impacts]\r\nname = Default Impacts\r\nimpactWater = Test Smoke\r\n"
    "[Bullet]\r\nname = Test Round\r\ngravity = 0\r\nlife = 2\r\ndamage = 10\r\ntype = STRIP\r\n"
    "textureFile = Particles\\Ripple.tga\r\nlength = 10\r\nwidth = 1\r\n"
    "[Bullet]\r\nname = Test Bomb\r\ngravity = 300\r\nlife = 20\r\ndamage = 100\r\nsplashRadius = 100\r\n"
    "type = STRIP\r\ntextureFile = Particles\\Ripple.tga\r\nlength = 10\r\nwidth = 1\r\n"
    "[Airplane Gun]\r\nname = Airplane Gun 1\r\nbulletType = Test Round\r\nrof = 600, 600\r\nvelocity = "
    "3000\r\n"
    "[Airplane Gun]\r\nname = Airplane Gun 2\r\nbulletType = Test Round\r\nrof = 0, 600\r\nvelocity = "
    "2000\r\n"
    "[Airplane Gun]\r\nname = Airplane Gun 3\r\nbulletType = Test Bomb\r\nrof = 120, 120\r\nvelocity = 0\r\n";

// The keys every airplane record of the tests shares (one band of flight, no effects), each left out
// where extra gives it; kind and the kind's own keys come from the caller.
inline std::string AirplaneRecord(const std::string& name, const std::string& kind, const std::string& extra,
                                  const std::string& model = "Models\\Hostile.zk3") {
    const char* const defaults[][2] = {{"scoringGroup", "Fighters"},
                                       {"modelFile", model.c_str()},
                                       {"health", "100"},
                                       {"speed", "500"},
                                       {"altitude", "1000, 2000"},
                                       {"range", "0, 20000"},
                                       {"pathSegmentTime", "2"},
                                       {"horizontalVariation", "20"},
                                       {"verticalVariation", "10"}};
    std::string record = "[Airplane]\r\nname = " + name + "\r\ntype = " + kind + "\r\n";
    const std::string lines = "\n" + extra;
    for (const auto& entry : defaults)
        if (lines.find(std::string("\n") + entry[0] + " =") == std::string::npos)
            record += std::string(entry[0]) + " = " + entry[1] + "\r\n";
    return record + extra;
}

inline const char* const kHostileSections =
    "fuselage = fuselage\r\nrightWing = wingR\r\nleftWing = wingL\r\nnose = nose\r\ntail = tail\r\n";
inline const char* const kDiveKeys =
    "diveAltitude = 300, 800\r\ndiveRange = 1000, 6000\r\ndiveCloseRange = 300\r\ndiveYawRange = 30\r\n";

// The effect tests' world with a path manager, the fakes as the units' player link and mission, and an
// airplane manager made on demand. Definitions are read from "Airplanes.ini" beside the test's models.
class AirplaneTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        for (const char* group : {"Fighters", "Bombers", "Dive Bombers", "Kamikazes", "Flying Bombs", "None"})
            players.groups.push_back({group});
        players.aimPoint = {0, 0, 100};
        SetPlayerLink(&players);
        paths = new PathManager;
        engine->AddChild(paths);
        modeltest::WriteDescription("Models/Hostile.zk3", kHostilePlaneModel);
        modeltest::WriteDescription("Models/Own.zk3", kOwnPlaneModel);
    }
    void TearDown() override {
        // Airplanes name their types while they are deleted: they go before the definitions.
        if (airplanes)
            SceneNode::DeleteNode(airplanes);
        airplanes = nullptr;
        if (bullets)
            SceneNode::DeleteNode(bullets);
        bullets = nullptr;
        SetPlayerLink(nullptr);
        EffectsTest::TearDown();
    }
    // Writes the records (after the shared effects, bullets and guns) and reads every kind from the folder.
    TypeDatabase& LoadAirplanes(const std::string& records) {
        WriteTextIfChanged("Airplanes.ini", std::string(kAirplaneSupport) + records);
        delete database;
        database = new TypeDatabase;
        RegisterEffectKinds(*database);
        RegisterBulletKinds(*database);
        RegisterAirplaneKinds(*database);
        database->LoadAll();
        return *database;
    }
    AirplaneType* Type(const char* name) {
        return database ? dynamic_cast<AirplaneType*>(database->Find(name, AirplaneType::kCategory, false))
                        : nullptr;
    }
    // The record loaded for play (its model held).
    AirplaneType* Loaded(const char* name) {
        AirplaneType* type = Type(name);
        if (type)
            type->Load();
        return type;
    }
    // The manager, the engine's last child, with the effect manager made first so that sounds play.
    AirplaneManager& MakeAirplanes() {
        if (!manager)
            MakeManager();
        airplanes = new AirplaneManager;
        engine->AddChild(airplanes);
        airplanes->SetMissionLink(&kills);
        airplanes->SetTypeDatabase(database);
        return *airplanes;
    }

    // The bullet manager, flying the airplanes' rounds and testing them against the airplane manager (made
    // first when there is none yet); an engine child before it, updated first.
    BulletManager& MakeBullets() {
        if (!airplanes)
            MakeAirplanes();
        bullets = new BulletManager;
        engine->AddChild(bullets);
        bullets->Init(*database);
        bullets->SetTarget(kTargetAirplanes, airplanes);
        return *bullets;
    }

    RecordingPlayerLink players;
    RecordingMissionLink kills;
    BulletManager* bullets = nullptr;
    PathManager* paths = nullptr;
    AirplaneManager* airplanes = nullptr;
};

} // namespace unittest
