// The effect manager on the clocked null sound device: picking and playing sounds, one-shot effects and
// the gore filter, effects on nodes and at matrices with their handles, the sounds that die with the
// particles, the creaks of a sinking ship, the ambient sounds by mission state, and stopping everything.
#include "battlefield/effects/AmbientSoundsType.h"
#include "battlefield/effects/BubblySoundEffectType.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/ParticleEffectType.h"
#include "battlefield/effects/RippleEffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/environment/Sky.h"
#include "engine/core/Settings.h"
#include "engine/core/Shell.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundResource.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/EffectsTestFixture.h"
#include "tests/support/writers/ModelFixtures.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

using platform::Matrix;
using platform::Vec3;

namespace {

const char* kSoundEffects = "[Sound Effect]\n"
                            "name = Shot Sound\n"
                            "sound = Sounds\\Shot.wav\n"
                            "[Sound Effect]\n"
                            "name = Banded\n"
                            "range = 0, 1000\n"
                            "sound = Sounds\\Shot.wav\n"
                            "range = 2000, 30000\n"
                            "sound = Sounds\\Far.wav\n"
                            "[Sound Effect]\n"
                            "name = Unique\n"
                            "dontDuplicate = true\n"
                            "sound = Sounds\\Other.wav\n"
                            "[Sound Effect]\n"
                            "name = Burn Loop\n"
                            "looping = true\n"
                            "fadePercent = 0.5\n"
                            "sound = Sounds\\Loop.wav\n"
                            "[Sound Effect]\n"
                            "name = Bubbling\n"
                            "looping = true\n"
                            "sound = Sounds\\Bubble.wav\n"
                            "[Sound Effect]\n"
                            "name = Creak\n"
                            "sound = Sounds\\Creak.wav\n"
                            "[Bubbly Sound Effect]\n"
                            "name = Sinking\n"
                            "bubblySoundEffect = Bubbling\n"
                            "fadePercent = 30, 30\n"
                            "creakSoundEffect = Creak\n"
                            "creakFreq = 3, 6\n"
                            "[Ripple Effect]\n"
                            "name = Ring\n"
                            "startSize = 10, 10\n"
                            "expandRate = 4, 4\n"
                            "lifeTime = 5, 5\n"
                            "fadeTime = 2, 2\n"
                            "textureFile = Particles\\Ripple.tga\n"
                            "[Particle Effect]\n"
                            "name = Three Seconds\n"
                            "system = Short\n"
                            "system = Shorter\n"
                            "[Particle Effect]\n"
                            "name = Forever\n"
                            "system = Endless\n"
                            "[Particle Effect]\n"
                            "name = bLOOD Spray\n"
                            "system = Shorter\n"
                            "[Effect]\n"
                            "name = Burning\n"
                            "particleEffect = Three Seconds\n"
                            "soundEffect = Burn Loop\n"
                            "soundEffect = Shot Sound\n"
                            "[Particle Effect]\n"
                            "name = Backwards\n"
                            "system = Short\n"
                            "system = Negative\n"
                            "[Effect]\n"
                            "name = Burning Backwards\n"
                            "particleEffect = Backwards\n"
                            "soundEffect = Burn Loop\n"
                            "[Bubbly Sound Effect]\n"
                            "name = Quick Creaks\n"
                            "bubblySoundEffect = Bubbling\n"
                            "fadePercent = 0, 0\n"
                            "creakSoundEffect = Creak\n"
                            "creakFreq = 0.5, 0.5\n"
                            "[Effect]\n"
                            "name = Everlasting\n"
                            "particleEffect = Forever\n"
                            "soundEffect = Burn Loop\n"
                            "[Effect]\n"
                            "name = Wound\n"
                            "particleEffect = bLOOD Spray\n"
                            "soundEffect = Shot Sound\n"
                            "rippleEffect = Ring\n";

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class EffectManagerTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Define("Short", 3);
        Define("Shorter", 1);
        Define("Endless", 0);
        Define("Negative", -2);
    }
    // Loads the definitions and every record (a mission would load the ones it uses).
    void LoadEffects(const std::string& extra = "") {
        Load(std::string(kSoundEffects) + extra);
        ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
        for (int i = 0; i < database->GetRecordCount(); ++i)
            database->GetRecord(i)->Load();
    }
    EffectType* Effect(const char* name) { return Find<EffectType>(name); }
    SoundEffectType* SoundType(const char* name) { return Find<SoundEffectType>(name); }
    SoundChannel* HeldChannelOf(int handle, int index) {
        const EffectSlot& slot = manager->GetSlot(manager->FindSlot(handle));
        return slot.channels[index].IsSounding() ? slot.channels[index].channel : nullptr;
    }
};

} // namespace

TEST_F(EffectManagerTest, TheBandNearestTheDistanceWinsTheFirstOnATie) {
    LoadEffects();
    MakeManager();
    SoundEffectType* banded = SoundType("Banded");
    struct Case {
        float distance;
        int band;
        const char* file;
    } cases[] = {
        {500, 0, "Sounds\\Shot.wav"},
        {1500, 0, "Sounds\\Shot.wav"}, // 500 short of both: the first
        {1600, 1, "Sounds\\Far.wav"},
        {40000, 1, "Sounds\\Far.wav"},
    };
    for (const Case& c : cases) {
        const SoundRange* range = nullptr;
        SoundResource* picked = nullptr;
        manager->PickSound(banded, {0, c.distance, 0}, range, picked);
        EXPECT_EQ(range, &banded->ranges[c.band]) << c.distance;
        ASSERT_NE(picked, nullptr) << c.distance;
        EXPECT_STREQ(picked->GetName(), c.file) << c.distance;
    }
}

TEST_F(EffectManagerTest, BusyOrUnloadedChoicesAreNeverTaken) {
    LoadEffects();
    MakeManager();
    SoundEffectType* unique = SoundType("Unique");
    ASSERT_NE(manager->PlaySound(unique, {0, 100, 0}, 0, 0), nullptr);
    Step(0.05f);
    // Its one copy plays: a don't-duplicate sound finds nothing to play.
    const SoundRange* range = nullptr;
    SoundResource* picked = nullptr;
    manager->PickSound(unique, {0, 100, 0}, range, picked);
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(manager->PlaySound(unique, {0, 100, 0}, 0, 0), nullptr);
    // Once it has finished the copy is free again.
    Run(1.2f);
    manager->PickSound(unique, {0, 100, 0}, range, picked);
    EXPECT_NE(picked, nullptr);

    // A record that is not loaded has no files: nothing is picked, nothing reaches the sound manager.
    SoundEffectType* shot = SoundType("Shot Sound");
    shot->Unload();
    manager->PickSound(shot, {0, 100, 0}, range, picked);
    EXPECT_EQ(range, &shot->ranges[0]);
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(manager->PlaySound(shot, {0, 100, 0}, 0, 0), nullptr);
    EXPECT_EQ(manager->PlaySound(nullptr, {0, 100, 0}, 0, 0), nullptr);
}

TEST_F(EffectManagerTest, PlaySoundSetsUpAnAutoReleased3DChannel) {
    LoadEffects();
    MakeManager();
    sound->SetListener({100, 200, 50}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    struct Case {
        Vec3 position;
        float lifetime, fade;
        Vec3 expected;
    } cases[] = {
        {{0, 0, 0}, 0, 0, {100, 200, 50}}, // the origin means the listener
        {{0.000001f, 0, -0.000001f}, 0, 0, {100, 200, 50}},
        {{10, 20, 30}, 2, 0.5f, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SoundChannel* channel = manager->PlaySound(SoundType("Shot Sound"), c.position, c.lifetime, c.fade);
        ASSERT_NE(channel, nullptr);
        ExpectNear(channel->GetPosition(), c.expected);
        EXPECT_TRUE(channel->IsActive());
        EXPECT_TRUE(channel->Is3D());
        EXPECT_TRUE(channel->IsAutoRelease());
        EXPECT_EQ(channel->GetLifetime(), c.lifetime);
        EXPECT_EQ(channel->GetFadeTime(), c.fade);
    }
}

TEST_F(EffectManagerTest, WithoutGoreBloodParticlesStayOffButSoundAndRippleRemain) {
    LoadEffects();
    struct Case {
        int gore;
        int systems;
    } cases[] = {{1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SetSettingInt("", "Gore", c.gore);
        MakeManager();
        manager->TriggerEffect(Effect("Wound"), {0, 500, 0}, {0, 0, 0});
        EXPECT_EQ(RunningSystems(), c.systems) << c.gore;
        EXPECT_EQ(ChannelsOf("Sounds\\Shot.wav"), 1) << c.gore;
        EXPECT_TRUE(manager->GetRippleSlot(0).active) << c.gore;
        manager->StopAll();
        particles->StopAll();
        sound->StopAll();
        Step(0.05f);
        engine->RemoveChild(manager);
        delete manager;
    }
    SetSettingInt("", "Gore", 1);
    manager = nullptr;
}

TEST_F(EffectManagerTest, ASoundThatDiesWithTheParticlesFadesOverTheirLastSeconds) {
    LoadEffects();
    MakeManager();
    const int handle = manager->StartEffectAt(Effect("Burning"), platform::Translation(0, 300, 0));
    ASSERT_NE(handle, 0);
    SoundChannel* loop = HeldChannelOf(handle, 0);
    SoundChannel* shot = HeldChannelOf(handle, 1);
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(shot, nullptr);
    // The longest emitter life of 3 s and 1 s, faded over 3 x 0.5 s.
    EXPECT_EQ(loop->GetLifetime(), 3.0f);
    EXPECT_EQ(loop->GetFadeTime(), 1.5f);
    EXPECT_EQ(shot->GetLifetime(), 0.0f);
    const uint32_t generation = loop->GetGeneration();
    Run(1.0f);
    EXPECT_FLOAT_EQ(loop->GetFadeFactor(), 1.0f);
    Run(1.25f);
    EXPECT_NEAR(loop->GetFadeFactor(), 0.5f, 0.04f);
    EXPECT_NE(manager->FindSlot(handle), -1);
    Run(1.0f);
    // At 3 s the particles and the loop end together, and the slot is free.
    EXPECT_TRUE(loop->GetGeneration() != generation || loop->IsReleaseRequested());
    EXPECT_EQ(manager->FindSlot(handle), -1);
    EXPECT_EQ(RunningSystems(), 0);

    // A one-shot start gives its loop the same life.
    manager->TriggerEffect(Effect("Burning"), {0, 300, 0}, {0, 0, 0});
    loop = nullptr;
    for (int i = 0; i < SoundManager::kChannelCount; ++i)
        if (sound->GetChannel(i).GetResource() &&
            std::string(sound->GetChannel(i).GetResource()->GetName()) == "Sounds\\Loop.wav")
            loop = &sound->GetChannel(i);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetLifetime(), 3.0f);
    EXPECT_EQ(loop->GetFadeTime(), 1.5f);
    loop->Release();
    Step(0.05f);

    // The longest life, not the last one: a system of negative life after a 3 s one counts as 0.
    for (int started = 0; started < 2; ++started) {
        SoundChannel* backwards = nullptr;
        if (started == 0) {
            backwards =
                HeldChannelOf(manager->StartEffectAt(Effect("Burning Backwards"), Matrix::Identity()), 0);
        } else {
            manager->TriggerEffect(Effect("Burning Backwards"), {0, 300, 0}, {0, 0, 0});
            for (int i = 0; i < SoundManager::kChannelCount; ++i)
                if (sound->GetChannel(i).GetResource() && !sound->GetChannel(i).IsReleaseRequested() &&
                    sound->GetChannel(i).GetAge() == 0)
                    backwards = &sound->GetChannel(i);
        }
        ASSERT_NE(backwards, nullptr) << started;
        EXPECT_EQ(backwards->GetLifetime(), 3.0f) << started;
        manager->StopAll();
        sound->StopAll();
        Step(0.05f);
    }
}

TEST_F(EffectManagerTest, EndlessParticlesGiveTheirSoundNoLimitAndAOneShotIsLoggedOnce) {
    LoadEffects();
    MakeManager();
    const int handle = manager->StartEffectAt(Effect("Everlasting"), Matrix::Identity());
    ASSERT_NE(HeldChannelOf(handle, 0), nullptr);
    EXPECT_EQ(HeldChannelOf(handle, 0)->GetLifetime(), 0.0f);
    manager->StopEffect(handle);
    LogLines().clear();
    manager->TriggerEffect(Effect("Everlasting"), {0, 300, 0}, {0, 0, 0});
    manager->TriggerEffect(Effect("Everlasting"), {0, 300, 0}, {0, 0, 0});
    manager->TriggerEffect(Effect("Burning"), {0, 300, 0}, {0, 0, 0});
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"Effect 'Everlasting' started as a one-shot holds an endless particle "
                                       "system or looping sound, which runs until everything is stopped"});
}

TEST_F(EffectManagerTest, AnEffectOnANodeFollowsItUntilItIsHiddenAndDetached) {
    modeltest::WriteDescription("Models/Plane.zk3", modeltest::kPlaneWithTail);
    Model model;
    model.SetPath("Models\\Plane.zk3");
    model.Load();
    const int tail = model.FindNode("tail", -1, false);
    ASSERT_GE(tail, 0);
    LoadEffects();
    MakeManager();

    struct Case {
        bool hide, detach, deactivate, stops;
    } cases[] = {
        {false, false, false, false}, {true, false, false, false}, {false, true, false, false},
        {true, true, false, true},    {false, false, true, true},
    };
    for (const Case& c : cases) {
        ModelInstance instance(&model, false);
        const int handle =
            manager->StartEffectOnNode(Effect("Burning"), {1, 2, 3}, &instance, tail, {0, 0, 7});
        ASSERT_NE(handle, 0);
        const EffectSlot& slot = manager->GetSlot(manager->FindSlot(handle));
        ParticleSystem* system = slot.systems[0];
        ASSERT_NE(system, nullptr);
        Matrix world;
        instance.GetNodeWorldMatrix(tail, world);
        EXPECT_EQ(system->matrix.m[3][2], world.m[3][2]);
        ExpectNear(system->offset, {0, 0, 7});
        ExpectNear(system->emitterVelocity, {1, 2, 3});
        // The node moves: the systems and the sounds go with it.
        instance.TranslateNode(0, 100, 0, 0);
        Step(0.05f);
        instance.GetNodeWorldMatrix(tail, world);
        ASSERT_NE(manager->FindSlot(handle), -1);
        EXPECT_NEAR(system->matrix.m[3][0], world.m[3][0], 1e-3f);
        ExpectNear(HeldChannelOf(handle, 0)->GetPosition(), {world.m[3][0], world.m[3][1], world.m[3][2]});

        if (c.hide)
            instance.ShowNode(tail, false);
        if (c.detach)
            instance.DetachNode(tail);
        if (c.deactivate)
            instance.SetActive(false);
        SoundChannel* loop = HeldChannelOf(handle, 0);
        Step(0.05f);
        EXPECT_EQ(manager->FindSlot(handle) == -1, c.stops) << c.hide << c.detach << c.deactivate;
        if (c.stops) {
            EXPECT_TRUE(system->ending || !system->active);
            EXPECT_TRUE(loop->IsReleaseRequested() || !loop->GetResource());
        }
        manager->StopEffect(handle);
        Step(0.05f);
    }

    // A node the instance does not have starts nothing (FindNode's -1 above all).
    ModelInstance instance(&model, false);
    for (int node : {-1, instance.GetNodeCount()}) {
        EXPECT_EQ(manager->StartEffectOnNode(Effect("Burning"), {0, 0, 0}, &instance, node, {0, 0, 0}), 0);
    }
    EXPECT_EQ(manager->StartEffectOnNode(nullptr, {0, 0, 0}, &instance, tail, {0, 0, 0}), 0);
    EXPECT_EQ(manager->FindFreeSlot(), 0);
    EXPECT_EQ(RunningSystems(), 0);
}

TEST_F(EffectManagerTest, FullSlotsGiveNoHandle) {
    LoadEffects();
    MakeManager();
    std::set<int> handles;
    for (int i = 0; i < EffectManager::kEffectSlots; ++i) {
        const int handle = manager->StartEffectAt(Effect("Burning"), platform::Translation(0, 300, 0));
        EXPECT_GT(handle, 0);
        handles.insert(handle);
    }
    EXPECT_EQ(handles.size(), static_cast<size_t>(EffectManager::kEffectSlots));
    EXPECT_EQ(manager->FindFreeSlot(), -1);
    EXPECT_EQ(manager->StartEffectAt(Effect("Burning"), Matrix::Identity()), 0);
    EXPECT_EQ(manager->StartEffectAt(nullptr, Matrix::Identity()), 0);
}

TEST_F(EffectManagerTest, StaleAndZeroHandlesAreIgnored) {
    LoadEffects();
    MakeManager();
    const int first = manager->StartEffectAt(Effect("Burning"), platform::Translation(0, 300, 0));
    manager->StopEffect(first);
    EXPECT_EQ(manager->FindSlot(first), -1);
    EXPECT_EQ(RunningSystems(), 0);
    // The freed slot is taken again under a new handle.
    const int second = manager->StartEffectAt(Effect("Burning"), platform::Translation(0, 300, 0));
    ASSERT_EQ(manager->FindSlot(second), 0);
    EXPECT_NE(second, first);
    for (int stale : {first, 0}) {
        manager->MoveEffect(stale, platform::Translation(9, 9, 9), {0, 0, 0});
        manager->StopEffect(stale);
    }
    ASSERT_EQ(manager->FindSlot(second), 0);
    const EffectSlot& slot = manager->GetSlot(0);
    EXPECT_EQ(slot.systems[0]->matrix.m[3][1], 300.0f);
    // The live handle moves its systems and sounds.
    manager->MoveEffect(second, platform::Translation(5, 6, 7), {1, 2, 3});
    EXPECT_EQ(slot.systems[1]->matrix.m[3][2], 7.0f);
    ExpectNear(HeldChannelOf(second, 0)->GetPosition(), {5, 6, 7});
    EXPECT_EQ(RunningSystems(), 2);
}

TEST_F(EffectManagerTest, ASinkingShipCreaksWhileItBubbles) {
    LoadEffects();
    MakeManager();
    const Vec3 ship{300, 400, 0};
    manager->PlayCreak(Find<BubblySoundEffectType>("Sinking"), ship, 20);
    ASSERT_TRUE(manager->GetCreakSlot(0).active);
    SoundChannel* bubbling = manager->GetCreakSlot(0).bubbling.channel;
    EXPECT_EQ(bubbling->GetLifetime(), 20.0f);
    EXPECT_FLOAT_EQ(bubbling->GetFadeTime(), 6.0f);

    std::set<std::pair<int, uint32_t>> seen;
    std::vector<float> creakTimes;
    float t = 0;
    const float dt = 0.05f;
    while (t < 24) {
        Step(dt);
        t += dt;
        for (int i = 0; i < SoundManager::kChannelCount; ++i) {
            SoundChannel& channel = sound->GetChannel(i);
            if (!channel.GetResource() ||
                std::string(channel.GetResource()->GetName()) != "Sounds\\Creak.wav" ||
                !seen.insert({i, channel.GetGeneration()}).second)
                continue;
            creakTimes.push_back(t);
            ExpectNear(channel.GetPosition(), ship);
            // Cut off when the bubbling ends: its life is what the bubbling has left, with its fade.
            EXPECT_NEAR(t + channel.GetLifetime(), 20.0f, 2 * dt) << t;
            EXPECT_FLOAT_EQ(channel.GetFadeTime(), 6.0f);
        }
    }
    ASSERT_GE(creakTimes.size(), 3u);
    EXPECT_LE(creakTimes[0], 6.0f + dt);
    for (size_t i = 1; i < creakTimes.size(); ++i) {
        EXPECT_GE(creakTimes[i] - creakTimes[i - 1], 3.0f - dt) << i;
        EXPECT_LE(creakTimes[i] - creakTimes[i - 1], 6.0f + dt) << i;
    }
    EXPECT_LE(creakTimes.back(), 20.0f);
    EXPECT_FALSE(manager->GetCreakSlot(0).active);
    EXPECT_EQ(ChannelsOf("Sounds\\Bubble.wav"), 0);
    EXPECT_EQ(ChannelsOf("Sounds\\Creak.wav"), 0);

    // All sixteen creak slots taken: a seventeenth ship bubbles without one.
    for (int i = 0; i < EffectManager::kCreakSlots; ++i)
        manager->PlayCreak(Find<BubblySoundEffectType>("Sinking"), ship, 20);
    manager->PlayCreak(Find<BubblySoundEffectType>("Sinking"), ship, 20);
    EXPECT_EQ(ChannelsOf("Sounds\\Bubble.wav"), EffectManager::kCreakSlots);
    manager->PlayCreak(nullptr, ship, 20);
}

TEST_F(EffectManagerTest, ABubblingAtTheEndOfItsLifeGetsNoUnlimitedCreak) {
    LoadEffects();
    MakeManager();
    // A nearer source of the same loop holds its one voice: the sinking ship's bubbling waits without one,
    // and its life runs out without the sound manager ending it.
    SoundChannel* nearer = sound->PlaySound(SoundType("Bubbling")->ranges[0].choices[0].sound, false, true);
    nearer->SetPosition({0, 10, 0}, {0, 0, 0});
    nearer->Start();
    manager->PlayCreak(Find<BubblySoundEffectType>("Quick Creaks"), {0, 5000, 0}, 1.0f);
    ASSERT_TRUE(manager->GetCreakSlot(0).active);
    std::set<std::pair<int, uint32_t>> seen;
    int creaks = 0;
    for (int step = 0; step < 60; ++step) {
        Step(0.05f);
        for (int i = 0; i < SoundManager::kChannelCount; ++i) {
            SoundChannel& channel = sound->GetChannel(i);
            if (!channel.GetResource() ||
                std::string(channel.GetResource()->GetName()) != "Sounds\\Creak.wav" ||
                !seen.insert({i, channel.GetGeneration()}).second)
                continue;
            ++creaks;
            EXPECT_GT(channel.GetLifetime(), 0.0f) << "a creak without a limit outlives its bubbling";
        }
    }
    EXPECT_GE(creaks, 1);
}

TEST_F(EffectManagerTest, StopAllFreesEverything) {
    LoadEffects();
    MakeManager();
    const size_t itemsBefore = engine->GetDrawList().Count();
    for (int i = 0; i < 3; ++i) {
        manager->StartEffectAt(Effect("Burning"), platform::Translation(0, 300, 0));
        manager->TriggerEffect(Effect("Wound"), {0, 300, 0}, {0, 0, 0});
        manager->PlayCreak(Find<BubblySoundEffectType>("Sinking"), {0, 300, 0}, 20);
    }
    EXPECT_EQ(engine->GetDrawList().Count(), itemsBefore + 3);
    manager->StopAll();
    for (int i = 0; i < EffectManager::kEffectSlots; ++i)
        EXPECT_EQ(manager->GetSlot(i).handle, 0);
    for (int i = 0; i < EffectManager::kCreakSlots; ++i)
        EXPECT_FALSE(manager->GetCreakSlot(i).active);
    for (int i = 0; i < EffectManager::kRippleSlots; ++i)
        EXPECT_FALSE(manager->GetRippleSlot(i).active);
    EXPECT_EQ(engine->GetDrawList().Count(), itemsBefore);
    EXPECT_EQ(ChannelsOf("Sounds\\Loop.wav"), 0);
    EXPECT_EQ(ChannelsOf("Sounds\\Bubble.wav"), 0);
}

TEST_F(EffectManagerTest, MoreThanThirtyTwoSystemsStartTheFirstThirtyTwoLoggedOnce) {
    std::string many = "[Particle Effect]\nname = Crowd\n";
    for (int i = 0; i < 33; ++i)
        many += "system = Short\n";
    many += "[Effect]\nname = Crowded\nparticleEffect = Crowd\n";
    LoadEffects(many);
    MakeManager();
    LogLines().clear();
    const int handle = manager->StartEffectAt(Effect("Crowded"), Matrix::Identity());
    EXPECT_EQ(RunningSystems(), EffectSlot::kMaxSystems);
    manager->StopEffect(handle);
    Step(0.05f);
    manager->TriggerEffect(Effect("Crowded"), {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(RunningSystems(), EffectSlot::kMaxSystems);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"Particle effect 'Crowd' has 33 systems; only the first 32 start"});
}

TEST_F(EffectManagerTest, TheAmbientLoopsPlayOnlyWhileAMissionRuns) {
    LoadEffects("[Sound Effect]\nname = Seagull\nsound = Sounds\\Other.wav\n"
                "[Sound Effect]\nname = Wind\nsound = Sounds\\Far.wav\n"
                "[Ambient Sounds]\nname = Coast\nloopingDaySound = Sounds\\Loop.wav\n"
                "loopingNightSound = Sounds\\Bubble.wav\nwaveSoundEffect = Creak\n"
                "seagullRange = 500, 2000\nseagullFreq = 1, 2\nseagullSoundEffect = Seagull\n"
                "windFreq = 1, 3\nwindSoundEffect = Wind\n");
    MakeManager();
    ASSERT_EQ(manager->GetAmbient(), Find<AmbientSoundsType>("Coast"));
    EXPECT_TRUE(manager->GetDayLoop().IsStreaming());
    EXPECT_TRUE(manager->GetDayLoop().IsLooping());
    EXPECT_STREQ(manager->GetNightLoop().GetFileName(), "Sounds\\Bubble.wav");
    EXPECT_LE(manager->GetSeagullTimer(), 2.0f);
    EXPECT_LE(manager->GetWindTimer(), 3.0f);
    sound->SetListener({1000, -500, 20}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});

    Run(1.0f);
    EXPECT_FALSE(manager->GetDayLoop().IsPlaying());
    manager->PlayWaveSound({100, 100, 0});
    EXPECT_EQ(ChannelsOf("Sounds\\Creak.wav"), 0);

    mission.running = true;
    std::set<std::pair<int, uint32_t>> seagulls, winds;
    for (int step = 0; step < 220; ++step) {
        Step(0.05f);
        EXPECT_TRUE(manager->GetDayLoop().IsPlaying());
        EXPECT_FALSE(manager->GetNightLoop().IsPlaying());
        for (int i = 0; i < SoundManager::kChannelCount; ++i) {
            SoundChannel& channel = sound->GetChannel(i);
            if (!channel.GetResource())
                continue;
            const std::string name = channel.GetResource()->GetName();
            if (name == "Sounds\\Other.wav" && seagulls.insert({i, channel.GetGeneration()}).second) {
                const Vec3 offset = channel.GetPosition() - Vec3{1000, -500, 20};
                EXPECT_EQ(offset.z, 0.0f);
                const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
                EXPECT_GE(distance, 500.0f - 0.01f);
                EXPECT_LE(distance, 2000.0f + 0.01f);
            }
            if (name == "Sounds\\Far.wav" && winds.insert({i, channel.GetGeneration()}).second)
                ExpectNear(channel.GetPosition(), {1000, -500, 20});
        }
    }
    // Eleven seconds: seagulls every 2 s at most, wind every 3 s at most.
    EXPECT_GE(seagulls.size(), 5u);
    EXPECT_GE(winds.size(), 3u);
    manager->PlayWaveSound({100, 100, 0});
    EXPECT_EQ(ChannelsOf("Sounds\\Creak.wav"), 1);

    mission.running = false;
    Step(0.05f);
    EXPECT_FALSE(manager->GetDayLoop().IsPlaying());
    EXPECT_FALSE(manager->GetNightLoop().IsPlaying());
    manager->SetMissionLink(nullptr);
    Step(0.05f);
    EXPECT_FALSE(manager->GetDayLoop().IsPlaying());
}

TEST_F(EffectManagerTest, AtNightTheNightLoopPlaysAndNoSeagullCalls) {
    LoadEffects("[Sound Effect]\nname = Seagull\nsound = Sounds\\Other.wav\n"
                "[Sound Effect]\nname = Wind\nsound = Sounds\\Far.wav\n"
                "[Ambient Sounds]\nname = Coast\nloopingDaySound = Sounds\\Loop.wav\n"
                "loopingNightSound = Sounds\\Bubble.wav\nwaveSoundEffect = Creak\n"
                "seagullRange = 500, 2000\nseagullFreq = 1, 2\nseagullSoundEffect = Seagull\n"
                "windFreq = 1, 3\nwindSoundEffect = Wind\n");
    // Sky presets 8 and 9 are night skies; a bare dome is enough to load one.
    for (const char* name : {"Sky00.zk3", "Sky08.zk3"})
        modeltest::WriteDescription(name, "time 0 0\nnode sky\n");
    const platform::Argb fog = g_fogColor, ambient = g_ambientColor;
    const float fogStart = g_fogStart, fogEnd = g_fogEnd;
    auto* sky = new Sky;
    engine->AddChild(sky);
    ASSERT_EQ(g_sky, sky);
    MakeManager();
    mission.running = true;
    struct Case {
        int preset;
        bool day;
    } cases[] = {{8, false}, {0, true}, {8, false}};
    std::set<std::pair<int, uint32_t>> seen;
    for (const Case& c : cases) {
        ASSERT_TRUE(sky->Load(c.preset, 0));
        ASSERT_EQ(sky->IsDaytime(), c.day);
        int seagulls = 0, winds = 0;
        for (int step = 0; step < 140; ++step) {
            Step(0.05f);
            EXPECT_EQ(manager->GetDayLoop().IsPlaying(), c.day) << c.preset;
            EXPECT_EQ(manager->GetNightLoop().IsPlaying(), !c.day) << c.preset;
            for (int i = 0; i < SoundManager::kChannelCount; ++i) {
                SoundChannel& channel = sound->GetChannel(i);
                if (!channel.GetResource() || !seen.insert({i, channel.GetGeneration()}).second)
                    continue;
                const std::string name = channel.GetResource()->GetName();
                seagulls += name == "Sounds\\Other.wav";
                winds += name == "Sounds\\Far.wav";
            }
        }
        // Seven seconds: wind day and night, at least every 3 s; seagulls by day only, at least every 2 s.
        EXPECT_GE(winds, 2) << c.preset;
        if (c.day) {
            EXPECT_GE(seagulls, 3);
        } else {
            EXPECT_EQ(seagulls, 0);
        }
    }
    // Without a sky it is day.
    engine->RemoveChild(sky);
    delete sky;
    EXPECT_EQ(g_sky, nullptr);
    Step(0.05f);
    EXPECT_TRUE(manager->GetDayLoop().IsPlaying());
    EXPECT_FALSE(manager->GetNightLoop().IsPlaying());
    g_fogColor = fog;
    g_ambientColor = ambient;
    g_fogStart = fogStart;
    g_fogEnd = fogEnd;
}

TEST_F(EffectManagerTest, ASecondAmbientRecordIsADataErrorAndTheLaterWins) {
    WriteText("More.ini", "[Ambient Sounds]\nname = B Coast\nloopingDaySound = Sounds\\Loop.wav\n"
                          "loopingNightSound = Sounds\\Loop.wav\nwaveSoundEffect = Creak\n"
                          "seagullRange = 1, 2\nseagullFreq = 1, 2\nseagullSoundEffect = Creak\n"
                          "windFreq = 0, 0\nwindSoundEffect = Creak\n");
    Load(std::string(kSoundEffects) +
         "[Ambient Sounds]\nname = A Coast\nloopingDaySound = Sounds\\Bubble.wav\n"
         "loopingNightSound = Sounds\\Bubble.wav\nwaveSoundEffect = Creak\n"
         "seagullRange = 1, 2\nseagullFreq = 0, 0\nseagullSoundEffect = Creak\n"
         "windFreq = 1, 2\nwindSoundEffect = Creak\n");
    ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    MakeManager();
    EXPECT_EQ(folder.ErrorLines(),
              std::vector<std::string>{"more than one [Ambient Sounds] found, there may be "
                                       "only one, see Effects.ini and More.ini"});
    EXPECT_EQ(manager->GetAmbient(), Find<AmbientSoundsType>("B Coast"));
    EXPECT_STREQ(manager->GetDayLoop().GetFileName(), "Sounds\\Loop.wav");
    // A max of 0 gives a timer of 0.
    EXPECT_EQ(manager->GetWindTimer(), 0.0f);
}
