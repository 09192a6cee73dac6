// The sample data set's effects: "Effects.ini" with the game folder's particle.dat, sounds and ripple
// texture (and the projectiles its chunk explosions name) reads without a data error, every sound loads, each
// effect names what it should, and no effect that is played as a one-shot holds an endless system or an
// unlimited loop.
#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/effects/AmbientSoundsType.h"
#include "battlefield/effects/BubblySoundEffectType.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/ParticleEffectType.h"
#include "battlefield/effects/RippleEffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "tests/support/battlefield/EffectsTestFixture.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

class SampleEffectsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        const std::filesystem::path game = KORVANE_GAME_DIR;
        std::filesystem::remove_all("Sounds");
        std::filesystem::remove_all("Particles");
        for (const char* name :
             {"Sounds", "Particles", "particle.dat", "Effects.ini", "Bullets.ini", "Models"})
            std::filesystem::create_symlink(game / name, name);
        ASSERT_TRUE(particles->LoadDefinitions("particle.dat"));
        database = new TypeDatabase;
        RegisterBulletKinds(*database);
        RegisterEffectKinds(*database);
        database->LoadAll();
    }
};

// The effects that follow a unit (and are stopped with it): the only ones that may run endlessly.
const std::set<std::string> kAttachedOnly = {"Burning Small", "Burning Big", "Smoke Trail"};

} // namespace

TEST_F(SampleEffectsTest, TheSetReadsWithoutErrorsAndEverySoundLoads) {
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    int sounds = 0;
    for (int i = 0; i < database->GetRecordCount(); ++i) {
        TypeInfo* record = database->GetRecord(i);
        record->Load();
        if (auto* type = dynamic_cast<SoundEffectType*>(record)) {
            ++sounds;
            for (const SoundRange& range : type->ranges) {
                EXPECT_FALSE(range.choices.empty()) << type->GetName();
                for (const SoundChoice& choice : range.choices)
                    EXPECT_NE(choice.sound, nullptr) << choice.file;
            }
        }
    }
    EXPECT_GT(sounds, 0);
    for (int i = 0; i < database->GetRecordCount(); ++i)
        database->GetRecord(i)->Unload();
    EXPECT_EQ(sound->GetResources().Count(), 0);

    MakeManager();
    EXPECT_EQ(manager->GetAmbient(), Find<AmbientSoundsType>("Coast Ambience"));
    EXPECT_NE(manager->GetDayLoop().GetBuffer(), nullptr);
    EXPECT_NE(manager->GetNightLoop().GetBuffer(), nullptr);
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
}

TEST_F(SampleEffectsTest, EachEffectNamesItsParticlesSoundAndRipple) {
    struct Case {
        const char* effect;
        const char* particles; // null: none
        bool sound;
        const char* ripple;
    } cases[] = {
        {"Impact Water Small", "Impact Water Small Particles", true, "Ripple Small"},
        {"Impact Water Big", "Impact Water Big Particles", true, "Ripple Big"},
        {"Impact Sand", "Impact Sand Particles", true, nullptr},
        {"Impact Rock", "Impact Rock Particles", true, nullptr},
        {"Impact Metal", "Impact Metal Particles", true, nullptr},
        {"Impact Flesh", "Blood Particles", true, nullptr},
        {"Explosion Small", "Explosion Small Particles", true, nullptr},
        {"Explosion Big", "Explosion Big Particles", true, nullptr},
        {"Explosion Water", "Explosion Water Particles", true, "Ripple Big"},
        {"Burning Small", "Burning Small Particles", true, nullptr},
        {"Burning Big", "Burning Big Particles", true, nullptr},
        {"Smoke Trail", "Smoke Trail Particles", false, nullptr},
        {"Bomb Whistle", nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        EffectType* effect = Find<EffectType>(c.effect);
        ASSERT_NE(effect, nullptr) << c.effect;
        if (c.particles) {
            ASSERT_NE(effect->particleEffect, nullptr) << c.effect;
            EXPECT_EQ(effect->particleEffect->GetName(), c.particles);
            for (ParticleSystemDef* system : effect->particleEffect->systems)
                EXPECT_NE(system, nullptr) << c.effect;
        } else {
            EXPECT_EQ(effect->particleEffect, nullptr) << c.effect;
        }
        if (c.sound) {
            ASSERT_EQ(effect->soundEffects.size(), 1u) << c.effect;
            ASSERT_NE(effect->soundEffects[0], nullptr) << c.effect;
            EXPECT_EQ(effect->soundEffects[0]->GetName(), std::string(c.effect) + " Sound");
        } else {
            EXPECT_TRUE(effect->soundEffects.empty()) << c.effect;
        }
        EXPECT_EQ(effect->rippleEffect, c.ripple ? Find<RippleEffectType>(c.ripple) : nullptr) << c.effect;
        if (kAttachedOnly.count(c.effect))
            continue;
        // Played as one-shots: every system ends and no sound loops without a limit.
        if (effect->particleEffect) {
            for (ParticleSystemDef* system : effect->particleEffect->systems)
                EXPECT_GT(system->emitterLife, 0.0f) << c.effect << " " << system->name;
        }
        for (SoundEffectType* type : effect->soundEffects)
            EXPECT_FALSE(type->looping) << c.effect;
    }
    EXPECT_NE(Find<RippleEffectType>("Ripple Small")->texture, nullptr);
}

TEST_F(SampleEffectsTest, TheKeysTheSetExercises) {
    SoundEffectType* rock = Find<SoundEffectType>("Impact Rock Sound");
    ASSERT_EQ(rock->ranges.size(), 2u);
    ASSERT_EQ(rock->ranges[0].choices.size(), 2u);
    EXPECT_FLOAT_EQ(rock->ranges[0].choices[0].weight, 0.5f);
    EXPECT_FLOAT_EQ(rock->ranges[0].choices[1].weight, 0.4f);
    EXPECT_EQ(rock->ranges[1].choices.size(), 1u);
    SoundEffectType* big = Find<SoundEffectType>("Explosion Big Sound");
    EXPECT_FLOAT_EQ(big->ranges[0].pitch.min, 0.8f);
    EXPECT_FLOAT_EQ(big->ranges[0].pitch.max, 1.2f);
    SoundEffectType* small = Find<SoundEffectType>("Burning Small Sound");
    EXPECT_TRUE(small->looping && small->dieWithParticleEffect);
    EXPECT_FLOAT_EQ(small->fadePercent, 0.5f);
    SoundEffectType* large = Find<SoundEffectType>("Burning Big Sound");
    EXPECT_TRUE(large->looping && large->streaming && !large->alwaysLoaded);
    EXPECT_TRUE(Find<SoundEffectType>("Bomb Whistle Sound")->bomb);
    EXPECT_TRUE(Find<SoundEffectType>("Seagull Sound")->dontDuplicate);
    SoundEffectType* drone = Find<SoundEffectType>("Engine Drone Sound");
    EXPECT_TRUE(drone->engine && drone->doppler);
    EXPECT_FLOAT_EQ(drone->fadeInStart, 0.1f);
    EXPECT_FLOAT_EQ(drone->fullStart, 0.5f);
    EXPECT_FLOAT_EQ(drone->pitchAtRest, 0.7f);
    EXPECT_FLOAT_EQ(drone->pitchAtFullSpeed, 1.3f);
    SoundEffectType* idle = Find<SoundEffectType>("Engine Idle Sound");
    EXPECT_TRUE(idle->engine && !idle->doppler);
    EXPECT_FLOAT_EQ(idle->fullEnd, 0.2f);
    EXPECT_FLOAT_EQ(idle->fadeOutEnd, 0.8f);
    BubblySoundEffectType* sinking = Find<BubblySoundEffectType>("Sinking Bubbles");
    ASSERT_NE(sinking, nullptr);
    EXPECT_FLOAT_EQ(sinking->fadePercent.min, 0.3f);
    EXPECT_FLOAT_EQ(sinking->fadePercent.max, 0.5f);
    EXPECT_EQ(sinking->bubblySound, Find<SoundEffectType>("Bubbling Sound"));
    EXPECT_EQ(sinking->creakSound, Find<SoundEffectType>("Creak Sound"));
    AmbientSoundsType* coast = Find<AmbientSoundsType>("Coast Ambience");
    ASSERT_NE(coast, nullptr);
    EXPECT_EQ(coast->waveSound, Find<SoundEffectType>("Wave Sound"));
    EXPECT_EQ(coast->seagullSound, Find<SoundEffectType>("Seagull Sound"));
    EXPECT_EQ(coast->windSound, Find<SoundEffectType>("Wind Sound"));
}
