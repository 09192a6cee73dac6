// The effect manager's frame with 128 effects attached to a model node (each following the node with its
// particle system) against copying the node's matrix into the same 128 particle systems by hand; and 100
// one-shot effects (a particle system and a sound each) against the bare StartSystem and PlaySound calls
// they make.
#include "RatioReporter.h"

#include "battlefield/effects/EffectKinds.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/ParticleEffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "engine/core/Engine.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/particles/ParticleManager.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/ModelFixtures.h"
#include "tests/support/writers/WaveFixtures.h"

#include <filesystem>
#include <memory>
#include <vector>

using platform::Matrix;
using platform::Vec3;

namespace {

constexpr int kAttached = EffectManager::kEffectSlots;
constexpr int kShots = 100;

const char* kEffects = "[Particle Effect]\nname = Trail Particles\nsystem = Trail\n"
                       "[Effect]\nname = Trail\nparticleEffect = Trail Particles\n"
                       "[Particle Effect]\nname = Hit Particles\nsystem = Hit\n"
                       "[Sound Effect]\nname = Hit Sound\nsound = Sounds\\Hit.wav\n"
                       "[Effect]\nname = Hit\nparticleEffect = Hit Particles\nsoundEffect = Hit Sound\n";

class BenchEngine : public Engine {
public:
    void SetManagers(ParticleManager* particles, SoundManager* sound) {
        m_particleManager = particles;
        m_soundManager = sound;
    }
};

// A working folder with the definitions, a wave file and a model; the engine's particle and sound
// managers on the recording device and the clocked null sound device; an effect manager.
class EffectScene {
public:
    EffectScene() {
        OpenIniErrorLog();
        std::filesystem::create_directories("Sounds");
        wavefixtures::WriteWave("Sounds/Hit.wav", 22050, 1, 16, wavefixtures::Signal(22050, 5));
        WriteText("Effects.ini", kEffects);
        modeltest::WriteDescription("Models/Plane.zk3", modeltest::kPlaneWithTail);

        m_device->SetRecording(false);
        m_device->SetCaptureGeometry(false);
        platform::headless::UseNullSound({22050, "", false});
        InitSound();
        m_engine = std::make_unique<BenchEngine>();
        g_engine = m_engine.get();
        m_particles = std::make_unique<ParticleManager>();
        m_particles->Init();
        m_sound = std::make_unique<SoundManager>();
        m_engine->SetManagers(m_particles.get(), m_sound.get());
        ParticleSystemDef* trail = m_particles->NewDefinition();
        trail->name = "Trail"; // endless
        ParticleSystemDef* hit = m_particles->NewDefinition();
        hit->name = "Hit";
        hit->emitterLife = 0.5f;

        m_database = std::make_unique<TypeDatabase>();
        RegisterEffectKinds(*m_database);
        m_database->LoadAll();
        for (int i = 0; i < m_database->GetRecordCount(); ++i)
            m_database->GetRecord(i)->Load();
        m_effects = std::make_unique<EffectManager>();
        m_effects->Init(*m_database);

        m_model.SetPath("Models\\Plane.zk3");
        m_model.Load();
        m_instance = std::make_unique<ModelInstance>(&m_model, false);
        m_node = m_model.FindNode("tail", -1, false);
        platform::GameSeed(1);
    }
    ~EffectScene() {
        m_effects.reset();
        m_instance.reset();
        m_database.reset();
        m_sound.reset();
        m_particles.reset();
        m_engine->SetManagers(nullptr, nullptr);
        g_engine = nullptr;
        m_engine.reset();
        CleanupSound();
        CloseIniErrorLog();
    }
    EffectType* Effect(const char* name) {
        return dynamic_cast<EffectType*>(m_database->Find(name, EffectType::kCategory, false));
    }
    // Clears every running system and channel.
    void Clear() {
        m_effects->StopAll();
        m_particles->StopAll();
        m_sound->StopAll();
        m_particles->Update(0);
        m_sound->Update(0);
    }

    WorkFolder m_folder;
    // The engine's device with the test clock, so the null sound device mixes nothing while it stands.
    ScopedRecordingDevice m_device;
    std::unique_ptr<BenchEngine> m_engine;
    std::unique_ptr<ParticleManager> m_particles;
    std::unique_ptr<SoundManager> m_sound;
    std::unique_ptr<TypeDatabase> m_database;
    std::unique_ptr<EffectManager> m_effects;
    Model m_model;
    std::unique_ptr<ModelInstance> m_instance;
    int m_node = -1;
};

void AttachedUpdate(benchmark::State& state) {
    EffectScene scene;
    EffectType* trail = scene.Effect("Trail");
    for (int i = 0; i < kAttached; ++i)
        scene.m_effects->StartEffectOnNode(trail, {0, 0, 0}, scene.m_instance.get(), scene.m_node, {0, 0, 1});
    if (scene.m_effects->FindFreeSlot() != -1)
        state.SkipWithError("the slots were not all taken");
    for (auto _ : state)
        scene.m_effects->Update(1.0f / 60);
    benchmark::DoNotOptimize(scene.m_effects->GetSlot(0).systems[0]->matrix);
}
BENCHMARK(AttachedUpdate);

void BareMatrixCopies(benchmark::State& state) {
    EffectScene scene;
    std::vector<ParticleSystem*> systems;
    ParticleSystemDef* trail = scene.m_particles->FindDefinition("Trail");
    for (int i = 0; i < kAttached; ++i)
        systems.push_back(scene.m_particles->StartSystem(trail));
    for (auto _ : state) {
        for (ParticleSystem* system : systems)
            scene.m_instance->GetNodeWorldMatrix(scene.m_node, system->matrix);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(systems[0]->matrix);
}
BENCHMARK(BareMatrixCopies);

void TriggerEffects(benchmark::State& state) {
    EffectScene scene;
    EffectType* hit = scene.Effect("Hit");
    for (auto _ : state) {
        for (int i = 0; i < kShots; ++i)
            scene.m_effects->TriggerEffect(hit, {static_cast<float>(i) * 10.0f, 500, 0}, {0, 0, 0});
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(TriggerEffects);

void BareStartsAndPlays(benchmark::State& state) {
    EffectScene scene;
    ParticleSystemDef* hit = scene.m_particles->FindDefinition("Hit");
    SoundResource* resource = scene.Effect("Hit")->soundEffects[0]->ranges[0].choices[0].sound;
    for (auto _ : state) {
        for (int i = 0; i < kShots; ++i) {
            const Vec3 at{static_cast<float>(i) * 10.0f, 500, 0};
            if (ParticleSystem* system = scene.m_particles->StartSystem(hit))
                system->matrix = platform::Translation(at.x, at.y, at.z);
            if (SoundChannel* channel = scene.m_sound->PlaySound(resource, true, true)) {
                channel->SetPosition(at, {0, 0, 0});
                channel->Start();
            }
        }
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BareStartsAndPlays);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"AttachedUpdate", "BareMatrixCopies"}, {"TriggerEffects", "BareStartsAndPlays"}});
}
