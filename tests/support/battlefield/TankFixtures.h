// The tank tests' world: the effects' engine (textures, particles, sound, models on the recording device),
// a path manager, recording players and mission, tank models written from descriptions with their
// textures, and the database of the effect, bullet and tank kinds read from the test's ini text.
#pragma once

#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/SplinePath.h"
#include "battlefield/tanks/LandingCraftLink.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/BattlefieldFakes.h"
#include "tests/support/battlefield/EffectsTestFixture.h"
#include "tests/support/writers/ModelFixtures.h"

#include <string>
#include <utility>
#include <vector>

namespace tanktest {

// What a test tank model holds. Node order: root "tank", "base" (with "*base" and the "tracks"), "turret"
// 40 units up (with "*turret"), "barrel" (with "*barrel"), then the muzzles at the barrel's end.
struct ModelOptions {
    // The body texture, in the model's folder; empty for none.
    std::string texture = "Tank_512.tga";
    int muzzles = 2;
    // A collision node between the barrel's collision node and the muzzles.
    bool extraCollisionNode = false;
    // Leaves out a zone's drawable node ("base", "turret", "barrel") or collision node ("*base", ...).
    std::string leaveOut;
};

inline std::string ModelDescription(const ModelOptions& o) {
    std::string d = "time 0 1\n";
    d += o.texture.empty() ? "material 1 diffuse 0.4 0.5 0.3\n" : "material 1 texture " + o.texture + "\n";
    d += "material 2 texture Tracks.tga\n";
    d += "node tank\nkey 0 0 0 0 0 0 0 1 1\n";
    auto node = [&](const std::string& name, const std::string& parent, const std::string& body) {
        if (name == o.leaveOut)
            return;
        d += "node " + name + " parent " + parent + body;
    };
    node("base", "tank", " mesh 1\nbox 0 0 20 60 100 40 0xFFFFFFFF\n");
    node("*base", o.leaveOut == "base" ? "tank" : "base", " mesh 1\nbox 0 0 20 60 100 40 0xFFFFFFFF\n");
    node("tracks", o.leaveOut == "base" ? "tank" : "base", " mesh 2\nbox 0 0 10 70 104 20 0xFFFFFFFF\n");
    std::string turretParent = o.leaveOut == "base" ? "tank" : "base";
    node("turret", turretParent, " mesh 1\nkey 0 0 0 40 0 0 0 1 1\nbox 0 0 10 40 40 20 0xFFFFFFFF\n");
    std::string turret = o.leaveOut == "turret" ? turretParent : "turret";
    node("*turret", turret, " mesh 1\nbox 0 0 10 40 40 20 0xFFFFFFFF\n");
    node("barrel", turret, " mesh 1\nkey 0 0 20 10 0 0 0 1 1\nbox 0 30 0 6 60 6 0xFFFFFFFF\n");
    std::string barrel = o.leaveOut == "barrel" ? turret : "barrel";
    node("*barrel", barrel, " mesh 1\nbox 0 30 0 6 60 6 0xFFFFFFFF\n");
    if (o.extraCollisionNode)
        d += "node *flash parent " + barrel + " mesh 1\nbox 0 62 0 4 4 4 0xFFFFFFFF\n";
    for (int i = 0; i < o.muzzles; ++i)
        d += "node muzzle" + std::to_string(i + 1) + " parent " + barrel + "\nkey 0 " +
             std::to_string(i == 0 ? -2 : 2) + " 60 0 0 0 0 1 1\n";
    return d;
}

// The keys of a tank record (CRLF lines) with the values the tests start from; extra lines follow.
inline std::string TankRecord(const std::string& name, const std::string& model,
                              const std::string& extra = "") {
    return "[Tank]\r\nname = " + name + "\r\nscoringGroup = Tanks\r\nmodelFile = " + model +
           "\r\nhealth = 100\r\nlifeTime = 10\r\nfadeTime = 4\r\nspeed = 100\r\nrange = 500, 4000\r\n"
           "pathSegmentTime = 1.5\r\npathSegmentVariation = 30\r\ntimeTillPause = 4, 6\r\n"
           "pauseTime = 3, 3\r\npauseSpeed = 0\r\nbulletType = Test Shell\r\nrof = 30\r\nvelocity = 1500\r\n"
           "turnRate = 2\r\n" +
           extra;
}

// Landing craft at the points the test sets, boat index = position in the list; records every tank handed
// to a craft.
class RecordingCraft : public LandingCraftLink {
public:
    bool IsLandingCraft(int boatIndex) const override {
        return boatIndex >= 0 && boatIndex < static_cast<int>(craft.size());
    }
    void TankArrived(int boatIndex, Tank* tank) override { arrivals.push_back({boatIndex, tank}); }
    bool IsLandingCraftNear(const platform::Vec3& point, float distanceSquared) const override {
        for (const platform::Vec3& at : craft)
            if (platform::LengthSq(at - point) <= distanceSquared)
                return true;
        return false;
    }
    std::vector<platform::Vec3> craft;
    std::vector<std::pair<int, Tank*>> arrivals;
};

class TankTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        players.groups = {{"Tanks"}};
        SetPlayerLink(&players);
        paths = new PathManager;
        engine->AddChild(paths);
        WriteModel("Models/Tank.zk3", ModelOptions());
    }
    void TearDown() override {
        if (tanks)
            SceneNode::DeleteNode(tanks);
        tanks = nullptr;
        bullets = nullptr;
        SetPlayerLink(nullptr);
        EffectsTest::TearDown();
    }
    // The model and its textures: the body texture (when named) with its charred twin, and the tracks.
    void WriteModel(const std::string& path, const ModelOptions& options) {
        modeltest::WriteDescription(path, ModelDescription(options));
        std::string modelFolder = path.substr(0, path.find_last_of('/') + 1);
        auto picture = [&](const std::string& file, uint32_t colour) {
            WriteText(modelFolder + file, tga_bytes::Build({}, {colour, colour, colour, colour}));
        };
        if (!options.texture.empty()) {
            picture(options.texture, 0xFF708040);
            picture(CharredTextureName(options.texture), 0xFF202020);
        }
        picture("Tracks.tga", 0xFF303030);
    }
    // Writes "Tanks.ini" (and "Effects.ini" when given) and builds the database of the effect kinds, the
    // projectile kinds and the tank kind; the shell "Test Shell" (armour piercing, 60 damage) and the bullet
    // "Test Bullet" (not armour piercing) are always there.
    TypeDatabase& LoadTanks(const std::string& tanksText, const std::string& effectsText = "") {
        WriteTextIfChanged("Tanks.ini", tanksText);
        const std::string sprite = "type = SPRITE\r\ntextureFile = Models\\Tracks.tga\r\nradius = 4\r\n";
        WriteTextIfChanged("Effects.ini",
                           effectsText + "[Bullet]\r\nname = Test Shell\r\ngravity = 1\r\nlife = 5\r\n" +
                               "damage = 60\r\n" + sprite +
                               "[Bullet]\r\nname = Test Bullet\r\ngravity = 0\r\n" +
                               "life = 2\r\ndamage = 60\r\narmorPiercing = false\r\n" + sprite);
        delete database;
        database = new TypeDatabase;
        RegisterEffectKinds(*database);
        RegisterBulletKinds(*database);
        RegisterTankKind(*database);
        database->LoadAll();
        return *database;
    }
    TankType* FindTank(const char* name) { return Find<TankType>(name); }

    // A manager with the test's mission and craft, as the engine's last child.
    TankManager& MakeTankManager() {
        tanks = new TankManager;
        tanks->SetMissionLink(&missionReports);
        tanks->SetLandingCraftLink(&craft);
        tanks->SetTypeDatabase(database);
        engine->AddChild(tanks);
        return *tanks;
    }
    // The bullet manager of the database, as the engine's next child.
    BulletManager& MakeBulletManager() {
        bullets = new BulletManager;
        bullets->Init(*database);
        engine->AddChild(bullets);
        return *bullets;
    }
    int ActiveBullets() const {
        int count = 0;
        for (int i = 0; bullets && i < BulletManager::kSlotCount; ++i)
            count += bullets->GetSlot(i).active && !bullets->GetSlot(i).dying ? 1 : 0;
        return count;
    }
    // Puts a tank released on land at start, heading along heading, on a straight path of six points
    // one segment apart (as a landing craft's exit path), its disembark delay 0.
    static void StartDriving(Tank& tank, const platform::Vec3& start, const platform::Vec3& heading) {
        SplinePath& path = *tank.GetPath();
        path.Truncate(0);
        const float step = tank.GetType()->speed * tank.GetType()->pathSegmentTime;
        for (int i = 0; i < 6; ++i)
            path.AddControlPoint(start + heading * (step * static_cast<float>(i)), false);
        path.SetDirection(heading);
        path.SetLastSegmentDirection(heading);
        tank.Disembark(0);
    }

    // The players know the scoring group "Tanks"; the link is theirs while the test runs.
    RecordingPlayerLink players;
    RecordingMissionLink missionReports;
    RecordingCraft craft;
    PathManager* paths = nullptr;
    TankManager* tanks = nullptr;
    BulletManager* bullets = nullptr;
};

} // namespace tanktest
