// The level's per-frame costs on the data set's "Island.zk3" (on the recording device): the surface height
// of 10,000 points against the height grid's lookup alone, 2,024 bullet steps through IntersectSegment
// against their eleven bare grid samples each, and the island model's frame (cross-fade, water ripple,
// waves and foam) against a bare loop writing the same texture pairs into the same vertex buffers.
#include "RatioReporter.h"

#include "battlefield/environment/HeightGrid.h"
#include "battlefield/environment/IslandModel.h"
#include "battlefield/environment/Ocean.h"
#include "engine/core/Log.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/system/Random.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kPoints = 10000;
constexpr int kBulletSteps = 2024;

void QuietLog(const char*) {}

// The data set's level on a recording device, built once from the game folder.
class Level {
public:
    static Level& Get() {
        static Level level;
        return level;
    }
    Ocean& GetOcean() { return *m_ocean; }
    const std::vector<platform::Vec3>& Points() const { return m_points; }
    const std::vector<std::pair<platform::Vec3, platform::Vec3>>& Steps() const { return m_steps; }

private:
    Level() {
        SetLogSink(QuietLog);
        platform::PresentParams params;
        params.backBufferWidth = 640;
        params.backBufferHeight = 480;
        std::unique_ptr<platform::GraphicsDevice> made;
        m_system.CreateDevice(0, platform::DeviceType::Hardware, params, made);
        m_device.reset(static_cast<platform::headless::RecordingDevice*>(made.release()));
        m_device->SetRecording(false);
        g_d3d = &m_system;
        g_device = m_device.get();
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(KORVANE_GAME_DIR);
        m_ocean = std::make_unique<Ocean>();
        std::filesystem::current_path(previous);
        m_ocean->Update(0);
        // Points over the home island, its beach and the sea round it (half of them inside the grid).
        platform::GameSeed(1);
        auto random = [](float a, float b) {
            return a + (b - a) * static_cast<float>(platform::GameRand()) / platform::kRandMax;
        };
        for (int i = 0; i < kPoints; ++i)
            m_points.push_back({random(-4300, 4300), random(-4300, 4300), 0});
        // Shells fired from the fort out to sea, 0.05 s steps of 600 units per second under gravity.
        for (int shot = 0; static_cast<int>(m_steps.size()) < kBulletSteps; ++shot) {
            const float heading = random(0, 6.2831853f), climb = random(-0.2f, 0.3f);
            platform::Vec3 p{0, 0, 180};
            platform::Vec3 v{600 * std::cos(climb) * std::cos(heading),
                             600 * std::cos(climb) * std::sin(heading), 600 * std::sin(climb)};
            for (int step = 0; step < 60 && static_cast<int>(m_steps.size()) < kBulletSteps; ++step) {
                platform::Vec3 next = p + v * 0.05f;
                v.z -= 9.81f * 0.05f * 20;
                m_steps.emplace_back(p, next);
                p = next;
            }
        }
    }
    platform::headless::RecordingGraphicsSystem m_system;
    std::unique_ptr<platform::headless::RecordingDevice> m_device;
    std::unique_ptr<Ocean> m_ocean;
    std::vector<platform::Vec3> m_points;
    std::vector<std::pair<platform::Vec3, platform::Vec3>> m_steps;
};

void SurfaceHeight(benchmark::State& state) {
    Level& level = Level::Get();
    float sum = 0;
    int kind = 0;
    for (auto _ : state)
        for (const platform::Vec3& p : level.Points())
            sum += level.GetOcean().SurfaceHeight(p.x, p.y, &kind);
    benchmark::DoNotOptimize(sum);
}

void GridLookup(benchmark::State& state) {
    Level& level = Level::Get();
    const HeightGrid& grid = *level.GetOcean().GetHeightGrid();
    float sum = 0;
    for (auto _ : state)
        for (const platform::Vec3& p : level.Points())
            sum += grid.HeightAt(p.x, p.y);
    benchmark::DoNotOptimize(sum);
}

void IntersectSegment(benchmark::State& state) {
    Level& level = Level::Get();
    int hits = 0;
    platform::Vec3 hit;
    int kind = 0;
    for (auto _ : state)
        for (const auto& [from, to] : level.Steps())
            hits += level.GetOcean().IntersectSegment(from, to, &hit, &kind);
    benchmark::DoNotOptimize(hits);
}

void ElevenGridSamples(benchmark::State& state) {
    Level& level = Level::Get();
    const HeightGrid& grid = *level.GetOcean().GetHeightGrid();
    float sum = 0;
    for (auto _ : state)
        for (const auto& [from, to] : level.Steps())
            for (int i = 0; i <= 10; ++i) {
                const float b = 0.1f * static_cast<float>(i);
                const platform::Vec3 p = from * (1 - b) + to * b;
                sum += grid.HeightAt(p.x, p.y) >= p.z;
            }
    benchmark::DoNotOptimize(sum);
}

void IslandModelFrame(benchmark::State& state) {
    IslandModel& model = *Level::Get().GetOcean().GetIslandModel();
    for (auto _ : state)
        model.Update(0.016f);
    benchmark::DoNotOptimize(model.GetCrossFadeTimer());
}

// The same sea nodes' texture set 0 written from set 1, pair by pair, without the animation's work.
void BareTextureWrites(benchmark::State& state) {
    IslandModel& model = *Level::Get().GetOcean().GetIslandModel();
    float offset = 0;
    for (auto _ : state) {
        offset += 0.001f;
        for (int node : model.GetSeaNodes()) {
            MeshNode* n = model.GetNode(node);
            auto* vertices = static_cast<uint8_t*>(n->vertexBuffer->Lock(0, 0, 0));
            uint8_t* out = vertices + n->layout.texOffset[0];
            for (int v = 0; v < n->vertexCount; ++v, out += n->layout.stride) {
                const float pair[2] = {n->uvs[v].x + offset, n->uvs[v].y + offset};
                std::memcpy(out, pair, sizeof pair);
            }
            n->vertexBuffer->Unlock();
        }
    }
    benchmark::DoNotOptimize(offset);
}

BENCHMARK(SurfaceHeight);
BENCHMARK(GridLookup);
BENCHMARK(IntersectSegment);
BENCHMARK(ElevenGridSamples);
BENCHMARK(IslandModelFrame);
BENCHMARK(BareTextureWrites);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"SurfaceHeight", "GridLookup"},
                          {"IntersectSegment", "ElevenGridSamples"},
                          {"IslandModelFrame", "BareTextureWrites"}});
}
