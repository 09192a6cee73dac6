// The whole game's update per frame (Game::Frame on the recording device and the null sound device, over
// the built game folder, 1/60 s frames) during Recruit mission 1 with some 40 airplanes, 20 boats, 100
// soldiers, 10 tanks and 500 projectiles in play, against the same game with no mission (the battlefield
// idle, no screen shown). The player is in god mode, so the enemies' fire never ends the mission; the
// projectiles are topped up to 500 between frames (outside the timing) as they expire.
#include "RatioReporter.h"

#include "battlefield/airplanes/Airplane.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/GameRandom.h"
#include "engine/ui/UIManager.h"
#include "game/missions/MissionManager.h"
#include "game/player/PlayerManager.h"
#include "platform/math/VectorMath.h"
#include "tests/support/game/InProcessGame.h"

#include <cstdio>
#include <cstdlib>

using platform::Vec3;

namespace {

constexpr int kAirplanes = 40;
constexpr int kBoats = 20;
constexpr int kGunGuys = 60;
constexpr int kMortarGuys = 40;
constexpr int kTanks = 10;
constexpr int kBullets = 500;
// Twenty seconds of game time per benchmark.
constexpr int kFrames = 1200;

template <class T> T* Find(Game& game, const char* name, const char* category) {
    T* type = dynamic_cast<T*>(game.GetTypeDatabase()->Find(name, category, false));
    if (!type) {
        std::fprintf(stderr, "GameUpdateBench: no %s \"%s\" in the game folder\n", category, name);
        std::exit(1);
    }
    return type;
}

// Enemy rounds fired from above the sea in random directions, until 500 are in flight.
void TopUpBullets(BulletManager& bullets, BulletType* round) {
    for (int active = bullets.CountActive(); active < kBullets; ++active) {
        const Vec3 from{Uniform(-8000.0f, 8000.0f), Uniform(4000.0f, 20000.0f), Uniform(1500.0f, 4000.0f)};
        const Vec3 velocity{Uniform(-3000.0f, 3000.0f), Uniform(-3000.0f, 3000.0f), Uniform(0.0f, 500.0f)};
        if (!bullets.FireNoSpin(round, from, velocity, false, false))
            break;
    }
}

void IdleGame(benchmark::State& state) {
    InProcessGame run(1234);
    run->GetUIManager()->Hide();
    run.RunFor(1.0);
    for (auto _ : state)
        run.Frame();
}
BENCHMARK(IdleGame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void MissionWithUnits(benchmark::State& state) {
    InProcessGame run(1234);
    Game& game = run.GetGame();
    MissionManager& missions = *game.GetMissionManager();
    missions.SetDifficulty(0);
    missions.StartSinglePlayerMission(0, 0, 0);
    while (missions.GetState() != MissionState::Running)
        run.Frame();
    game.GetPlayerManager()->SetGodMode(true);

    // The mission's own types are loaded while it runs; the tanks' is loaded here.
    auto* fighter = Find<AirplaneType>(game, "Fighter", "Airplane");
    auto* bomber = Find<AirplaneType>(game, "Bomber", "Airplane");
    auto* patrolBoat = Find<BoatType>(game, "Patrol Boat", "Boat");
    auto* tank = Find<TankType>(game, "Medium Tank", "Tank");
    auto* round = Find<BulletType>(game, "30cal Round", "Bullet");
    tank->Load();
    game.GetAirplaneManager()->SpawnGroup(kAirplanes / 2, fighter);
    game.GetAirplaneManager()->SpawnGroup(kAirplanes / 2, bomber);
    game.GetBoatManager()->AddBoats(kBoats, patrolBoat);
    InfantryManager& infantry = *game.GetInfantryManager();
    const Vec3 beach{1700, -420, 0};
    infantry.DeployGroup(infantry.SpawnGroup(kGunGuys, kMortarGuys, beach, platform::Normalized(-beach),
                                             InfantryManager::kLandingForwardSpread, 400.0f));
    for (int i = 0; i < kTanks; ++i)
        game.GetTankManager()->SpawnTank(tank, -1);
    BulletManager& bullets = *game.GetBulletManager();
    TopUpBullets(bullets, round);
    run.Frame();

    for (auto _ : state) {
        run.Frame();
        state.PauseTiming();
        TopUpBullets(bullets, round);
        state.ResumeTiming();
    }
    int airplanes = 0;
    for (const Airplane* airplane : game.GetAirplaneManager()->GetAirplanes())
        airplanes += airplane->IsAlive() ? 1 : 0;
    state.counters["airplanes"] = airplanes;
    state.counters["boats"] = game.GetBoatManager()->GetBoatCount();
    state.counters["soldiers"] = infantry.GetSoldierCount();
    state.counters["tanks"] = game.GetTankManager()->GetTankCount();
    state.counters["bullets"] = bullets.CountActive();
    missions.CancelMission();
    tank->Unload();
}
BENCHMARK(MissionWithUnits)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"MissionWithUnits/iterations:1200", "IdleGame/iterations:1200"}});
}
