// The six effect definition kinds read from ini text: sound bands and their weighted choices, the engine
// values, the flags' defaults, loading and unloading of the wave files, the data errors, and the links.
#include "battlefield/effects/AmbientSoundsType.h"
#include "battlefield/effects/BubblySoundEffectType.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/ParticleEffectType.h"
#include "battlefield/effects/RippleEffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "engine/core/Settings.h"
#include "engine/render/Texture.h"
#include "engine/sound/SoundResource.h"
#include "tests/support/battlefield/EffectsTestFixture.h"

#include <string>
#include <vector>

namespace {

class EffectDefinitionsTest : public EffectsTest {};

std::vector<float> Weights(const SoundRange& range) {
    std::vector<float> weights;
    for (const SoundChoice& choice : range.choices)
        weights.push_back(choice.weight);
    return weights;
}

} // namespace

TEST_F(EffectDefinitionsTest, BandsTakeTheirOwnLinesAndWeights) {
    Load("[Sound Effect]\n"
         "name = Two Thirties\n"
         "range = 0, 1000\n"
         "volume = 0.2, 0.9\n"
         "sound = 30, Sounds\\Shot.wav\n"
         "sound = 30, Sounds\\Other.wav\n"
         "range = 2000, 30000\n"
         "pitch = 0.5, 0.7\n"
         "sound = Sounds\\Far.wav\n"
         "[Sound Effect]\n"
         "name = Three Plain\n"
         "sound = Sounds\\Shot.wav\n"
         "sound = Sounds\\Other.wav\n"
         "sound = Sounds\\Far.wav\n");
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});

    SoundEffectType* two = Find<SoundEffectType>("Two Thirties");
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->ranges.size(), 2u);
    const SoundRange& near = two->ranges[0];
    EXPECT_EQ(near.minDistance, 0.0f);
    EXPECT_EQ(near.maxDistance, 1000.0f);
    EXPECT_EQ(near.volume.min, 0.2f);
    EXPECT_EQ(near.volume.max, 0.9f);
    // The pitch line belongs to the second band: the first keeps its default.
    EXPECT_EQ(near.pitch.min, 1.0f);
    EXPECT_EQ(near.pitch.max, 1.0f);
    ASSERT_EQ(near.choices.size(), 2u);
    EXPECT_FLOAT_EQ(near.choices[0].weight, 0.3f);
    EXPECT_FLOAT_EQ(near.choices[1].weight, 0.3f);
    EXPECT_STREQ(near.choices[1].file, "Sounds\\Other.wav");
    const SoundRange& far = two->ranges[1];
    EXPECT_EQ(far.minDistance, 2000.0f);
    EXPECT_EQ(far.maxDistance, 30000.0f);
    // No volume line in the second band: the default, though the first band has one.
    EXPECT_EQ(far.volume.min, 0.0f);
    EXPECT_EQ(far.volume.max, 1.0f);
    EXPECT_EQ(far.pitch.min, 0.5f);
    EXPECT_EQ(far.pitch.max, 0.7f);
    EXPECT_EQ(Weights(far), std::vector<float>{1.0f});

    SoundEffectType* three = Find<SoundEffectType>("Three Plain");
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->ranges.size(), 1u);
    // No range line: one band from 300 to 30000.
    EXPECT_EQ(three->ranges[0].minDistance, 300.0f);
    EXPECT_EQ(three->ranges[0].maxDistance, 30000.0f);
    EXPECT_EQ(Weights(three->ranges[0]), (std::vector<float>{1 / 3.0f, 1 / 3.0f, 1 / 3.0f}));
}

TEST_F(EffectDefinitionsTest, FlagsAndEngineValues) {
    Load("[Sound Effect]\n"
         "name = Plain\n"
         "sound = Sounds\\Shot.wav\n"
         "[Sound Effect]\n"
         "name = Burning\n"
         "alwaysLoaded = false\n"
         "streaming = true\n"
         "looping = true\n"
         "fadePercent = 0.5\n"
         "dontDuplicate = true\n"
         "bomb = true\n"
         "sound = Sounds\\Loop.wav\n"
         "[Sound Effect]\n"
         "name = Loop Alive\n"
         "looping = true\n"
         "dieWithPE = false\n"
         "sound = Sounds\\Loop.wav\n"
         "[Sound Effect]\n"
         "name = Fade Out\n"
         "engine = true\n"
         "engineFade = 0.8, 0.2\n"
         "doppler = false\n"
         "sound = Sounds\\Loop.wav\n"
         "[Sound Effect]\n"
         "name = Fade In\n"
         "engine = true\n"
         "engineFade = 0.1, 0.5\n"
         "enginePitch = 0.7, 1.3\n"
         "sound = Sounds\\Loop.wav\n");
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    struct Case {
        const char* name;
        bool alwaysLoaded, streaming, looping;
        float fadePercent;
        bool dontDuplicate, engine, bomb, dieWithPE, doppler;
        float fadeInStart, fullStart, fullEnd, fadeOutEnd, pitchAtRest, pitchAtFullSpeed;
    } cases[] = {
        {"Plain", true, false, false, 0.3f, false, false, false, false, false, 0, 0, 1, 1, 1, 1},
        // dieWithPE follows the looping flag.
        {"Burning", false, true, true, 0.5f, true, false, true, true, false, 0, 0, 1, 1, 1, 1},
        {"Loop Alive", true, false, true, 0.3f, false, false, false, false, false, 0, 0, 1, 1, 1, 1},
        // Full up to 0.2, silent from 0.8; an engine sound loops (and so dies with particles); doppler off.
        {"Fade Out", true, false, true, 0.3f, false, true, false, true, false, 0, 0, 0.2f, 0.8f, 1, 1},
        // Silent at rest, fading in between 0.1 and 0.5; doppler follows the engine flag.
        {"Fade In", true, false, true, 0.3f, false, true, false, true, true, 0.1f, 0.5f, 1, 1, 0.7f, 1.3f},
    };
    for (const Case& c : cases) {
        SoundEffectType* type = Find<SoundEffectType>(c.name);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->alwaysLoaded, c.alwaysLoaded) << c.name;
        EXPECT_EQ(type->streaming, c.streaming) << c.name;
        EXPECT_EQ(type->looping, c.looping) << c.name;
        EXPECT_FLOAT_EQ(type->fadePercent, c.fadePercent) << c.name;
        EXPECT_EQ(type->dontDuplicate, c.dontDuplicate) << c.name;
        EXPECT_EQ(type->engine, c.engine) << c.name;
        EXPECT_EQ(type->bomb, c.bomb) << c.name;
        EXPECT_EQ(type->dieWithParticleEffect, c.dieWithPE) << c.name;
        EXPECT_EQ(type->doppler, c.doppler) << c.name;
        EXPECT_FLOAT_EQ(type->fadeInStart, c.fadeInStart) << c.name;
        EXPECT_FLOAT_EQ(type->fullStart, c.fullStart) << c.name;
        EXPECT_FLOAT_EQ(type->fullEnd, c.fullEnd) << c.name;
        EXPECT_FLOAT_EQ(type->fadeOutEnd, c.fadeOutEnd) << c.name;
        EXPECT_FLOAT_EQ(type->pitchAtRest, c.pitchAtRest) << c.name;
        EXPECT_FLOAT_EQ(type->pitchAtFullSpeed, c.pitchAtFullSpeed) << c.name;
    }
}

TEST_F(EffectDefinitionsTest, LoadTakesTheFilesAndUnloadGivesThemBack) {
    Load("[Sound Effect]\n"
         "name = Varied\n"
         "pitch = 0.8, 1.2\n"
         "sound = Sounds\\Shot.wav\n"
         "[Sound Effect]\n"
         "name = Engine\n"
         "engine = true\n"
         "sound = Sounds\\Loop.wav\n"
         "[Sound Effect]\n"
         "name = Steady\n"
         "sound = Sounds\\Other.wav\n");
    SoundEffectType* varied = Find<SoundEffectType>("Varied");
    SoundEffectType* engineSound = Find<SoundEffectType>("Engine");
    SoundEffectType* steady = Find<SoundEffectType>("Steady");
    for (SoundEffectType* type : {varied, engineSound, steady})
        type->Load();
    struct Case {
        SoundEffectType* type;
        int copies;
        bool separate, looping;
    } cases[] = {
        {varied, 1, true, false},     // its pitch varies: copies of their own
        {engineSound, 3, true, true}, // three voices; doppler needs separate copies too
        {steady, 1, false, false},
    };
    for (const Case& c : cases) {
        SoundResource* resource = c.type->ranges[0].choices[0].sound;
        ASSERT_NE(resource, nullptr) << c.type->GetName();
        EXPECT_EQ(resource->GetCopyCount(), c.copies) << c.type->GetName();
        EXPECT_EQ(resource->HasSeparateCopies(), c.separate) << c.type->GetName();
        EXPECT_EQ(resource->IsLooping(), c.looping) << c.type->GetName();
    }
    // A second Load (a cycle of links) takes nothing more.
    steady->Load();
    EXPECT_EQ(steady->ranges[0].choices[0].sound->GetReferenceCount(), 1);
    for (SoundEffectType* type : {varied, engineSound, steady})
        type->Unload();
    EXPECT_EQ(steady->ranges[0].choices[0].sound, nullptr);
    EXPECT_EQ(FindSoundResource("Sounds\\Other.wav"), nullptr);
}

TEST_F(EffectDefinitionsTest, AFileThatCannotBeLoadedIsFatal) {
    Load("[Sound Effect]\n"
         "name = Missing\n"
         "sound = Sounds\\Nowhere.wav\n");
    try {
        Find<SoundEffectType>("Missing")->Load();
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& fatal) {
        EXPECT_EQ(std::string(fatal.what()),
                  "failed to load sound Sounds\\Nowhere.wav, see Missing : Effects.ini");
    }
}

TEST_F(EffectDefinitionsTest, DataErrors) {
    Define("Known", 1);
    Load("[Sound Effect]\n"
         "name = Too Much\n"
         "sound = 60, Sounds\\Shot.wav\n"
         "sound = 50, Sounds\\Other.wav\n"
         "[Sound Effect]\n"
         "name = Exactly Full\n"
         "sound = 30, Sounds\\Shot.wav\n"
         "sound = 30, Sounds\\Other.wav\n"
         "sound = 40, Sounds\\Far.wav\n"
         "[Sound Effect]\n"
         "name = Two Band Engine\n"
         "engine = true\n"
         "range = 0, 1000\n"
         "sound = Sounds\\Loop.wav\n"
         "range = 1000, 5000\n"
         "sound = Sounds\\Loop.wav\n"
         "[Particle Effect]\n"
         "name = Sparks\n"
         "system = Known\n"
         "system = Unknown\n");
    EXPECT_EQ(folder.ErrorLines(),
              (std::vector<std::string>{
                  "percents for the sounds exceeds 100%, see Too Much : Effects.ini",
                  "engine sounds must have only one set of sounds (you have 2 sound ranges), see Two Band "
                  "Engine : Effects.ini",
                  "failed to find particle system Unknown, see Sparks : Effects.ini, and particle.dat",
              }));
}

TEST_F(EffectDefinitionsTest, ParticleEffectsKeepTheirOrderWithNullForUnknownNames) {
    ParticleSystemDef* known = Define("Known", 1);
    ParticleSystemDef* other = Define("Other", 2);
    Load("[Particle Effect]\n"
         "name = Sparks\n"
         "system = other\n"
         "system = Unknown\n"
         "system = KNOWN\n");
    ParticleEffectType* sparks = Find<ParticleEffectType>("Sparks");
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->systems, (std::vector<ParticleSystemDef*>{other, nullptr, known}));
}

TEST_F(EffectDefinitionsTest, ABandsVolumeAndPitchMayStandBeforeOrAfterItsRangeLine) {
    struct Case {
        const char* name;
        const char* lines;
        // Per band: volume min and max, pitch min and max, the files of its choices.
        std::vector<std::vector<float>> values;
        std::vector<std::vector<std::string>> files;
    };
    const std::vector<Case> cases = {
        {"After",
         "range = 0, 1000\nvolume = 0.2, 0.9\npitch = 0.8, 1.2\nsound = Sounds\\Shot.wav\n"
         "range = 1000, 30000\nvolume = 0.1, 0.5\npitch = 0.6, 0.9\nsound = Sounds\\Far.wav\n",
         {{0.2f, 0.9f, 0.8f, 1.2f}, {0.1f, 0.5f, 0.6f, 0.9f}},
         {{"Sounds\\Shot.wav"}, {"Sounds\\Far.wav"}}},
        {"Before",
         "volume = 0.2, 0.9\npitch = 0.8, 1.2\nrange = 0, 1000\nsound = Sounds\\Shot.wav\n"
         "volume = 0.1, 0.5\npitch = 0.6, 0.9\nrange = 1000, 30000\nsound = Sounds\\Far.wav\n",
         {{0.2f, 0.9f, 0.8f, 1.2f}, {0.1f, 0.5f, 0.6f, 0.9f}},
         {{"Sounds\\Shot.wav"}, {"Sounds\\Far.wav"}}},
        // Each band in its own order; the first band's sound lines follow its range line.
        {"Mixed",
         "pitch = 0.8, 1.2\nrange = 0, 1000\nvolume = 0.2, 0.9\nsound = Sounds\\Shot.wav\n"
         "sound = Sounds\\Other.wav\nrange = 1000, 30000\nvolume = 0.1, 0.5\nsound = Sounds\\Far.wav\n",
         {{0.2f, 0.9f, 0.8f, 1.2f}, {0.1f, 0.5f, 1, 1}},
         {{"Sounds\\Shot.wav", "Sounds\\Other.wav"}, {"Sounds\\Far.wav"}}},
        // A band's lines after the next range line stay that band's: the first keeps the defaults.
        {"Second only",
         "range = 0, 1000\nsound = Sounds\\Shot.wav\n"
         "range = 1000, 30000\npitch = 0.6, 0.9\nvolume = 0.1, 0.5\nsound = Sounds\\Far.wav\n",
         {{0, 1, 1, 1}, {0.1f, 0.5f, 0.6f, 0.9f}},
         {{"Sounds\\Shot.wav"}, {"Sounds\\Far.wav"}}},
        // Without a range line the one band takes every line, the sounds before the volume too.
        {"No range",
         "sound = Sounds\\Shot.wav\nvolume = 0.3, 0.7\nsound = Sounds\\Far.wav\n",
         {{0.3f, 0.7f, 1, 1}},
         {{"Sounds\\Shot.wav", "Sounds\\Far.wav"}}},
    };
    std::string text;
    for (const Case& c : cases)
        text += std::string("[Sound Effect]\nname = ") + c.name + "\n" + c.lines;
    Load(text);
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundEffectType* effect = Find<SoundEffectType>(c.name);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->ranges.size(), c.values.size());
        for (size_t band = 0; band < c.values.size(); ++band) {
            const SoundRange& range = effect->ranges[band];
            EXPECT_EQ(
                (std::vector<float>{range.volume.min, range.volume.max, range.pitch.min, range.pitch.max}),
                c.values[band])
                << "band " << band;
            std::vector<std::string> files;
            for (const SoundChoice& choice : range.choices)
                files.push_back(choice.file);
            EXPECT_EQ(files, c.files[band]) << "band " << band;
        }
    }
}

TEST_F(EffectDefinitionsTest, WithoutLoadSoundsTheSoundLinesAreTakenButNoFileIsKept) {
    SetSettingInt("", "LoadSounds", 0);
    Load("[Sound Effect]\n"
         "name = Silent\n"
         "range = 0, 1000\n"
         "sound = 50, Sounds\\Shot.wav\n"
         "sound = 50, Sounds\\Other.wav\n"
         "range = 1000, 5000\n"
         "volume = 0.1, 0.4\n"
         "sound = Sounds\\Far.wav\n");
    SetSettingInt("", "LoadSounds", 1);
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    SoundEffectType* silent = Find<SoundEffectType>("Silent");
    ASSERT_NE(silent, nullptr);
    ASSERT_EQ(silent->ranges.size(), 2u);
    EXPECT_TRUE(silent->ranges[0].choices.empty());
    EXPECT_TRUE(silent->ranges[1].choices.empty());
    EXPECT_EQ(silent->ranges[1].volume.max, 0.4f);
    silent->Load();
    EXPECT_EQ(sound->GetResources().Count(), 0);
}

TEST_F(EffectDefinitionsTest, BubblyAmbientRippleAndEffectRecordsLinkByName) {
    ParticleSystemDef* splash = Define("Splash", 1);
    Load("[Sound Effect]\n"
         "name = Bubbling\n"
         "looping = true\n"
         "sound = Sounds\\Bubble.wav\n"
         "[Sound Effect]\n"
         "name = Creak\n"
         "sound = Sounds\\Creak.wav\n"
         "[Bubbly Sound Effect]\n"
         "name = Sinking\n"
         "bubblySoundEffect = Bubbling\n"
         "fadePercent = 30, 50\n"
         "creakSoundEffect = Creak\n"
         "creakFreq = 3, 6\n"
         "[Bubbly Sound Effect]\n"
         "name = Shares\n"
         "bubblySoundEffect = Bubbling\n"
         "fadePercent = 0.2, 0.4\n"
         "creakSoundEffect = Creak\n"
         "creakFreq = 1, 2\n"
         "[Ambient Sounds]\n"
         "name = Coast\n"
         "loopingDaySound = Sounds\\Loop.wav\n"
         "loopingNightSound = Sounds\\Bubble.wav\n"
         "waveSoundEffect = Creak\n"
         "seagullRange = 500, 2000\n"
         "seagullFreq = 5, 15\n"
         "seagullSoundEffect = Creak\n"
         "windFreq = 10, 20\n"
         "windSoundEffect = Bubbling\n"
         "[Ripple Effect]\n"
         "name = Ring\n"
         "startSize = 10, 20\n"
         "expandRate = 30, 40\n"
         "lifeTime = 4, 5\n"
         "fadeTime = 2, 3\n"
         "textureFile = Particles\\Ripple.tga\n"
         "[Particle Effect]\n"
         "name = Splash Particles\n"
         "system = Splash\n"
         "[Effect]\n"
         "name = Splash\n"
         "particleEffect = Splash Particles\n"
         "soundEffect = Creak\n"
         "soundEffect = Nothing Of That Name\n"
         "soundEffect = Bubbling\n"
         "rippleEffect = Ring\n");
    EXPECT_EQ(folder.ErrorLines(),
              std::vector<std::string>{"could not find type info for Nothing Of That Name, see Splash"});
    SoundEffectType* bubbling = Find<SoundEffectType>("Bubbling");
    SoundEffectType* creak = Find<SoundEffectType>("Creak");

    BubblySoundEffectType* sinking = Find<BubblySoundEffectType>("Sinking");
    ASSERT_NE(sinking, nullptr);
    EXPECT_EQ(sinking->bubblySound, bubbling);
    EXPECT_EQ(sinking->creakSound, creak);
    // Percentages above 1 become shares.
    EXPECT_FLOAT_EQ(sinking->fadePercent.min, 0.3f);
    EXPECT_FLOAT_EQ(sinking->fadePercent.max, 0.5f);
    EXPECT_EQ(sinking->creakFrequency.min, 3.0f);
    EXPECT_EQ(sinking->creakFrequency.max, 6.0f);
    EXPECT_FLOAT_EQ(Find<BubblySoundEffectType>("Shares")->fadePercent.max, 0.4f);

    AmbientSoundsType* coast = Find<AmbientSoundsType>("Coast");
    ASSERT_NE(coast, nullptr);
    EXPECT_STREQ(coast->loopingDaySound, "Sounds\\Loop.wav");
    EXPECT_STREQ(coast->loopingNightSound, "Sounds\\Bubble.wav");
    EXPECT_EQ(coast->waveSound, creak);
    EXPECT_EQ(coast->seagullSound, creak);
    EXPECT_EQ(coast->windSound, bubbling);
    EXPECT_EQ(coast->seagullRange.max, 2000.0f);
    EXPECT_EQ(coast->seagullFrequency.min, 5.0f);
    EXPECT_EQ(coast->windFrequency.max, 20.0f);
    // Loading the record loads the sounds it links.
    coast->Load();
    EXPECT_NE(creak->ranges[0].choices[0].sound, nullptr);
    EXPECT_NE(bubbling->ranges[0].choices[0].sound, nullptr);
    coast->Unload();
    EXPECT_EQ(creak->ranges[0].choices[0].sound, nullptr);

    RippleEffectType* ring = Find<RippleEffectType>("Ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->startSize.min, 10.0f);
    EXPECT_EQ(ring->expandRate.max, 40.0f);
    EXPECT_EQ(ring->lifeTime.min, 4.0f);
    EXPECT_EQ(ring->fadeTime.max, 3.0f);
    ASSERT_NE(ring->texture, nullptr);
    EXPECT_EQ(ring->texture->GetRefCount(), 1);

    EffectType* effect = Find<EffectType>("Splash");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->particleEffect, Find<ParticleEffectType>("Splash Particles"));
    EXPECT_EQ(effect->particleEffect->systems, std::vector<ParticleSystemDef*>{splash});
    EXPECT_EQ(effect->soundEffects, (std::vector<SoundEffectType*>{creak, nullptr, bubbling}));
    EXPECT_EQ(effect->rippleEffect, ring);
}

TEST_F(EffectDefinitionsTest, TheRippleTextureIsReleasedWithItsRecord) {
    Load("[Ripple Effect]\n"
         "name = Ring\n"
         "startSize = 1, 1\n"
         "expandRate = 1, 1\n"
         "lifeTime = 1, 1\n"
         "fadeTime = 1, 1\n"
         "textureFile = Particles\\Ripple.tga\n");
    Texture* texture = Find<RippleEffectType>("Ring")->texture;
    ASSERT_NE(texture, nullptr);
    texture->AddRef();
    EXPECT_EQ(texture->GetRefCount(), 2);
    delete database;
    database = nullptr;
    EXPECT_EQ(texture->GetRefCount(), 1);
    texture->Release();
}

TEST_F(EffectDefinitionsTest, AMissingRequiredKeyIsReported) {
    Load("[Bubbly Sound Effect]\n"
         "name = Half\n"
         "bubblySoundEffect = Nothing\n");
    std::vector<std::string> lines = folder.ErrorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("fadePercent"), std::string::npos) << lines[0];
}
