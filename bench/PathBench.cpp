// Spline paths: a frame of 200 paths advanced with their drops and refills against evaluating the bare
// quintic and its two derivatives for the same segments; and the swept-box clearance test of one boat
// among 30 others against the bare oriented-box tests that test makes.
#include "RatioReporter.h"

#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/PathType.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/math/Geometry.h"
#include "platform/system/Random.h"

#include <memory>
#include <vector>

using platform::Vec3;

namespace {

constexpr int kPaths = 200;
constexpr float kFrame = 1.0f / 30.0f;

bool TurnStep(void* owner) {
    return static_cast<SplinePath*>(owner)->AddTurnStep(0.3f, 0.0f, false, false, false);
}

std::unique_ptr<PathType> MakeType(float speed, float segmentTime) {
    auto type = std::make_unique<PathType>();
    type->values.speed = speed;
    type->values.segmentTime = segmentTime;
    type->values.turnLimit = 0.3f;
    type->values.minRange = 0;
    type->values.maxRange = 1e6f;
    type->values.minAltitude = -1e6f;
    type->values.maxAltitude = 1e6f;
    return type;
}

// 200 paths circling, each 20 points ahead, their segment fractions spread so that refills come every
// frame.
struct Flight {
    Flight() : type(MakeType(150.0f, 0.5f)) {
        for (int i = 0; i < kPaths; ++i) {
            auto path = std::make_unique<SplinePath>(type.get());
            path->Init(nullptr, {}, path.get(), TurnStep);
            for (int k = 0; k < 6; ++k)
                path->AddControlPoint(
                    {static_cast<float>(i) * 500.0f + 75.0f * static_cast<float>(k), 0, 1000}, false);
            path->Generate(false);
            Vec3 p, d, v;
            float bank, speed;
            path->Advance(0.5f * static_cast<float>(i) / kPaths, p, d, bank, v, speed);
            paths.push_back(std::move(path));
        }
    }
    std::unique_ptr<PathType> type;
    std::vector<std::unique_ptr<SplinePath>> paths;
};

void PathAdvance(benchmark::State& state) {
    Flight flight;
    Vec3 position, direction, velocity;
    float bank = 0, speed = 0;
    for (auto _ : state) {
        for (auto& path : flight.paths) {
            path->Advance(kFrame, position, direction, bank, velocity, speed);
            benchmark::DoNotOptimize(position);
            benchmark::DoNotOptimize(bank);
        }
    }
}
BENCHMARK(PathAdvance);

void BareQuintic(benchmark::State& state) {
    Flight flight;
    for (auto _ : state) {
        for (auto& path : flight.paths) {
            const Vec3* c = path->GetCoefficients();
            float t = path->GetFraction();
            Vec3 position = ((((c[0] * t + c[1]) * t + c[2]) * t + c[3]) * t + c[4]) * t + c[5];
            Vec3 first = (((c[0] * (5 * t) + c[1] * 4) * t + c[2] * 3) * t + c[3] * 2) * t + c[4];
            Vec3 second = ((c[0] * (20 * t) + c[1] * 12) * t + c[2] * 6) * t + c[3] * 2;
            benchmark::DoNotOptimize(position);
            benchmark::DoNotOptimize(first);
            benchmark::DoNotOptimize(second);
        }
    }
}
BENCHMARK(BareQuintic);

// 30 boats sailing north in lanes 100 apart, far from the level's obstacles, and one more between two
// of the lanes whose newest segment is tested.
struct Convoy {
    Convoy() : type(MakeType(100.0f, 1.0f)) {
        manager.SetupObstacles();
        const Vec3 min{-20, -50, -10}, max{20, 50, 10};
        for (int lane = 0; lane <= 30; ++lane) {
            SplinePath* path = manager.CreatePath(type.get());
            path->Init(&max, min, nullptr, nullptr);
            path->SetClearanceGroup(kClearanceBoats);
            float x = lane < 30 ? 100.0f * static_cast<float>(lane) : 1550.0f;
            for (int k = 0; k < 20; ++k)
                path->AddControlPoint({x, -25000.0f + 100.0f * static_cast<float>(k), 0}, false);
            tested = path;
        }
    }
    std::unique_ptr<PathType> type;
    PathManager manager;
    SplinePath* tested = nullptr;
};

void ClearanceTest(benchmark::State& state) {
    Convoy convoy;
    bool clear = true;
    for (auto _ : state) {
        clear = convoy.manager.IsPathClear(convoy.tested) && clear;
        benchmark::DoNotOptimize(clear);
    }
    if (!clear)
        state.SkipWithError("the tested boat was not clear");
}
BENCHMARK(ClearanceTest);

// The box pairs the clearance test compares: its sweep replayed through the look-ahead cursors.
std::vector<std::pair<ObstacleBox, ObstacleBox>> SweptPairs(Convoy& convoy) {
    SplinePath* path = convoy.tested;
    const int count = path->GetCount();
    const float segmentTime = path->Values().segmentTime;
    float start = (1.0f - path->GetFraction()) * segmentTime + static_cast<float>(count - 7) * segmentTime;
    path->StartLookAhead(path, start);
    for (int i = 0; i < convoy.manager.GetPathCount(); ++i)
        if (convoy.manager.GetPath(i) != path)
            convoy.manager.GetPath(i)->StartLookAhead(path, start);
    std::vector<std::pair<ObstacleBox, ObstacleBox>> pairs;
    ObstacleBox box, other;
    while (path->StepLookAhead(path, 0.1f, &box)) {
        for (int i = 0; i < convoy.manager.GetPathCount(); ++i) {
            SplinePath* p = convoy.manager.GetPath(i);
            if (p != path && p->StepLookAhead(path, 0.1f, &other))
                pairs.emplace_back(box, other);
        }
        for (const ObstacleBox& obstacle : convoy.manager.GetObstacleBoxes())
            pairs.emplace_back(box, obstacle);
    }
    return pairs;
}

void BareBoxTests(benchmark::State& state) {
    Convoy convoy;
    auto pairs = SweptPairs(convoy);
    for (auto _ : state) {
        for (const auto& [a, b] : pairs) {
            bool overlap =
                OrientedBoxesOverlap(a.centre, a.axes, a.halfExtents, b.centre, b.axes, b.halfExtents);
            benchmark::DoNotOptimize(overlap);
        }
    }
    state.counters["box_tests"] = static_cast<double>(pairs.size());
}
BENCHMARK(BareBoxTests);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"PathAdvance", "BareQuintic"}, {"ClearanceTest", "BareBoxTests"}});
}
