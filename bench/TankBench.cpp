// The tanks' costs per frame: Tank::Update of 10 tanks standing in a pause, aiming and firing, against the
// bare work of their gun laying (the ballistic solution and the turret and barrel matrices of the same
// tanks); and TankManager::HitTest of 500 projectile steps against 10 tanks, against bare bounding-sphere
// tests of the same steps and tanks.
#include "RatioReporter.h"

#include "battlefield/bullets/BulletManager.h"
#include "engine/math/Geometry.h"
#include "engine/model/ModelInstance.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/TankFixtures.h"

#include <cmath>
#include <memory>
#include <vector>

using platform::Matrix;
using platform::Vec3;

namespace {

constexpr int kTanks = 10;
constexpr int kSteps = 500;
constexpr float kFrame = 1.0f / 60.0f;

// The tank tests' world, set up outside a test: 10 tanks standing on the beach belt around the origin,
// slowed to a stop, laying their guns on the player's seat.
class TankScene : public tanktest::TankTest {
public:
    TankScene() {
        SetUp();
        LoadTanks(tanktest::TankRecord("Bench", "Models\\Tank.zk3"));
        type = FindTank("Bench");
        type->Load();
        MakeBulletManager();
        MakeTankManager();
        players.aimPoint = {0, 0, 40};
        for (int i = 0; i < kTanks; ++i) {
            Tank* tank = tanks->SpawnTank(type, -1);
            float angle = 6.2831853f * static_cast<float>(i) / kTanks;
            Vec3 at{1500.0f * std::sin(angle), 1500.0f * std::cos(angle), 0};
            StartDriving(*tank, at, {0, 0, 0});
            tank->GetPath()->SetDirection({std::cos(angle), -std::sin(angle), 0});
            all.push_back(tank);
        }
        // The first frames slow them, pick the aim and lay the guns.
        for (int i = 0; i < 5; ++i)
            for (Tank* tank : all)
                tank->Update(kFrame);
    }
    ~TankScene() override { TearDown(); }
    void TestBody() override {}

    TankType* type = nullptr;
    std::vector<Tank*> all;
    using TankTest::bullets;
    using TankTest::tanks;
};

std::unique_ptr<TankScene>& Scene() {
    static std::unique_ptr<TankScene> scene;
    if (!scene)
        scene = std::make_unique<TankScene>();
    return scene;
}

void BM_TankUpdateAimingAndFiring(benchmark::State& state) {
    TankScene& scene = *Scene();
    for (auto _ : state) {
        for (Tank* tank : scene.all)
            tank->Update(kFrame);
        // The shells stay out of the measurement: the bullet table is emptied when it runs full.
        if (scene.bullets->FindFreeSlot() < 0)
            scene.bullets->Clear();
    }
}

void BM_BareGunLaying(benchmark::State& state) {
    TankScene& scene = *Scene();
    const TankType& type = *scene.type;
    const int turret = type.zones[kTankZoneTurret].node;
    const int barrel = type.zones[kTankZoneBarrel].node;
    for (auto _ : state) {
        for (Tank* tank : scene.all) {
            ModelInstance& instance = *tank->GetInstance();
            Vec3 gun;
            instance.GetNodePosition(turret, gun);
            const Vec3 aim = tank->GetAimPoint();
            const float flight = FlightTime(gun, aim, type.velocity, 1.0f);
            const Vec3 launch =
                SolveBallisticVelocity(type.bulletType, gun, tank->GetVelocity(), aim, {}, flight);
            Matrix root;
            instance.GetNodeWorldMatrix(0, root);
            const Vec3 local =
                platform::TransformDirection(platform::Normalized(launch), platform::Transposed(root));
            instance.SetNodeMatrix(turret, platform::RotationZ(std::atan2(-local.x, local.y)));
            instance.SetNodeMatrix(barrel, platform::RotationX(std::asin(local.z)));
            benchmark::DoNotOptimize(launch);
        }
    }
}

// Steps of 40 units, as a shell flies in a frame, scattered over the tanks' ring; a few pass through one.
std::vector<std::pair<Vec3, Vec3>> Steps(const TankScene& scene) {
    std::vector<std::pair<Vec3, Vec3>> steps;
    for (int i = 0; i < kSteps; ++i) {
        float angle = 6.2831853f * static_cast<float>(i) / kSteps * 7.0f;
        float radius = 1200.0f + static_cast<float>(i % 13) * 50.0f;
        Vec3 start{radius * std::sin(angle), radius * std::cos(angle), 30.0f};
        if (i % 50 == 0)
            start = scene.all[static_cast<size_t>(i / 50) % kTanks]->GetPosition() + Vec3{-20, 0, 30};
        steps.push_back({start, start + Vec3{40, 0, -2}});
    }
    return steps;
}

void BM_TankManagerHitTest(benchmark::State& state) {
    TankScene& scene = *Scene();
    const auto steps = Steps(scene);
    for (auto _ : state)
        for (const auto& [start, end] : steps) {
            Vec3 hit;
            // Remote copies: the hits apply no damage, so every iteration tests the same tanks.
            benchmark::DoNotOptimize(scene.tanks->HitTest(start, end, 0, false, true, &hit));
        }
}

void BM_BareBoundingSpheres(benchmark::State& state) {
    TankScene& scene = *Scene();
    const auto steps = Steps(scene);
    std::vector<std::pair<Vec3, float>> spheres;
    for (Tank* tank : scene.all) {
        float radius = 0;
        Vec3 centre;
        tank->GetInstance()->GetNodeSphere(0, &radius, &centre);
        const Vec3 extent = scene.type->boundsMax - scene.type->boundsMin;
        spheres.push_back({tank->GetPosition(), 0.5f * platform::Length(extent)});
    }
    for (auto _ : state)
        for (const auto& [start, end] : steps) {
            int hits = 0;
            for (const auto& [centre, radius] : spheres)
                hits += SegmentHitsSphere(start, end, centre, radius) ? 1 : 0;
            benchmark::DoNotOptimize(hits);
        }
}

} // namespace

BENCHMARK(BM_TankUpdateAimingAndFiring);
BENCHMARK(BM_BareGunLaying);
BENCHMARK(BM_TankManagerHitTest);
BENCHMARK(BM_BareBoundingSpheres);

int main(int argc, char** argv) {
    int result = RunWithRatios(argc, argv,
                               {{"BM_TankUpdateAimingAndFiring", "BM_BareGunLaying"},
                                {"BM_TankManagerHitTest", "BM_BareBoundingSpheres"}});
    Scene().reset();
    return result;
}
