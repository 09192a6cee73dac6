// One frame of 64 airplanes of the six kinds (fighters, transports, bombers, dive bombers, kamikazes and
// flying bombs: flight, ground tests, model placement, attack logic, sounds) against SplinePath::Advance
// alone on the same 64 paths, in the same run.
#include "RatioReporter.h"

#include "battlefield/airplanes/Airplane.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/effects/EffectKinds.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/Engine.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/model/ModelCache.h"
#include "platform/system/Random.h"
#include "tests/support/battlefield/AirplaneFixtures.h"
#include "tests/support/battlefield/BattlefieldFakes.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/ModelFixtures.h"

#include <memory>
#include <string>

using platform::Vec3;

namespace {

constexpr float kFrame = 0.05f;
// Frames after which the airplanes are made anew (outside the timing), before many have ended.
constexpr int kFramesPerSpawn = 400;

class BenchEngine : public Engine {
public:
    void SetModelCache(ModelCache* models) { m_modelCache = models; }
};

class AirplaneScene {
public:
    AirplaneScene() {
        OpenIniErrorLog();
        modeltest::WriteDescription("Models/Hostile.zk3", unittest::kHostilePlaneModel);
        using unittest::AirplaneRecord;
        const std::string sections = unittest::kHostileSections;
        const std::string dive = unittest::kDiveKeys;
        WriteText("Airplanes.ini",
                  std::string(unittest::kAirplaneSupport) +
                      AirplaneRecord("Raider", "FIGHTER", sections + dive + "timeTillAttack = 10, 20\r\n") +
                      AirplaneRecord("Cargo", "TRANSPORT", sections) +
                      AirplaneRecord("Heavy", "BOMBER",
                                     sections + "rangeOpenDoors = 8000\r\nrangeDropBombs = 2000, 6000\r\n") +
                      AirplaneRecord("Stuka", "DIVE_BOMBER",
                                     sections + dive +
                                         "timeTillDive = 10, 20\r\ndiveBombBulletType = Test Bomb\r\n") +
                      AirplaneRecord("Zero", "KAMIKAZE", sections + dive + "timeTillKamikaze = 20, 30\r\n") +
                      AirplaneRecord("Doodlebug", "V1",
                                     sections + "diveRange = 3000, 5000\r\nsplashDamage = 50\r\n"
                                                "splashRadius = 300\r\nrange = 0, 1000\r\n"));
        m_device->SetRecording(false);
        m_engine = std::make_unique<BenchEngine>();
        g_engine = m_engine.get();
        m_models = std::make_unique<ModelCache>();
        m_engine->SetModelCache(m_models.get());
        for (const char* group : {"Fighters"})
            m_players.groups.push_back({group});
        SetPlayerLink(&m_players);
        m_database = std::make_unique<TypeDatabase>();
        RegisterEffectKinds(*m_database);
        RegisterBulletKinds(*m_database);
        RegisterAirplaneKinds(*m_database);
        m_database->LoadAll();
        m_paths = std::make_unique<PathManager>();
        m_paths->SetupObstacles();
        m_airplanes = std::make_unique<AirplaneManager>();
        m_airplanes->SetTypeDatabase(m_database.get());
        for (const char* name : {"Raider", "Cargo", "Heavy", "Stuka", "Zero", "Doodlebug"})
            Find(name)->Load();
        Spawn();
    }
    ~AirplaneScene() {
        m_airplanes.reset();
        m_paths.reset();
        m_database.reset();
        SetPlayerLink(nullptr);
        m_models.reset();
        g_engine = nullptr;
        CloseIniErrorLog();
    }
    AirplaneType* Find(const char* name) {
        return dynamic_cast<AirplaneType*>(m_database->Find(name, AirplaneType::kCategory, false));
    }
    // 16 fighters, 8 transports, 14 bombers, 12 dive bombers, 8 kamikazes and 6 flying bombs, all under
    // way at once.
    void Spawn() {
        platform::GameSeed(17);
        m_airplanes->DeleteAll();
        m_airplanes->SpawnGroup(16, Find("Raider"));
        m_airplanes->SpawnGroup(8, Find("Cargo"));
        m_airplanes->SpawnGroup(14, Find("Heavy"));
        m_airplanes->SpawnGroup(12, Find("Stuka"));
        m_airplanes->SpawnGroup(8, Find("Zero"));
        m_airplanes->SpawnGroup(6, Find("Doodlebug"));
        m_frames = 0;
    }
    // Spawns again when the scene has run its frames; true when it did.
    bool Due() { return ++m_frames > kFramesPerSpawn; }
    AirplaneManager& Airplanes() { return *m_airplanes; }

private:
    WorkFolder m_folder;
    ScopedRecordingDevice m_device;
    std::unique_ptr<BenchEngine> m_engine;
    std::unique_ptr<ModelCache> m_models;
    RecordingPlayerLink m_players;
    std::unique_ptr<TypeDatabase> m_database;
    std::unique_ptr<PathManager> m_paths;
    std::unique_ptr<AirplaneManager> m_airplanes;
    int m_frames = 0;
};

void AirplaneFrames(benchmark::State& state) {
    AirplaneScene scene;
    for (auto _ : state) {
        if (scene.Due()) {
            state.PauseTiming();
            scene.Spawn();
            state.ResumeTiming();
        }
        scene.Airplanes().Update(kFrame);
    }
    state.counters["airplanes"] = scene.Airplanes().GetAirplaneCount();
}
BENCHMARK(AirplaneFrames)->Unit(benchmark::kMicrosecond);

void PathAdvanceOnly(benchmark::State& state) {
    AirplaneScene scene;
    Vec3 position, direction, velocity;
    float bank = 0, speed = 0;
    for (auto _ : state) {
        if (scene.Due()) {
            state.PauseTiming();
            scene.Spawn();
            state.ResumeTiming();
        }
        for (Airplane* plane : scene.Airplanes().GetAirplanes())
            if (SplinePath* path = plane->GetPath())
                path->Advance(kFrame, position, direction, bank, velocity, speed);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(PathAdvanceOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"AirplaneFrames", "PathAdvanceOnly"}});
}
