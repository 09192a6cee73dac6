// The sound manager on the null device: resources and their references, channel allocation, the voice
// assignment by the sorted list (nearest looping sources, newest shots) and the 3D mixing of one channel.
#include "engine/sound/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/sound/SoundSystem.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/TestClock.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/WaveFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::Vec3;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("Sounds");
        wavefixtures::WriteWave("Sounds/Loop.wav", 22050, 1, 16, wavefixtures::Signal(22050, 1));
        wavefixtures::WriteWave("Sounds/Shot.wav", 22050, 1, 16, wavefixtures::Signal(44100, 2));
        LogLines().clear();
        platform::headless::InstallTestClock(0);
        platform::headless::UseNullSound({22050, "", false});
        ASSERT_TRUE(InitSound());
        manager = new SoundManager;
        manager->SetListener({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    }
    void TearDown() override {
        delete manager;
        CleanupSound();
        platform::headless::RemoveTestClock();
    }
    // Plays one copy of a looping or one-shot resource on a channel at position, and updates once.
    SoundChannel* Sounding(bool looping, const Vec3& position, const Vec3& velocity = {}) {
        SoundResource* resource = manager->LoadSoundResource(
            looping ? "Sounds\\Loop.wav" : "Sounds\\Shot.wav", 1, looping, true, false, true);
        EXPECT_NE(resource, nullptr);
        SoundChannel* channel = manager->PlaySound(resource, false, true);
        channel->SetPosition(position, velocity);
        channel->Start();
        manager->Update(0);
        EXPECT_NE(channel->GetCopy(), nullptr);
        return channel;
    }
    static int32_t PanOf(SoundChannel* channel) { return channel->GetCopy()->GetBuffer()->GetPan(); }

    WorkFolder folder;
    LogCapture logCapture;
    SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, DistanceGivesVolumeAndPitch) {
    struct Case {
        float distance;
        float volume;
        float pitch;
    } cases[] = {
        {100, 1.0f, 1.0f}, {300, 1.0f, 1.0f}, {15150, 0.8f, 1.25f}, {30000, 0.0f, 1.5f}, {90000, 0.0f, 1.5f},
    };
    for (const Case& c : cases) {
        SoundChannel* channel = Sounding(false, {0, c.distance, 0});
        channel->SetDistanceRange(300, 1, 1, 30000, 0, 1.5f);
        manager->UpdateChannel3D(*channel);
        EXPECT_NEAR(channel->GetCopy()->GetVolume(), c.volume, 1e-4) << c.distance;
        if (c.volume > 0) {
            EXPECT_NEAR(channel->GetCopy()->GetFrequencyFactor(), c.pitch, 1e-4) << c.distance;
        }
        channel->Release();
    }
}

TEST_F(SoundManagerTest, MasterVolumeScalesTheAudibleRange) {
    struct Case {
        int master;
        float volume;
    } cases[] = {{100, 1.0f}, {50, 0.8f}, {0, 0.0f}};
    for (const Case& c : cases) {
        g_soundVolume = c.master;
        SoundChannel* channel = Sounding(false, {0, 300, 0});
        manager->UpdateChannel3D(*channel);
        EXPECT_NEAR(channel->GetCopy()->GetVolume(), c.volume, 1e-5) << c.master;
        channel->Release();
    }
    g_soundVolume = 100;
}

TEST_F(SoundManagerTest, DopplerShiftIsClamped) {
    struct Case {
        float sourceSpeed;
        float listenerSpeed;
        bool setting;
        float factor;
    } cases[] = {
        {1350, 0, true, 1.0f / 1.1f},
        {5000, 0, true, 0.9f},
        {-1000, 0, true, 1.0f / (1.0f - 1000.0f / 13500.0f)},
        {-6000, 0, true, 1.1f},
        {0, 1350, true, 1.1f},
        {1350, 0, false, 1.0f},
    };
    for (const Case& c : cases) {
        g_soundDoppler = c.setting;
        SoundChannel* channel = Sounding(false, {0, 1000, 0}, {0, c.sourceSpeed, 0});
        channel->SetDoppler(true);
        manager->SetListener({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, c.listenerSpeed, 0});
        manager->UpdateChannel3D(*channel);
        EXPECT_NEAR(channel->GetCopy()->GetFrequencyFactor(), c.factor, 1e-4) << c.sourceSpeed;
        channel->Release();
    }
    g_soundDoppler = true;
}

TEST_F(SoundManagerTest, PanIsNarrowWithADeadZone) {
    struct Case {
        Vec3 position;
        Vec3 forward, up;
        int32_t pan;
    } cases[] = {
        {{1000, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1100},
        {{-1000, 0, 0}, {0, 1, 0}, {0, 0, 1}, -1100},
        {{1000 * std::sin(0.1745f), 1000 * std::cos(0.1745f), 0}, {0, 1, 0}, {0, 0, 1}, 0},
        {{1000 * std::sin(0.6f), 1000 * std::cos(0.6f), 0}, {0, 1, 0}, {0, 0, 1}, 500},
        {{1000, 0, 0}, {0, 0, 1}, {0, 0, 1}, 0},
        {{1000, 0, 0}, {0, -1, 0}, {0, 0, 1}, -1100},
    };
    for (const Case& c : cases) {
        SoundChannel* channel = Sounding(false, c.position);
        manager->SetListener({0, 0, 0}, c.forward, c.up, {0, 0, 0});
        manager->UpdateChannel3D(*channel);
        EXPECT_NEAR(PanOf(channel), c.pan, 2) << c.position.x << " " << c.position.y;
        channel->Release();
    }
}

TEST_F(SoundManagerTest, ListenerFollowsTheCurrentCamera) {
    Engine engine;
    Camera camera;
    g_engine = &engine;
    engine.SetCamera(&camera);
    struct Case {
        Vec3 eye, at;
        int32_t pan;
        float volume;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 1100, 0.6f + 0.4f * (1 - 700.0f / 29700.0f)},
        {{0, 0, 0}, {0, -5, 0}, -1100, 0.6f + 0.4f * (1 - 700.0f / 29700.0f)},
        {{1000, 0, 0}, {1000, 0, 0}, 0, 1.0f},
        {{1000, 40000, 0}, {1000, 40001, 0}, 0, 0.0f},
    };
    for (const Case& c : cases) {
        camera.SetEye(c.eye);
        camera.SetAt(c.at);
        SoundChannel* channel = Sounding(false, {1000, 0, 0});
        EXPECT_NEAR(channel->GetCopy()->GetVolume(), c.volume, 1e-4) << c.at.y;
        if (c.volume > 0) {
            EXPECT_NEAR(PanOf(channel), c.pan, 2) << c.at.y;
        }
        channel->Release();
    }
    engine.SetCamera(nullptr);
    g_engine = nullptr;
}

TEST_F(SoundManagerTest, EngineSpeedTrapezoid) {
    struct Case {
        float speed;
        float volume;
        float pitch;
    } cases[] = {
        {50, 1.0f, 1.0f},  {10, 0.8f, 0.84f}, {90, 0.8f, 1.16f},
        {100, 0.0f, 1.2f}, {15, 0.9f, 0.86f}, {0, 0.0f, 0.8f},
    };
    for (const Case& c : cases) {
        SoundChannel* channel = Sounding(true, {0, 300, 0}, {c.speed, 0, 0});
        channel->SetSpeedRange(100, 0, 0.2f, 0.8f, 1, 0.8f, 1.2f);
        manager->UpdateChannel3D(*channel);
        EXPECT_NEAR(channel->GetCopy()->GetVolume(), c.volume, 1e-4) << c.speed;
        if (c.volume > 0) {
            EXPECT_NEAR(channel->GetCopy()->GetFrequencyFactor(), c.pitch, 1e-4) << c.speed;
        }
        channel->Release();
    }
}

TEST_F(SoundManagerTest, LifetimeFadesAndReleases) {
    struct Step {
        float dt;
        bool released;
        float volume;
    };
    std::vector<Step> withFade = {
        {1.0f, false, 1.0f}, {2.0f, false, 1.0f}, {0.5f, false, 0.8f}, {0.5f, true, 0.0f}};
    SoundChannel* channel = Sounding(false, {0, 300, 0});
    EXPECT_EQ(channel->GetLifetime(), 0.0f);
    channel->SetLifetime(4, 1);
    EXPECT_EQ(channel->GetLifetime(), 4.0f);
    EXPECT_EQ(channel->GetFadeTime(), 1.0f);
    for (const Step& step : withFade) {
        Sound* copy = channel->GetCopy();
        manager->Update(step.dt);
        EXPECT_EQ(channel->IsReleaseRequested(), step.released) << channel->GetAge();
        if (!step.released) {
            EXPECT_NEAR(copy->GetVolume(), step.volume, 1e-4) << channel->GetAge();
        }
    }
    manager->Update(0);
    EXPECT_EQ(channel->GetResource(), nullptr);

    SoundChannel* instant = Sounding(false, {0, 300, 0});
    EXPECT_EQ(instant, channel); // the freed channel again, its lifetime reset
    EXPECT_EQ(instant->GetLifetime(), 0.0f);
    EXPECT_EQ(instant->GetFadeTime(), 0.0f);
    instant->SetLifetime(4, 0);
    manager->Update(0.01f);
    EXPECT_TRUE(instant->IsReleaseRequested());
}

TEST_F(SoundManagerTest, NearestLoopingSourcesKeepTheVoices) {
    SoundResource* resource = manager->LoadSoundResource("Sounds\\Loop.wav", 3, true, true, false, false);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetCopyCount(), 3);
    SoundChannel* channels[5];
    for (int i = 0; i < 5; ++i) {
        channels[i] = manager->PlaySound(resource, false, true);
        channels[i]->SetPosition({0, 1000.0f * (i + 1), 0}, {});
        channels[i]->Start();
    }
    manager->Update(0.1f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(channels[i]->GetCopy() != nullptr, i < 3) << i;
        EXPECT_TRUE(channels[i]->IsActive()) << i;
        EXPECT_EQ(channels[i]->GetSortIndex(), i);
    }
    channels[4]->SetPosition({0, 500, 0}, {});
    manager->Update(0.1f);
    const bool sounding[5] = {true, true, false, false, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(channels[i]->GetCopy() != nullptr, sounding[i]) << i;
        EXPECT_TRUE(channels[i]->IsActive()) << i;
    }
    EXPECT_EQ(channels[4]->GetSortIndex(), 0);
    EXPECT_TRUE(channels[4]->GetCopy()->IsPlaying());
    std::vector<Sound*> copies;
    for (SoundChannel* channel : channels)
        if (channel->GetCopy())
            copies.push_back(channel->GetCopy());
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_NE(copies[1], copies[2]);
    EXPECT_NE(copies[0], copies[2]);
}

TEST_F(SoundManagerTest, AFarLoopingSourceWaitsAndSoundsAgainWhenTheNearOneEnds) {
    enum End { kRelease, kStop };
    struct Case {
        bool farAutoRelease, nearAutoRelease;
        End end;
    } cases[] = {
        {true, true, kRelease}, {true, false, kRelease}, {true, true, kStop},
        {true, false, kStop},   {false, true, kRelease}, {false, false, kStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "far " << (c.farAutoRelease ? "auto" : "held") << ", near "
                                        << (c.nearAutoRelease ? "auto" : "held")
                                        << (c.end == kRelease ? ", released" : ", stopped"));
        SoundResource* resource = manager->LoadSoundResource("Sounds\\Loop.wav", 1, true, true, false, false);
        ASSERT_NE(resource, nullptr);
        SoundChannel* far = manager->PlaySound(resource, c.farAutoRelease, true);
        far->SetPosition({0, 5000, 0}, {});
        far->Start();
        manager->Update(0.1f);
        ASSERT_NE(far->GetCopy(), nullptr);
        const uint32_t farGeneration = far->GetGeneration();

        SoundChannel* near = manager->PlaySound(resource, c.nearAutoRelease, true);
        near->SetPosition({0, 500, 0}, {});
        near->Start();
        for (int frame = 0; frame < 3; ++frame) { // the far one keeps waiting while the near one sounds
            manager->Update(0.1f);
            EXPECT_NE(near->GetCopy(), nullptr);
            EXPECT_EQ(far->GetCopy(), nullptr);
            EXPECT_TRUE(far->IsActive());
            EXPECT_FALSE(far->IsReleaseRequested());
            EXPECT_EQ(far->GetGeneration(), farGeneration);
        }

        if (c.end == kRelease)
            near->Release();
        else
            near->Stop();
        manager->Update(0.1f);
        ASSERT_EQ(far->GetGeneration(), farGeneration);
        ASSERT_NE(far->GetCopy(), nullptr);
        EXPECT_TRUE(far->GetCopy()->IsPlaying());
        EXPECT_EQ(far->GetSortIndex(), 0);

        if (near->GetResource())
            near->Release();
        far->Release();
        manager->Update(0);
        resource->Release();
        ASSERT_EQ(manager->GetResources().Count(), 0);
    }
}

TEST_F(SoundManagerTest, NewShotTakesTheVoiceOfTheOldOne) {
    for (bool autoRelease : {true, false}) {
        SoundResource* resource =
            manager->LoadSoundResource("Sounds\\Shot.wav", 1, false, true, false, false);
        SoundChannel* old = manager->PlaySound(resource, autoRelease, true);
        old->Start();
        EXPECT_TRUE(manager->HasIdleCopy(resource));
        manager->Update(0.5f);
        ASSERT_NE(old->GetCopy(), nullptr);
        EXPECT_FALSE(manager->HasIdleCopy(resource));
        platform::headless::AdvanceTestTime(500);
        SoundChannel* shot = manager->PlaySound(resource, autoRelease, true);
        shot->Start();
        manager->Update(0.5f);
        EXPECT_NE(shot->GetCopy(), nullptr);
        EXPECT_EQ(old->GetCopy(), nullptr);
        EXPECT_EQ(old->IsReleaseRequested(), autoRelease);
        EXPECT_EQ(old->IsActive(), autoRelease);
        EXPECT_EQ(shot->GetCopy()->GetBuffer()->GetPosition(), 0u);
        EXPECT_TRUE(shot->GetCopy()->IsPlaying());
        manager->StopAll();
        manager->Update(0);
        resource->Release();
    }
}

TEST_F(SoundManagerTest, FinishedOneShotReleasesItsChannel) {
    SoundResource* resource = manager->LoadSoundResource("Sounds\\Shot.wav", 1, false, false, false, false);
    SoundChannel* channel = manager->PlaySound(resource, true, false);
    channel->Start();
    manager->Update(0);
    ASSERT_NE(channel->GetCopy(), nullptr);
    EXPECT_TRUE(channel->GetCopy()->IsLoadOnPlay());
    platform::headless::AdvanceTestTime(1900);
    manager->Update(1.9f);
    EXPECT_FALSE(channel->IsReleaseRequested());
    platform::headless::AdvanceTestTime(200);
    manager->Update(0.2f);
    EXPECT_TRUE(channel->IsReleaseRequested());
    EXPECT_EQ(resource->GetCopy(0)->GetBuffer(), nullptr);
    uint32_t generation = channel->GetGeneration();
    manager->Update(0);
    EXPECT_EQ(channel->GetResource(), nullptr);
    EXPECT_NE(channel->GetGeneration(), generation);
}

TEST_F(SoundManagerTest, ResourcesLiveWhileReferencedOrUsed) {
    SoundResource* first = manager->LoadSoundResource("Sounds\\Loop.wav", 2, true, true, false, false);
    SoundResource* again = manager->LoadSoundResource("sounds\\LOOP.wav", 1, true, true, false, false);
    ASSERT_EQ(first, again);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(first->GetCopyCount(), 3);
    EXPECT_EQ(first->GetCopy(1)->GetBaseFrequency(), 22050u);
    EXPECT_EQ(FindSoundResource("SOUNDS\\loop.wav"), first);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    SoundChannel* channel = manager->PlaySound(first, false, false);
    first->Release();
    first->Release();
    EXPECT_EQ(manager->GetResources().Count(), 1);
    channel->Release();
    manager->Update(0);
    EXPECT_EQ(manager->GetResources().Count(), 0);
    EXPECT_EQ(FindSoundResource("Sounds\\Loop.wav"), nullptr);
    EXPECT_EQ(LogLines().back(), "FindSoundResource(Sounds\\Loop.wav) failed to find the sound");

    EXPECT_EQ(manager->LoadSoundResource("Sounds\\Missing.wav", 1, false, true, false, false), nullptr);
    EXPECT_EQ(manager->GetResources().Count(), 0);
    SoundResource* bare = manager->LoadSoundResource("Sounds\\Shot.wav", 0, false, true, false, false);
    EXPECT_EQ(bare->GetCopyCount(), 0);
    EXPECT_EQ(manager->GetResources().Count(), 0);
    bare->Release();
}

TEST_F(SoundManagerTest, AllChannelsTakenGivesNull) {
    SoundResource* resource = manager->LoadSoundResource("Sounds\\Shot.wav", 1, false, true, false, false);
    for (int i = 0; i < SoundManager::kChannelCount; ++i)
        ASSERT_NE(manager->PlaySound(resource, false, false), nullptr);
    EXPECT_EQ(manager->PlaySound(resource, false, false), nullptr);
    manager->GetChannel(17).Release();
    EXPECT_EQ(manager->PlaySound(resource, false, false), nullptr);
    manager->Update(0);
    EXPECT_EQ(manager->PlaySound(resource, false, false), &manager->GetChannel(17));
}

TEST_F(SoundManagerTest, DestructorDeletesResourcesLastFirst) {
    manager->LoadSoundResource("Sounds\\Loop.wav", 2, true, true, false, false);
    manager->LoadSoundResource("Sounds\\Shot.wav", 1, false, true, false, false);
    LogLines().clear();
    delete manager;
    manager = nullptr;
    EXPECT_EQ(g_soundManager, nullptr);
    std::vector<std::string> expected = {"SoundManager: Deleting soundresource 'Sounds\\Shot.wav'",
                                         "SoundManager: Deleting copy 1",
                                         "SoundManager: Done deleting soundresource",
                                         "SoundManager: Deleting soundresource 'Sounds\\Loop.wav'",
                                         "SoundManager: Deleting copy 2",
                                         "SoundManager: Deleting copy 1",
                                         "SoundManager: Done deleting soundresource"};
    std::vector<std::string> seen;
    for (const std::string& line : LogLines())
        if (line.rfind("SoundManager:", 0) == 0)
            seen.push_back(line);
    EXPECT_EQ(seen, expected);
}

} // namespace
