// Frustum culling of 10,000 spheres by a pitched camera, against one plane test per sphere as the
// reference; times are also printed per sphere.
#include "RatioReporter.h"

#include "engine/render/ChaseCam.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"

#include <vector>

namespace {

constexpr int kSpheres = 10000;

struct Sphere {
    platform::Vec3 centre;
    float radiusSquared;
};

std::vector<Sphere> MakeSpheres() {
    platform::GameSeed(1);
    auto random = [](float a, float b) {
        return a +
               static_cast<float>(platform::GameRand()) / static_cast<float>(platform::kRandMax) * (b - a);
    };
    std::vector<Sphere> spheres(kSpheres);
    for (Sphere& s : spheres) {
        s.centre = {random(-20000, 20000), random(-20000, 20000), random(0, 3000)};
        float r = random(5, 300);
        s.radiusSquared = r * r;
    }
    return spheres;
}

void SetItemsPerIteration(benchmark::State& state) {
    state.counters["per_sphere"] = benchmark::Counter(
        kSpheres, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void CullSpheres(benchmark::State& state) {
    g_screenWidth = 1024;
    g_screenHeight = 768;
    std::vector<Sphere> spheres = MakeSpheres();
    ChaseCam camera;
    camera.SetCenter(0, 0, 0);
    camera.SetRadius(3000, 2000);
    camera.SetPitchFactor(0.5f);
    camera.Update(0);
    camera.Apply();
    camera.UpdateFrustum();
    int visible = 0;
    for (auto _ : state) {
        for (const Sphere& s : spheres) {
            visible += camera.IsSphereVisible(s.centre, s.radiusSquared);
        }
        benchmark::DoNotOptimize(visible);
    }
    SetItemsPerIteration(state);
}
BENCHMARK(CullSpheres);

void OnePlanePerSphere(benchmark::State& state) {
    std::vector<Sphere> spheres = MakeSpheres();
    platform::Plane plane = platform::PlaneFromPointNormal({0, 100, 0}, {0, 1, 0});
    int visible = 0;
    for (auto _ : state) {
        for (const Sphere& s : spheres) {
            float d = platform::PlaneDistance(plane, s.centre);
            visible += !(d < 0 && d * d > s.radiusSquared);
        }
        benchmark::DoNotOptimize(visible);
    }
    SetItemsPerIteration(state);
}
BENCHMARK(OnePlanePerSphere);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"CullSpheres", "OnePlanePerSphere"}});
}
