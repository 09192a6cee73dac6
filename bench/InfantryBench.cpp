// Soldiers: a frame of 100 walking soldiers through InfantryManager::Update against a bare loop of the same
// walking arithmetic on copies of their records; and 500 projectile steps tested against 100 soldiers
// through InfantryManager::HitTest against the bare sprite-segment tests of the same quads.
#include "RatioReporter.h"

#include "battlefield/infantry/InfantryAnimInfo.h"
#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/infantry/Soldier.h"
#include "engine/core/Engine.h"
#include "engine/defs/IniFile.h"
#include "engine/math/MathUtil.h"
#include "engine/math/SmoothRandom.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteBatcher.h"
#include "platform/system/Random.h"
#include "tests/support/battlefield/InfantryFixtures.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/DataTestFolder.h"

#include <cmath>
#include <memory>
#include <vector>

using platform::Vec3;

namespace {

constexpr int kSoldiers = 100;
constexpr int kSteps = 500;
constexpr float kFrame = 1.0f / 30.0f;

// 100 riflemen deployed far out at sea level, walking in towards the centre (never within range while the
// benchmark runs), seen by a camera at the origin.
struct Landing {
    Landing() {
        g_engine = &engine;
        engine.SetCamera(&camera);
        SpriteInit();
        BeginSprites(nullptr, false);
        EndSprites();
        platform::GameSeed(3);
        WriteText("TroopA.ini", infantrytest::TroopText(infantrytest::kTestStrips, "A", 2));
        IniFile ini("Infantry.ini", infantrytest::Rifleman("Private"));
        ini.FindCategory("Infantry");
        type = std::make_unique<InfantryInfo>(ini);
        manager = std::make_unique<InfantryManager>();
        for (int i = 0; i < kSoldiers; ++i) {
            float angle = static_cast<float>(i) * 0.03f - 1.5f;
            manager->SpawnSoldier(type.get(), {40000 * std::sin(angle), 40000 * std::cos(angle), 0}, 0);
        }
        manager->DeployGroup(0);
        manager->Update(kFrame);
    }
    ~Landing() {
        manager.reset();
        type.reset();
        SpriteDestroy();
        engine.SetCamera(nullptr);
        g_engine = nullptr;
    }
    DataTestFolder folder;
    ScopedRecordingDevice device;
    Engine engine;
    Camera camera;
    std::unique_ptr<InfantryInfo> type;
    std::unique_ptr<InfantryManager> manager;
};

void InfantryUpdate(benchmark::State& state) {
    Landing landing;
    for (auto _ : state) {
        landing.manager->Update(kFrame);
        benchmark::DoNotOptimize(landing.manager->GetSoldier(0)->GetPosition());
    }
}
BENCHMARK(InfantryUpdate);

// The walking of a soldier alone: the way to the centre, the wander, the turn and the step.
struct Walker {
    Vec3 position;
    Vec3 heading;
    float speed;
    SmoothRandom wander;
};

void BareWalking(benchmark::State& state) {
    Landing landing;
    std::vector<Walker> walkers;
    for (int i = 0; i < kSoldiers; ++i) {
        const Soldier* soldier = landing.manager->GetSoldier(i);
        Walker walker{soldier->GetPosition(), soldier->GetHeading(), soldier->GetSpeed(), {}};
        walker.wander.Init(1.0f, -1.5707964f, 1.5707964f);
        walkers.push_back(walker);
    }
    for (auto _ : state) {
        for (Walker& walker : walkers) {
            Vec3 toCentre{-walker.position.x, -walker.position.y, 0};
            float d = std::sqrt(toCentre.x * toCentre.x + toCentre.y * toCentre.y);
            if (d > 0)
                toCentre = toCentre / d;
            walker.heading = toCentre;
            RotateVectorZ(walker.heading, walker.wander.Advance(kFrame));
            walker.position += walker.heading * (walker.speed * kFrame);
            walker.position.z = 0;
            benchmark::DoNotOptimize(walker.position);
        }
    }
}
BENCHMARK(BareWalking);

// 500 steps of 60 units, each crossing the line of soldiers somewhere: about one in ten hits a quad.
std::vector<std::pair<Vec3, Vec3>> Steps(const Landing& landing) {
    std::vector<std::pair<Vec3, Vec3>> steps;
    for (int i = 0; i < kSteps; ++i) {
        const Vec3& at = landing.manager->GetSoldier(i % kSoldiers)->GetPosition();
        float side = static_cast<float>((i * 37) % 300) - 150.0f;
        Vec3 start{at.x + side, at.y - 30, at.z + 25};
        steps.push_back({start, Vec3{start.x, start.y + 60, start.z}});
    }
    return steps;
}

void InfantryHitTest(benchmark::State& state) {
    Landing landing;
    auto steps = Steps(landing);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        Vec3 hit;
        for (const auto& [start, end] : steps)
            hits += landing.manager->HitTestShot(start, end, 1, true, &hit) != kImpactNone;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(InfantryHitTest);

void BareSpriteTests(benchmark::State& state) {
    Landing landing;
    auto steps = Steps(landing);
    struct Quad {
        Vec3 centre;
        float size;
    };
    std::vector<Quad> quads;
    for (int i = 0; i < kSoldiers; ++i) {
        const Soldier* soldier = landing.manager->GetSoldier(i);
        Vec3 centre = soldier->GetPosition();
        centre.z += landing.type->offsetZ * landing.type->size;
        quads.push_back({centre, landing.type->size});
    }
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        Vec3 hit;
        for (const auto& [start, end] : steps)
            for (const Quad& quad : quads)
                if (IntersectSegmentSprite(start, end, quad.centre.x, quad.centre.y, quad.centre.z, quad.size,
                                           0, &hit, 1, 1, 0, 0)) {
                    ++hits;
                    break;
                }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BareSpriteTests);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"InfantryUpdate", "BareWalking"}, {"InfantryHitTest", "BareSpriteTests"}});
}
