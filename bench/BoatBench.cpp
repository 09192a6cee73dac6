// Boats: a frame of 20 gunned boats (their paths, pitch and roll, guns aiming and firing, wakes and models)
// against advancing the same 20 paths alone; and 500 bullet steps tested against 20 boats' collision meshes
// against the bare bounding-sphere tests of those boats (the spheres of their hull collision nodes).
#include "RatioReporter.h"

#include "engine/math/GameRandom.h"
#include "engine/math/Geometry.h"
#include "tests/support/battlefield/BoatFixtures.h"

#include <memory>
#include <vector>

using platform::Vec3;

namespace {

constexpr int kBoats = 20;
constexpr int kSteps = 500;
constexpr float kFrame = 1.0f / 30.0f;

// The boat tests' world, set up outside a test: 20 patrol boats whose two guns always bear and fire, in a
// row 1500 units apart, each on its own straight line.
class BoatWorld : public BoatsTest {
public:
    BoatWorld() {
        SetUp();
        LoadBoats(boattest::GunRecord(1, "ANTI_GROUND") + boattest::GunRecord(2, "ANTI_GROUND") +
                  boattest::BoatRecord("Gunboat", "PATROL_BOAT", "Models/Patrol.zk3",
                                       "animSink = Models/Sink.zk3\r\nspeedThresholdForGuns = 100000\r\n"));
        LoadedType("Gunboat");
        MakeBoats();
        for (int i = 0; i < kBoats; ++i) {
            Boat& boat = *boats->GetBoat(boats->AddBoats(1, Type("Gunboat")));
            LayLine(boat, {static_cast<float>(i - kBoats / 2) * 1500.0f, 9000, 0}, {0, -1200, 0});
            boat.Update(kFrame);
        }
        gunnery.damage = 0;
    }
    ~BoatWorld() override { TearDown(); }
    void TestBody() override {}
    BoatManager& Boats() { return *boats; }
    boattest::RecordingGunnery& Gunnery() { return gunnery; }
};

void BoatUpdate(benchmark::State& state) {
    BoatWorld world;
    for (auto _ : state) {
        for (int i = 0; i < kBoats; ++i)
            world.Boats().GetBoat(i)->Update(kFrame);
        world.Gunnery().shots.clear();
    }
}
BENCHMARK(BoatUpdate);

void PathAdvanceAlone(benchmark::State& state) {
    BoatWorld world;
    Vec3 position, direction, velocity;
    float bank = 0, speed = 0;
    for (auto _ : state)
        for (int i = 0; i < kBoats; ++i) {
            world.Boats().GetBoat(i)->GetPath()->Advance(kFrame, position, direction, bank, velocity, speed);
            benchmark::DoNotOptimize(position);
        }
}
BENCHMARK(PathAdvanceAlone);

// 500 steps of 60 units, falling through the row of boats from above at spread places.
std::vector<std::pair<Vec3, Vec3>> Steps(BoatManager& boats) {
    std::vector<std::pair<Vec3, Vec3>> steps;
    platform::GameSeed(9);
    for (int i = 0; i < kSteps; ++i) {
        const Vec3 at = boats.GetBoat(i % kBoats)->GetPosition();
        const Vec3 from =
            at + Vec3{Uniform(-300.0f, 300.0f), Uniform(-300.0f, 300.0f), Uniform(0.0f, 120.0f)};
        steps.push_back({from, from + Vec3{5, 10, -60}});
    }
    return steps;
}

void BoatHitTest(benchmark::State& state) {
    BoatWorld world;
    const auto steps = Steps(world.Boats());
    Vec3 hit;
    for (auto _ : state)
        for (const auto& step : steps) {
            ImpactKind kind = world.Boats().HitTest(step.first, step.second, world.Gunnery().Slot(), &hit);
            benchmark::DoNotOptimize(kind);
        }
}
BENCHMARK(BoatHitTest);

void BareSphereTests(benchmark::State& state) {
    BoatWorld world;
    const auto steps = Steps(world.Boats());
    std::vector<std::pair<Vec3, float>> spheres;
    for (int i = 0; i < kBoats; ++i) {
        float radius = 0;
        Vec3 centre;
        world.Boats().GetBoat(i)->GetModel()->GetNodeSphere(11, &radius, &centre);
        spheres.push_back({centre, radius});
    }
    for (auto _ : state)
        for (const auto& step : steps)
            for (const auto& sphere : spheres) {
                bool touched = SegmentHitsSphere(step.first, step.second, sphere.first, sphere.second);
                benchmark::DoNotOptimize(touched);
            }
}
BENCHMARK(BareSphereTests);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"BoatUpdate", "PathAdvanceAlone"}, {"BoatHitTest", "BareSphereTests"}});
}
