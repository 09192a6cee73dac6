// The effect tests' world: a working folder with its own error.ini (fatal errors throw), an engine with
// texture, particle and sound managers on the recording device and the clocked null sound device, short
// wave files and a ripple texture, and helpers that read effect definitions from ini text and step frames.
#pragma once

#include "battlefield/effects/EffectKinds.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/mission/MissionLink.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/model/ModelCache.h"
#include "engine/particles/ParticleManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/headless/TestClock.h"
#include "platform/system/Random.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/DataTestFolder.h"
#include "tests/support/files/Files.h"
#include "tests/support/writers/TgaBytes.h"
#include "tests/support/writers/WaveFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

// An engine whose managers the test makes instead of Engine::Init.
class EffectsTestEngine : public Engine {
public:
    void SetManagers(TextureManager* textures, ParticleManager* particles, SoundManager* sound,
                     ModelCache* models = nullptr) {
        m_textureManager = textures;
        m_particleManager = particles;
        m_soundManager = sound;
        m_modelCache = models;
    }
};

// A mission whose running state the test sets.
class TestMission : public MissionLink {
public:
    bool IsMissionRunning() const override { return running; }
    void OnUnitKilled(TypeInfo*, bool, bool, int) override {}
    TypeInfo* GetGunGuys() override { return nullptr; }
    TypeInfo* GetMortarGuys() override { return nullptr; }
    TypeInfo* GetTanks() override { return nullptr; }
    bool running = false;
};

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::UseNullSound({22050, "", false});
        ASSERT_TRUE(InitSound());
        platform::GameSeed(1);
        engine = std::make_unique<EffectsTestEngine>();
        g_engine = engine.get();
        textures = new TextureManager(device.get());
        engine->AddChild(textures);
        particles = new ParticleManager;
        particles->Init();
        engine->AddChild(particles);
        sound = new SoundManager;
        engine->AddChild(sound);
        models = new ModelCache;
        engine->AddChild(models);
        engine->SetManagers(textures, particles, sound, models);
        sound->SetListener({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
        std::filesystem::create_directories("Sounds");
        std::filesystem::create_directories("Particles");
        // One second each: Shot and Creak play once, Loop and Bubble loop.
        for (const char* name : {"Sounds/Shot.wav", "Sounds/Other.wav", "Sounds/Loop.wav",
                                 "Sounds/Bubble.wav", "Sounds/Creak.wav", "Sounds/Far.wav"})
            wavefixtures::WriteWave(name, 22050, 1, 16, wavefixtures::Signal(22050, 3));
        WriteText("Particles/Ripple.tga", tga_bytes::Build({}, {0xFFFFFFFF, 0, 0, 0xFFFFFFFF}));
    }
    void TearDown() override {
        delete database;
        database = nullptr;
        engine->SetCamera(nullptr);
        engine->DeleteChildren();
        engine->SetManagers(nullptr, nullptr, nullptr);
        g_engine = nullptr;
        engine.reset();
        CleanupSound();
        g_gore = 1;
    }

    // A particle system definition of the test's own; an emitter life of 0 is endless.
    ParticleSystemDef* Define(const char* name, float emitterLife) {
        ParticleSystemDef* definition = particles->NewDefinition();
        definition->name = name;
        definition->emitterLife = emitterLife;
        return definition;
    }
    // Writes the text as "Effects.ini" and builds a database of the effect kinds from the folder.
    TypeDatabase& Load(const std::string& text) {
        WriteTextIfChanged("Effects.ini", text);
        delete database;
        database = new TypeDatabase;
        RegisterEffectKinds(*database);
        database->LoadAll();
        return *database;
    }
    template <class T> T* Find(const char* name) {
        return database ? dynamic_cast<T*>(database->Find(name, T::kCategory, false)) : nullptr;
    }
    // A manager initialised from the database, with the test's mission, as the engine's last child.
    EffectManager& MakeManager() {
        manager = new EffectManager;
        engine->AddChild(manager);
        manager->SetMissionLink(&mission);
        manager->Init(*database);
        return *manager;
    }
    // One frame of dt seconds: the clock moves, then the engine's children update in order (particles,
    // sound, effects).
    void Step(float dt) {
        platform::headless::AdvanceTestTime(static_cast<uint32_t>(std::lround(dt * 1000.0f)));
        engine->Update(dt);
    }
    void Run(float seconds, float dt = 0.05f) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i)
            Step(dt);
    }
    // The channels of the sound manager that hold a resource of that file name.
    int ChannelsOf(const char* file) const {
        int count = 0;
        for (int i = 0; i < SoundManager::kChannelCount; ++i) {
            SoundResource* resource = sound->GetChannel(i).GetResource();
            if (resource && !sound->GetChannel(i).IsReleaseRequested() &&
                std::string(resource->GetName()) == file)
                ++count;
        }
        return count;
    }
    int RunningSystems() {
        int count = 0;
        for (int i = 0; i < ParticleManager::kMaxSystems; ++i) {
            const ParticleSystem& system = particles->GetSystem(i);
            if (system.active && !system.ending)
                ++count;
        }
        return count;
    }

    DataTestFolder folder;
    LogCapture logCapture;
    // The engine's device with the test clock standing at 1000 ms.
    ScopedRecordingDevice device;
    std::unique_ptr<EffectsTestEngine> engine;
    TextureManager* textures = nullptr;
    ParticleManager* particles = nullptr;
    SoundManager* sound = nullptr;
    ModelCache* models = nullptr;
    EffectManager* manager = nullptr;
    TypeDatabase* database = nullptr;
    TestMission mission;
};
