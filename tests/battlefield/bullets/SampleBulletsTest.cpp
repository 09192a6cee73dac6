// The sample data set's projectiles: "Bullets.ini" with the effects, models and textures of the game folder
// reads without a data error; every kind of the player's ammunition has its round, the enemy's projectiles
// have the visuals and keys they are made for, the big explosion throws the airplane debris, whose pieces
// do not start it again, and what the enemy's rounds play when they strike the seat (at the eye) is a
// sound and at most a short, faint flash.
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/ParticleEffectType.h"
#include "engine/model/Model.h"
#include "engine/particles/ParticleSystemDef.h"
#include "tests/support/battlefield/BulletsTestFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class SampleBulletsTest : public BulletsTest {
protected:
    void SetUp() override {
        BulletsTest::SetUp();
        const std::filesystem::path game = KORVANE_GAME_DIR;
        std::filesystem::remove_all("Sounds");
        std::filesystem::remove_all("Particles");
        std::filesystem::remove_all("Models");
        for (const char* name :
             {"Sounds", "Particles", "particle.dat", "Effects.ini", "Bullets.ini", "Models"})
            std::filesystem::create_symlink(game / name, name);
        ASSERT_TRUE(particles->LoadDefinitions("particle.dat"));
        database = new TypeDatabase;
        RegisterBulletKinds(*database);
        RegisterEffectKinds(*database);
        database->LoadAll();
    }
    EffectType* Effect(const char* name) { return FindIn<EffectType>(name, EffectType::kCategory); }
};

} // namespace

TEST_F(SampleBulletsTest, TheSetReadsWithoutErrors) {
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    ImpactsType* defaults = FindIn<ImpactsType>("Default Impacts", "Impacts");
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->effects[kImpactNone], nullptr);
    for (int kind = kImpactWater; kind < kImpactKindCount; ++kind)
        EXPECT_NE(defaults->effects[kind], nullptr) << ImpactsType::KeyOf(kind);
    EXPECT_EQ(defaults->effects[kImpactTank], Effect("Impact Metal"));
    EXPECT_EQ(defaults->effects[kImpactFlesh], Effect("Impact Flesh"));
    // Every record loads and unloads.
    for (int i = 0; i < database->GetRecordCount(); ++i)
        database->GetRecord(i)->Load();
    for (int i = 0; i < database->GetRecordCount(); ++i)
        database->GetRecord(i)->Unload();
}

TEST_F(SampleBulletsTest, EveryAmmunitionKindHasItsRound) {
    // Only the machine guns' rounds glance off armour.
    const struct {
        const char* ammo;
        bool armorPiercing;
    } rounds[] = {{"30cal", false},       {"45cal", false}, {"50cal", false}, {"40mm", true},
                  {"105mm", true},        {"155mm", true},  {"203mm", true},  {"Bazooka", true},
                  {"SuperBazooka", true}, {"Grenade", true}};
    for (const auto& [ammo, armorPiercing] : rounds) {
        const std::string name = std::string(ammo) + " Round";
        BulletType* round = Bullet(name.c_str());
        ASSERT_NE(round, nullptr) << name;
        EXPECT_EQ(round->armorPiercing, armorPiercing) << name;
        EXPECT_EQ(round->visual, kBulletSprite) << name;
        EXPECT_NE(round->texture, nullptr) << name;
        EXPECT_GT(round->life, 0.0f) << name;
        EXPECT_GT(round->damage + round->splashDamage, 0.0f) << name;
    }
    EXPECT_NE(Bullet("30cal Round")->ribbonTexture, nullptr);
    EXPECT_EQ(Bullet("Bazooka Round")->trailEffect, Effect("Smoke Trail"));
}

TEST_F(SampleBulletsTest, TheEnemysProjectilesHaveTheirVisualsAndKeys) {
    BulletType* mg = Bullet("Aircraft MG");
    ASSERT_NE(mg, nullptr);
    EXPECT_EQ(mg->visual, kBulletSprite);
    EXPECT_NE(mg->ribbonTexture, nullptr);
    EXPECT_EQ(mg->ribbonStartWidth, mg->ribbonEndWidth);
    BulletType* cannon = Bullet("Aircraft Cannon");
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(cannon->visual, kBulletStrip);
    EXPECT_NE(cannon->texture, nullptr);
    EXPECT_GT(cannon->ribbonStartWidth, cannon->ribbonEndWidth);
    for (const char* name : {"Bomb 250", "Dive Bomb", "Aerial Torpedo"}) {
        BulletType* model = Bullet(name);
        ASSERT_NE(model, nullptr) << name;
        EXPECT_EQ(model->visual, kBulletModel) << name;
        ASSERT_NE(model->model, nullptr) << name;
        EXPECT_TRUE(model->model->IsNodeDrawable(model->node)) << name;
        EXPECT_GT(model->splashRadius, 0.0f) << name;
        EXPECT_EQ(model->explodeEffect, Effect("Explosion Small")) << name;
    }
    EXPECT_EQ(Bullet("Bomb 250")->trailEffect, Effect("Bomb Whistle"));
    EXPECT_FLOAT_EQ(Bullet("Dive Bomb")->scale, 1.2f);
    EXPECT_TRUE(Bullet("Aerial Torpedo")->isTorpedo);
    BulletType* shell = Bullet("Naval Shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_GT(shell->drag, 0.0f);
    EXPECT_FALSE(shell->armorPiercing);
    EXPECT_EQ(Bullet("Mortar Shell")->trailEffect, Effect("Smoke Trail"));
    BulletType* incendiary = Bullet("Incendiary Round");
    ASSERT_NE(incendiary, nullptr);
    ASSERT_NE(incendiary->impacts->effects[kImpactNone], nullptr);
    // The glow is particles only.
    EXPECT_NE(incendiary->impacts->effects[kImpactNone]->particleEffect, nullptr);
    EXPECT_TRUE(incendiary->impacts->effects[kImpactNone]->soundEffects.empty());
    EXPECT_NE(FindIn<BulletType>("Wreck Splinter", BulletType::kChunkCategory), nullptr);
}

TEST_F(SampleBulletsTest, TheBigExplosionThrowsTheAirplaneDebrisOnce) {
    auto* debris = FindIn<ChunkExplosionType>("Plane Debris", ChunkExplosionType::kCategory);
    ASSERT_NE(debris, nullptr);
    ASSERT_EQ(debris->chunks.size(), 5u);
    EXPECT_TRUE(debris->explodeUp);
    for (BulletType* piece : debris->chunks) {
        EXPECT_EQ(piece->explodeEffect, nullptr);
        EXPECT_GT(piece->damage, 0.0f);
        EXPECT_LT(piece->damage, 20.0f);
    }
    EffectType* big = Effect("Explosion Big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->chunkExplosion, debris);
    MakeBullets();
    manager->TriggerEffect(big, {0, 3000, 800}, {0, 0, 0});
    EXPECT_EQ(bullets->CountActive(), 5);
    for (int i = 0; i < 60; ++i)
        bullets->Update(0.1f);
    // Falling into the sea without an ocean here: they expire and nothing threw them again.
    EXPECT_EQ(bullets->CountActive(), 0);
}

TEST_F(SampleBulletsTest, TheEnemysRoundsStrikingTheSeatLeaveTheViewClear) {
    // A hit on the seat plays at the eye: every system started there (the impact table's Player entry,
    // the round's own or the default, and its explosion) emits few particles that live a second at most
    // and are never more than half opaque; the same rounds still burst with smoke where they strike sand.
    ImpactsType* defaults = FindIn<ImpactsType>("Default Impacts", "Impacts");
    ASSERT_NE(defaults, nullptr);
    struct Case {
        const char* round;
        bool bursts; // a shell: it still bursts in fire and smoke on the beach
    } cases[] = {{"Rifle Round", false},     {"Aircraft MG", false}, {"Aircraft Cannon", false},
                 {"Tank Shell", true},       {"Mortar Shell", true}, {"Naval Shell", true},
                 {"Incendiary Round", false}};
    auto entry = [&](BulletType* round, int kind) {
        EffectType* own = round->impacts ? round->impacts->effects[kind] : nullptr;
        return own ? own : defaults->effects[kind];
    };
    auto systems = [](EffectType* effect) {
        std::vector<ParticleSystemDef*> found;
        if (effect && effect->particleEffect)
            found = effect->particleEffect->systems;
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round);
        BulletType* round = Bullet(c.round);
        ASSERT_NE(round, nullptr);
        EffectType* hit = entry(round, kImpactPlayer);
        ASSERT_NE(hit, nullptr);
        EXPECT_FALSE(hit->soundEffects.empty()) << "the hit is heard";
        std::vector<ParticleSystemDef*> atSeat = systems(hit);
        for (ParticleSystemDef* system : systems(round->explodeEffect))
            atSeat.push_back(system);
        float emitted = 0;
        for (ParticleSystemDef* system : atSeat) {
            ASSERT_NE(system, nullptr);
            SCOPED_TRACE(system->name);
            EXPECT_GT(system->emitterLife, 0.0f);
            emitted += system->curves[kCurveRate].Evaluate(0) * system->emitterLife;
            EXPECT_LE(system->curves[kCurveLife].Evaluate(0) + system->curves[kCurveLifeSpread].Evaluate(0),
                      1.0f);
            for (float age : {0.0f, 0.25f, 0.5f, 1.0f})
                EXPECT_LE(system->curves[kCurveAlpha].Evaluate(age), 0.5f);
        }
        EXPECT_LE(emitted, 8.0f) << "particles at the seat";
        std::vector<ParticleSystemDef*> onSand = systems(entry(round, kImpactSand));
        for (ParticleSystemDef* system : systems(round->explodeEffect))
            onSand.push_back(system);
        bool smoke = false;
        for (ParticleSystemDef* system : onSand)
            smoke = smoke || system->name == "SmokeBurst";
        EXPECT_EQ(smoke, c.bursts) << "on the sand";
    }
}
