// The bullet manager's frame with its whole table of 2,024 projectiles in flight below 1,000 units, over the
// data set's level, against 32 airplanes, 200 soldiers, 20 tanks and 10 boats (targets that test each step
// against every unit's bounding sphere, then its collision mesh written with the zk3 writer); against the
// bare motion loop (gravity and the step) over the same 2,024 slots; and the manager's frame without the
// targets, to tell their share.
#include "RatioReporter.h"

#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletTarget.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/environment/Ocean.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/Geometry.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/ModelFixtures.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using platform::Vec3;

namespace {

constexpr float kStep = 1.0f / 60.0f;

void QuietLog(const char*) {}

const char* const kShots = "[Bullet]\nname = Bench Round\ngravity = 0.3\nlife = 10\ndamage = 10\n"
                           "type = SPRITE\ntextureFile = Round.tga\nradius = 4\n";

// One kind of unit: a collision box of the given size on a root node.
std::string UnitModel(float sx, float sy, float sz) {
    const std::string size = std::to_string(sx) + " " + std::to_string(sy) + " " + std::to_string(sz);
    return "time 0 0\nmaterial 1 diffuse 1 1 1\nnode unit\nkey 0 0 0 0 0 0 0 1 1\n"
           "node body parent unit mesh 1\nbox 0 0 0 " +
           size + " 0xFFFFFFFF\nnode *body parent unit mesh 1\nbox 0 0 0 " + size + " 0xFFFFFFFF\n";
}

// Units of one kind: each step is tested against every unit's bounding sphere, then its collision mesh.
class UnitsTarget : public BulletTarget {
public:
    UnitsTarget(Model* model, float radius) : m_model(model), m_radius(radius) {}
    ~UnitsTarget() override {
        for (ModelInstance* instance : m_instances)
            delete instance;
    }
    void Add(const Vec3& position) {
        ModelInstance* instance = CreateModelInstance(m_model, false);
        instance->SetNodeMatrix(0, platform::Translation(position.x, position.y, position.z));
        instance->Update(0);
        m_instances.push_back(instance);
        m_centres.push_back(position);
    }
    ImpactKind HitTest(const Vec3& start, const Vec3& end, const BulletSlot&, Vec3* hit) override {
        for (size_t i = 0; i < m_instances.size(); ++i) {
            if (!SegmentHitsSphere(start, end, m_centres[i], m_radius))
                continue;
            int node = -1;
            if (m_instances[i]->IntersectSegment(start.x, start.y, start.z, end.x, end.y, end.z, &node,
                                                 hit)) {
                ++hits;
                return kImpactBoat;
            }
        }
        return kImpactNone;
    }
    void SplashDamage(const Vec3& centre, float radius, float, bool, bool) override {
        for (const Vec3& c : m_centres)
            if (platform::LengthSq(c - centre) < radius * radius)
                ++splashes;
    }
    int hits = 0;
    int splashes = 0;

private:
    Model* m_model;
    float m_radius;
    std::vector<ModelInstance*> m_instances;
    std::vector<Vec3> m_centres;
};

class BenchEngine : public Engine {};

// The level of the game folder, the unit models and targets, a bullet manager and the shots' starts.
class Battle {
public:
    static Battle& Get() {
        static Battle battle;
        return battle;
    }
    BulletManager& Manager() { return *m_bullets; }
    // The targets handed over, or none.
    void HandOver(bool targets) {
        if (targets)
            m_bullets->SetTargets(
                {m_targets[0].get(), nullptr, m_targets[1].get(), m_targets[2].get(), m_targets[3].get()});
        else
            m_bullets->SetTargets({});
    }
    BulletType* Type() const { return m_type; }
    const std::vector<std::pair<Vec3, Vec3>>& Shots() const { return m_shots; }
    // Empties the table and fires every shot again.
    void Refire() {
        m_bullets->Clear();
        for (const auto& [position, velocity] : m_shots)
            m_bullets->FireNoSpin(m_type, position, velocity, true, false);
    }

private:
    Battle() {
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
        m_engine = std::make_unique<BenchEngine>();
        g_engine = m_engine.get();

        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(KORVANE_GAME_DIR);
        m_ocean = std::make_unique<Ocean>();
        std::filesystem::current_path(previous);
        m_ocean->Update(0);

        std::filesystem::current_path(m_folder.Root());
        OpenIniErrorLog();
        WriteText("Bullets.ini", kShots);
        m_database = std::make_unique<TypeDatabase>();
        RegisterBulletKinds(*m_database);
        m_database->LoadAll();
        m_type = dynamic_cast<BulletType*>(m_database->Find("Bench Round", BulletType::kCategory, false));
        const struct {
            const char* file;
            float sx, sy, sz;
        } kinds[] = {{"Plane.zk3", 1000, 700, 150},
                     {"Soldier.zk3", 30, 30, 90},
                     {"Tank.zk3", 300, 500, 200},
                     {"Boat.zk3", 400, 1500, 300}};
        for (const auto& kind : kinds) {
            modeltest::WriteDescription(kind.file, UnitModel(kind.sx, kind.sy, kind.sz));
            auto model = std::make_unique<Model>();
            model->SetPath(kind.file);
            model->Load();
            const float radius = 0.5f * std::sqrt(kind.sx * kind.sx + kind.sy * kind.sy + kind.sz * kind.sz);
            m_targets.push_back(std::make_unique<UnitsTarget>(model.get(), radius));
            m_models.push_back(std::move(model));
        }
        platform::GameSeed(3);
        auto random = [](float a, float b) {
            return a + (b - a) * static_cast<float>(platform::GameRand()) / platform::kRandMax;
        };
        // Airplanes coming in at 600 to 2,500 units; soldiers and tanks on the beach; boats off the coast.
        for (int i = 0; i < 32; ++i)
            m_targets[0]->Add({random(-6000, 6000), random(2000, 12000), random(600, 2500)});
        for (int i = 0; i < 200; ++i)
            m_targets[1]->Add({random(-3000, 3000), random(1500, 2500), 20});
        for (int i = 0; i < 20; ++i)
            m_targets[2]->Add({random(-3000, 3000), random(1500, 2500), 60});
        for (int i = 0; i < 10; ++i)
            m_targets[3]->Add({random(-6000, 6000), random(4000, 10000), 0});
        m_bullets = std::make_unique<BulletManager>();
        m_bullets->Init(*m_database);
        m_bullets->SetTargets(
            {m_targets[0].get(), nullptr, m_targets[1].get(), m_targets[2].get(), m_targets[3].get()});
        // The player's fire from the coast, out to sea and up, all below 1,000 units.
        for (int i = 0; i < BulletManager::kSlotCount; ++i) {
            const float heading = random(0.6f, 2.5f);
            const float speed = random(800, 2000);
            m_shots.push_back({{random(-500, 500), random(0, 800), random(150, 900)},
                               {speed * std::cos(heading), speed * std::sin(heading), random(-50, 150)}});
        }
        std::filesystem::current_path(previous);
    }

    WorkFolder m_folder;
    platform::headless::RecordingGraphicsSystem m_system;
    std::unique_ptr<platform::headless::RecordingDevice> m_device;
    std::unique_ptr<BenchEngine> m_engine;
    std::unique_ptr<Ocean> m_ocean;
    std::unique_ptr<TypeDatabase> m_database;
    BulletType* m_type = nullptr;
    std::vector<std::unique_ptr<Model>> m_models;
    std::vector<std::unique_ptr<UnitsTarget>> m_targets;
    std::unique_ptr<BulletManager> m_bullets;
    std::vector<std::pair<Vec3, Vec3>> m_shots;
};

// One frame of the manager with every slot in flight (the table is refilled between frames, untimed).
void ManagerFrame(benchmark::State& state, bool targets) {
    Battle& battle = Battle::Get();
    battle.HandOver(targets);
    int active = 0;
    for (auto _ : state) {
        state.PauseTiming();
        battle.Refire();
        state.ResumeTiming();
        battle.Manager().Update(kStep);
        active += battle.Manager().CountActive();
    }
    benchmark::DoNotOptimize(active);
    state.counters["still flying"] = static_cast<double>(active) / static_cast<double>(state.iterations());
    battle.HandOver(true);
}

void ManagerUpdate(benchmark::State& state) {
    ManagerFrame(state, true);
}

// The same frame without targets: the motion, the level's hit test and the draw items alone.
void ManagerWithoutTargets(benchmark::State& state) {
    ManagerFrame(state, false);
}

// The same slots moved by gravity and the step alone (refilled the same way).
void BareMotion(benchmark::State& state) {
    Battle& battle = Battle::Get();
    std::vector<BulletSlot> slots(BulletManager::kSlotCount);
    const float fall = battle.Type()->gravity * BulletManager::kGravityScale * kStep;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < slots.size(); ++i) {
            slots[i].SetPosition(battle.Shots()[i].first);
            slots[i].velocity = battle.Shots()[i].second;
        }
        state.ResumeTiming();
        for (BulletSlot& slot : slots) {
            slot.life -= kStep;
            slot.previousPosition = slot.Position();
            slot.velocity.z -= fall;
            slot.SetPosition(slot.previousPosition + slot.velocity * kStep);
        }
        benchmark::DoNotOptimize(slots.data());
    }
}

BENCHMARK(ManagerUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(ManagerWithoutTargets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareMotion)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"ManagerUpdate", "BareMotion"}, {"ManagerWithoutTargets", "BareMotion"}});
}
