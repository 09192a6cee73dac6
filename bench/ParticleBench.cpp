// A full particle frame with 512 live particles (emission, physics, ageing, item refresh, then the draw
// list's culling, sort and sprite batches on the recording device) against drawing the same 512 sprite
// items without updating them; times are also printed per particle.
#include "RatioReporter.h"

#include "engine/core/Engine.h"
#include "engine/core/SettingsTable.h"
#include "engine/particles/ParticleManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/SpriteBatcher.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/TgaBytes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr int kParticles = 512;

// Device, engine, camera and one running system whose pool is full.
class ParticleScene {
public:
    ParticleScene() {
        // A white 16 x 16 texture.
        tga_bytes::Spec spot;
        spot.width = spot.height = 16;
        spot.alphaBits = 0;
        WriteText("spot.tga", tga_bytes::Build(spot, std::vector<uint32_t>(16 * 16, 0xFFFFFFFF)));
        m_device->SetRecording(false);
        m_device->SetCaptureGeometry(false);
        SpriteInit();
        g_maxParticles = kParticles;
        m_engine = std::make_unique<Engine>();
        g_engine = m_engine.get();
        m_textures = std::make_unique<TextureManager>(m_device.get());
        m_particles = std::make_unique<ParticleManager>();
        m_particles->Init();
        m_camera.SetEye({0, -600, 100});
        m_camera.SetAt({0, 0, 100});
        m_engine->SetCamera(&m_camera);
        m_camera.Apply();
        m_camera.UpdateFrustum();
        ParticleManager* particles = m_particles.get();
        ParticleSystemDef* def = particles->NewDefinition();
        def->name = "Bench";
        def->texture = m_textures->LoadTexture("spot.tga", false);
        auto constant = [&](int curve, float value) { def->curves[curve].SetKeys({{0, value}}, true); };
        constant(kCurveTiltX, 45);
        constant(kCurveTiltY, 45);
        constant(kCurveSpeed, 80);
        constant(kCurveLife, 4);
        constant(kCurveRate, 400);
        constant(kCurveGravity, 30);
        constant(kCurveDragX, 5);
        constant(kCurveDragY, 5);
        constant(kCurveDragZ, 5);
        constant(kCurveSize, 10);
        constant(kCurveAlpha, 1);
        constant(kCurveRed, 255);
        constant(kCurveSpin, 45);
        particles->StartSystem(def);
        platform::GameSeed(1);
        for (int i = 0; i < 240; ++i) {
            Frame();
        }
    }
    ~ParticleScene() {
        m_engine->SetCamera(nullptr);
        m_particles.reset();
        m_textures.reset();
        m_engine.reset();
        g_engine = nullptr;
        SpriteDestroy();
    }
    void Frame() {
        m_particles->Update(1.0f / 60);
        Draw();
    }
    void Draw() {
        m_device.Cache().Reset();
        m_engine->RenderScene();
    }
    int Live() const { return m_particles->GetLiveCount(); }

private:
    WorkFolder m_folder;
    ScopedRecordingDevice m_device{1024, 768};
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<TextureManager> m_textures;
    std::unique_ptr<ParticleManager> m_particles;
    Camera m_camera;
};

void PerParticle(benchmark::State& state, int live) {
    state.counters["live"] = live;
    state.counters["per_particle"] =
        benchmark::Counter(live, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void UpdateAndDraw(benchmark::State& state) {
    ParticleScene scene;
    for (auto _ : state) {
        scene.Frame();
    }
    PerParticle(state, scene.Live());
}
BENCHMARK(UpdateAndDraw);

void DrawOnly(benchmark::State& state) {
    ParticleScene scene;
    for (auto _ : state) {
        scene.Draw();
    }
    PerParticle(state, scene.Live());
}
BENCHMARK(DrawOnly);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"UpdateAndDraw", "DrawOnly"}});
}
