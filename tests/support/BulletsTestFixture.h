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
#include "tests/support/EffectsTestFixture.h"
#include "tests/support/ModelFixtures.h"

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
        // The manager is a child of the engine; it goes with the engine's children.
        bullets = nullptr;
        EffectsTest::TearDown();
    }

    // Writes "Bullets.ini" and "Effects.ini" and builds a database of the projectile and effect kinds.
    TypeDatabase& LoadBullets(const std::string& bulletsText, const std::string& effectsText = "") {
        WriteText("Bullets.ini", bulletsText);
        WriteText("Effects.ini", effectsText);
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
    // A bullet manager initialised from the database, as the engine's last child.
    BulletManager& MakeBullets(BulletManager::SinglePlayerQuery isSinglePlayer = nullptr) {
        bullets = new BulletManager(isSinglePlayer);
        engine->AddChild(bullets);
        bullets->Init(*database);
        return *bullets;
    }

    BulletManager* bullets = nullptr;
};
