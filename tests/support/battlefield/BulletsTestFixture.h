// The bullet tests' world: the effects world (engine, textures, particles, sound, models) with the
// projectile kinds registered beside the effect kinds, a small debris model, sprite textures, and
// recording targets that write every hit test and splash into one shared call log.
#pragma once

#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletTarget.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/bullets/ChunkExplosionType.h"
#include "battlefield/bullets/ImpactsType.h"
#include "battlefield/environment/Ocean.h"
#include "tests/support/battlefield/EffectsTestFixture.h"
#include "tests/support/battlefield/EnvironmentFixtures.h"
#include "tests/support/writers/ModelFixtures.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bullettest {

// Five drawable pieces, the middle one scaled 2, and three collision-only nodes between them.
inline const char* const kDebrisModel = R"(
time 0 1
material 1 diffuse 0.6 0.6 0.6
node debris
key 0 0 0 0 0 0 0 1 1
node plate parent debris mesh 1
box 0 0 0 10 10 2 0xFFFFFFFF
node *plate parent debris mesh 1
box 0 0 0 10 10 2 0xFFFFFFFF
node rib parent debris mesh 1
box 0 0 0 2 20 2 0xFFFFFFFF
node *rib parent debris mesh 1
box 0 0 0 2 20 2 0xFFFFFFFF
node wheel parent debris mesh 1
key 0 0 0 0 0 0 0 1 2
box 0 0 0 6 6 6 0xFFFFFFFF
node strut parent debris mesh 1
box 0 0 0 2 2 12 0xFFFFFFFF
node *strut parent debris mesh 1
box 0 0 0 2 2 12 0xFFFFFFFF
node flap parent debris mesh 1
box 0 0 0 8 4 1 0xFFFFFFFF
node anchor parent debris
key 0 0 5 0 0 0 0 1 1
)";

// One line of the call log per target call.
struct TargetCall {
    std::string target;
    std::string call; // "hit" or "splash"
    platform::Vec3 start, end;
    bool remote = false;
    bool firedByPlayer = false;
    float radius = 0, damage = 0;
    bool armorPiercing = false;
};

// A target that logs its calls and answers a hit test with its answer, at hitPoint, when accept says so
// (every step when accept is empty).
class RecordingTarget : public BulletTarget {
public:
    RecordingTarget(const char* name, std::vector<TargetCall>& log) : m_name(name), m_log(log) {}

    ImpactKind HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd, const BulletSlot& slot,
                       platform::Vec3* hit) override {
        TargetCall call;
        call.target = m_name;
        call.call = "hit";
        call.start = stepStart;
        call.end = stepEnd;
        call.remote = slot.remote;
        call.firedByPlayer = slot.firedByPlayer;
        m_log.push_back(call);
        if (answer == kImpactNone || (accept && !accept(stepStart, stepEnd)))
            return kImpactNone;
        *hit = hitPoint;
        return answer;
    }
    void SplashDamage(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                      bool firedByPlayer) override {
        TargetCall call;
        call.target = m_name;
        call.call = "splash";
        call.start = centre;
        call.radius = radius;
        call.damage = damage;
        call.armorPiercing = armorPiercing;
        call.firedByPlayer = firedByPlayer;
        m_log.push_back(call);
    }

    ImpactKind answer = kImpactNone;
    platform::Vec3 hitPoint;
    std::function<bool(const platform::Vec3&, const platform::Vec3&)> accept;

private:
    std::string m_name;
    std::vector<TargetCall>& m_log;
};

// An effect that played: the particle system it started and where.
struct PlayedEffect {
    std::string system;
    platform::Vec3 position;
};

// The impact world of the flight tests: every impact kind has an effect whose particle system is named after
// it ("Water Puff" ... "Flesh Puff"); "Default Impacts" names them all but impactNone.
inline const char* const kImpactSystems[] = {
    "Air Puff",  "Water Puff", "Sand Puff",  "Rock Puff", "Player Puff", "Plane Puff", "Boat Puff",
    "Ship Puff", "Tank Puff",  "Flesh Puff", "Own Puff",  "Boom Puff",   "Trail Puff"};

inline const char* const kImpactEffects = "[Particle Effect]\nname = Air Particles\nsystem = Air Puff\n"
                                          "[Particle Effect]\nname = Water Particles\nsystem = Water Puff\n"
                                          "[Particle Effect]\nname = Sand Particles\nsystem = Sand Puff\n"
                                          "[Particle Effect]\nname = Rock Particles\nsystem = Rock Puff\n"
                                          "[Particle Effect]\nname = Player Particles\nsystem = Player Puff\n"
                                          "[Particle Effect]\nname = Plane Particles\nsystem = Plane Puff\n"
                                          "[Particle Effect]\nname = Boat Particles\nsystem = Boat Puff\n"
                                          "[Particle Effect]\nname = Ship Particles\nsystem = Ship Puff\n"
                                          "[Particle Effect]\nname = Tank Particles\nsystem = Tank Puff\n"
                                          "[Particle Effect]\nname = Flesh Particles\nsystem = Flesh Puff\n"
                                          "[Particle Effect]\nname = Own Particles\nsystem = Own Puff\n"
                                          "[Particle Effect]\nname = Boom Particles\nsystem = Boom Puff\n"
                                          "[Particle Effect]\nname = Trail Particles\nsystem = Trail Puff\n"
                                          "[Effect]\nname = Air\nparticleEffect = Air Particles\n"
                                          "[Effect]\nname = Water\nparticleEffect = Water Particles\n"
                                          "[Effect]\nname = Sand\nparticleEffect = Sand Particles\n"
                                          "[Effect]\nname = Rock\nparticleEffect = Rock Particles\n"
                                          "[Effect]\nname = Player\nparticleEffect = Player Particles\n"
                                          "[Effect]\nname = Plane\nparticleEffect = Plane Particles\n"
                                          "[Effect]\nname = Boat\nparticleEffect = Boat Particles\n"
                                          "[Effect]\nname = Ship\nparticleEffect = Ship Particles\n"
                                          "[Effect]\nname = Tank\nparticleEffect = Tank Particles\n"
                                          "[Effect]\nname = Flesh\nparticleEffect = Flesh Particles\n"
                                          "[Effect]\nname = Own\nparticleEffect = Own Particles\n"
                                          "[Effect]\nname = Boom\nparticleEffect = Boom Particles\n"
                                          "[Effect]\nname = Trail\nparticleEffect = Trail Particles\n";

inline const char* const kDefaultImpacts = "[Impacts]\nname = Default Impacts\nimpactWater = Water\n"
                                           "impactSand = Sand\nimpactRock = Rock\nimpactPlayer = Player\n"
                                           "impactAirplane = Plane\nimpactBoat = Boat\nimpactShip = Ship\n"
                                           "impactTank = Tank\nimpactFlesh = Flesh\n";

} // namespace bullettest

class BulletsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        WriteText("Models/BulletSprite.tga", tga_bytes::Build({}, {0xFFFFFFFF, 0, 0, 0xFFFFFFFF}));
        WriteText("Models/Tracer.tga", tga_bytes::Build({}, {0xFFFFFFFF, 0, 0, 0xFFFFFFFF}));
        modeltest::WriteDescription("Models/Debris.zk3", bullettest::kDebrisModel);
    }
    void TearDown() override {
        // The manager and the ocean are children of the engine; they go with the engine's children.
        bullets = nullptr;
        ocean = nullptr;
        EffectsTest::TearDown();
    }

    // The particle systems of the impact world, then the database of the projectile text over the impact
    // effects and "Default Impacts".
    TypeDatabase& LoadImpactWorld(const std::string& bulletsText) {
        for (const char* system : bullettest::kImpactSystems)
            Define(system, 5);
        return LoadBullets(std::string(bullettest::kDefaultImpacts) + bulletsText,
                           bullettest::kImpactEffects);
    }
    // The fixture level of the environment tests as the ocean (g_ocean), a child of the engine.
    void MakeOcean() {
        envtest::WriteFixtureIsland();
        ocean = new Ocean;
        engine->AddChild(ocean);
        // The first frame keeps "*island" out of the collision tests, as every frame does.
        ocean->Update(0);
    }
    // The recording targets, handed to the manager.
    void HandOverTargets() { bullets->SetTargets({&airplanes, &player, &infantry, &tanks, &boats}); }
    // The effects started since the last call (their particle systems and where), in start order; then every
    // system is stopped. Trail systems are left running unless takeTrails.
    std::vector<bullettest::PlayedEffect> TakePlayed(bool takeTrails = false) {
        std::vector<bullettest::PlayedEffect> played;
        for (int i = 0; i < ParticleManager::kMaxSystems; ++i) {
            ParticleSystem& system = particles->GetSystem(i);
            if (!system.active || system.ending || !system.definition)
                continue;
            const std::string name = system.definition->name;
            if (name == "Trail Puff" && !takeTrails)
                continue;
            played.push_back({name, {system.matrix.m[3][0], system.matrix.m[3][1], system.matrix.m[3][2]}});
            particles->EndSystem(&system);
        }
        // Ended systems are freed by the next update.
        particles->Update(0);
        return played;
    }
    static std::vector<std::string> Names(const std::vector<bullettest::PlayedEffect>& played) {
        std::vector<std::string> names;
        for (const bullettest::PlayedEffect& effect : played)
            names.push_back(effect.system);
        return names;
    }
    // The calls of the log as "target call" lines, then the log is emptied.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> lines;
        for (const bullettest::TargetCall& call : calls)
            lines.push_back(call.target + " " + call.call);
        calls.clear();
        return lines;
    }

    // Writes "Bullets.ini" and "Effects.ini" and builds a database of the projectile and effect kinds.
    TypeDatabase& LoadBullets(const std::string& bulletsText, const std::string& effectsText = "") {
        WriteTextIfChanged("Bullets.ini", bulletsText);
        WriteTextIfChanged("Effects.ini", effectsText);
        delete database;
        database = new TypeDatabase;
        RegisterBulletKinds(*database);
        RegisterEffectKinds(*database);
        database->LoadAll();
        return *database;
    }
    template <class T> T* FindIn(const char* name, const char* category) {
        return database ? dynamic_cast<T*>(database->Find(name, category, false)) : nullptr;
    }
    BulletType* Bullet(const char* name) { return FindIn<BulletType>(name, BulletType::kCategory); }
    // A bullet manager initialised from the database, as the engine's last child, after an effect manager
    // (made first when there is none).
    BulletManager& MakeBullets(BulletManager::SinglePlayerQuery isSinglePlayer = nullptr) {
        if (!manager)
            MakeManager();
        bullets = new BulletManager(isSinglePlayer);
        engine->AddChild(bullets);
        bullets->Init(*database);
        return *bullets;
    }

    BulletManager* bullets = nullptr;
    Ocean* ocean = nullptr;
    std::vector<bullettest::TargetCall> calls;
    bullettest::RecordingTarget airplanes{"airplanes", calls};
    bullettest::RecordingTarget player{"player", calls};
    bullettest::RecordingTarget infantry{"infantry", calls};
    bullettest::RecordingTarget tanks{"tanks", calls};
    bullettest::RecordingTarget boats{"boats", calls};
};
