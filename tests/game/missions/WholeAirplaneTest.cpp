// The player's own airplanes in the whole game: Recruit mission 1 played by the scripted gunner
// (tests/support/game/ScriptedGunner.h) while the test calls the three special attacks with Q, W and E in
// turn. Each brings its planes, which fire their weapon and leave play; every control point they fly stays in
// their type's altitude band and outside the no-waypoint sphere; the slot is ready again after its reload.
// The in-game menu's abort, whose key is also the air strike's, brings none.
#include "battlefield/airplanes/AirplaneGunType.h"
#include "battlefield/airplanes/AirplaneKind.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/SplinePath.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionWave.h"
#include "game/missions/WaveAirplaneGroup.h"
#include "tests/support/game/ScriptedGunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace wholegame;
using platform::Vec3;

// The projectile an own airplane of the type attacks with: the fighter's gun rounds, the bomber's bombs,
// the torpedo bomber's torpedo.
const BulletType* Weapon(const AirplaneType& type) {
    switch (type.kind) {
    case FIGHTER:
        return type.gunGroups.Count() > 0 && type.gunGroups[0]->gun ? type.gunGroups[0]->gun->bullet
                                                                    : nullptr;
    case BOMBER:
        return type.bombBayGun ? type.bombBayGun->bullet : nullptr;
    case DIVE_BOMBER:
        return type.diveBombBullet;
    default:
        return nullptr;
    }
}

// The heights a path of the type may put a point at: its altitude band; for a torpedo bomber also its dive
// band (the run is flown at the dive height) and, when no run low past the islands can be placed, the high
// run of 3000 to 4000. A fighter's dogfight steps follow its target without the band: it may climb or sink
// to the bands of the enemy's airplanes.
std::pair<float, float> AltitudeBand(const AirplaneType& type, const Mission& mission) {
    float low = type.altitudeMin, high = type.altitudeMax;
    if (type.kind == DIVE_BOMBER) {
        low = std::min(low, type.diveAltitude.min);
        high = std::max({high, type.diveAltitude.max, 4000.0f});
    }
    if (type.kind == FIGHTER)
        for (int w = 0; w < mission.waves.Count(); ++w)
            for (int g = 0; g < mission.waves[w]->airplaneGroups.Count(); ++g)
                if (const auto* enemy =
                        dynamic_cast<const AirplaneType*>(mission.waves[w]->airplaneGroups[g]->airplane)) {
                    low = std::min(low, enemy->altitudeMin);
                    high = std::max(high, enemy->altitudeMax);
                }
    return {low, high};
}

TEST(WholeAirplanes, QWAndEEachBringOwnPlanesThatAttackLeaveAndComeReadyAgain) {
    MissionRun run(8642, 0);
    Game& game = run.game.GetGame();
    PlayerManager& players = *game.GetPlayerManager();
    AirplaneManager& airplanes = *game.GetAirplaneManager();
    BulletManager& bullets = *game.GetBulletManager();
    ASSERT_NE(g_pathManager, nullptr);
    // The gunner fights the waves (the mission's objective must not fail and stop the battle); the test
    // calls the attacks.
    players.SetGodMode(true);
    GunnerOrders orders;
    orders.airStrikes = false;
    // Until the air strike is over the gunner leaves the enemy's airplanes to the fighters.
    GunnerOrders sparingAirplanes = orders;
    sparingAirplanes.accept = [](const Target& target) { return target.kind != TargetKind::Airplane; };
    run.gunner.SetOrders(sparingAirplanes);
    auto slotState = [&](int slot) {
        bool ready = false, inFlight = false;
        float reloadLeft = 0;
        players.GetSpecialAttackState(slot, ready, inFlight, reloadLeft);
        return std::pair{ready, inFlight};
    };
    // The fighters have enemies to attack: they set out as the first wave's planes come in from the sea,
    // and meet them over the island.
    ASSERT_TRUE(run.FightUntil(true, 120, [&] {
        for (const Airplane* airplane : airplanes.GetAirplanes())
            if (airplane->IsAlive() && !airplane->GetType()->goodGuy)
                return true;
        return false;
    }));

    const Mission& mission = *run.missions->GetCurrentMission();
    const uint8_t keys[PlayerManager::kSpecialAttacks] = {kKeyQ, kKeyW, kKeyE};
    for (int slot = 0; slot < PlayerManager::kSpecialAttacks; ++slot) {
        SCOPED_TRACE(slot);
        const SpecialAttack& attack = mission.specialAttacks[slot];
        const auto* type = dynamic_cast<const AirplaneType*>(attack.airplane);
        ASSERT_NE(type, nullptr);
        const BulletType* weapon = Weapon(*type);
        ASSERT_NE(weapon, nullptr) << type->GetName();
        ASSERT_TRUE(run.FightUntil(true, attack.reloadTime + 10, [&] {
            return slotState(slot) == std::pair{true, false};
        }));

        // The key brings the attack's planes.
        const size_t before = airplanes.GetAirplanes().size();
        run.game.input.PressKey(keys[slot]);
        run.gunner.Frame(true);
        run.game.input.ReleaseKey(keys[slot]);
        run.gunner.Frame(true);
        std::vector<const Airplane*> own;
        for (size_t i = before; i < airplanes.GetAirplanes().size(); ++i)
            if (airplanes.GetAirplanes()[i]->GetType() == type)
                own.push_back(airplanes.GetAirplanes()[i]);
        ASSERT_EQ(static_cast<int>(own.size()), attack.planes) << type->GetName();
        EXPECT_TRUE(slotState(slot).second);

        // Until the last has left: every control point of their paths, every weapon fired on the player's
        // side.
        const auto [low, high] = AltitudeBand(*type, mission);
        std::ostringstream outOfBand, inSphere;
        int outOfBandCount = 0, inSphereCount = 0;
        std::set<int> flying;
        int fired = 0;
        const int homeBefore = Count(run.link->gone, type->GetName().c_str());
        const int lostBefore = Count(run.link->killed, type->GetName().c_str());
        auto watch = [&] {
            for (const Airplane* airplane : own) {
                const SplinePath* path = airplane->IsAlive() ? airplane->GetPath() : nullptr;
                for (int i = 0; path && i < path->GetCount(); ++i) {
                    const Vec3 point = path->GetControlPoint(i);
                    if ((point.z < low || point.z > high) && outOfBandCount++ < 5)
                        outOfBand << " (" << point.x << ", " << point.y << ", " << point.z << ")";
                    if (!g_pathManager->IsPointClear(point) && inSphereCount++ < 5)
                        inSphere << " (" << point.x << ", " << point.y << ", " << point.z << ")";
                }
            }
            for (int i = 0; i < BulletManager::kSlotCount; ++i) {
                const BulletSlot& shot = bullets.GetSlot(i);
                const bool ours = shot.active && !shot.dying && shot.firedByPlayer && shot.type == weapon;
                if (ours && flying.insert(i).second)
                    ++fired;
                else if (!ours)
                    flying.erase(i);
            }
            return !slotState(slot).second;
        };
        ASSERT_TRUE(run.FightUntil(true, 300, watch)) << type->GetName() << " still in flight";
        EXPECT_GE(fired, 1) << type->GetName() << " never fired its " << weapon->GetName();
        EXPECT_EQ(outOfBandCount, 0) << type->GetName() << " outside " << low << ".." << high << ":"
                                     << outOfBand.str();
        EXPECT_EQ(inSphereCount, 0) << type->GetName() << " in the no-waypoint sphere:" << inSphere.str();

        // Every plane left play and was reported once: it flew home, or the enemy shot it down.
        for (const Airplane* airplane : own)
            EXPECT_FALSE(airplane->IsAlive());
        const int home = Count(run.link->gone, type->GetName().c_str()) - homeBefore;
        const int lost = Count(run.link->killed, type->GetName().c_str()) - lostBefore;
        EXPECT_EQ(home + lost, attack.planes) << Joined(run.EventLog());
        // The slot holds the planes that came home, ready again once its reload has run; a slot whose every
        // plane was lost stays empty.
        EXPECT_EQ(players.GetSpecialAttack(slot).planesLeft, home);
        run.gunner.SetOrders(orders);
        if (home > 0) {
            EXPECT_TRUE(run.FightUntil(true, attack.reloadTime + 5, [&] {
                return slotState(slot) == std::pair{true, false};
            }));
        } else {
            EXPECT_EQ(slotState(slot), (std::pair{false, false}));
        }
    }
}

// Abort Mission (A) in the in-game menu shares its key with the air strike, and the window hands the game
// the character before the frame polls the key: the press reaches the gun seat after the menu closed. The
// abort calls no planes, of a running mission nor of the next one still coming in, whose slots then still
// hold the last mission's planes with their models let go.
TEST(WholeAirplanes, TheMenusAbortKeyLaunchesNoAirStrike) {
    constexpr int kEscape = 27;
    for (const bool nextMission : {false, true}) {
        SCOPED_TRACE(nextMission ? "the next mission coming in" : "a running mission");
        MissionRun run(2468, 0);
        Game& game = run.game.GetGame();
        for (int i = 0; i < 600 && run.missions->GetState() != MissionState::Running; ++i)
            run.game.Frame();
        ASSERT_EQ(run.missions->GetState(), MissionState::Running);
        if (nextMission) {
            // As after a won province: the mission cancelled before the war map, the next one started there.
            run.missions->CancelMission();
            run.missions->StartMission(1, 0, 0);
            run.game.Frame();
            ASSERT_NE(run.missions->GetState(), MissionState::Running);
        }
        bool ready = false, inFlight = false;
        float reloadLeft = 0;
        game.GetPlayerManager()->GetSpecialAttackState(0, ready, inFlight, reloadLeft);
        ASSERT_TRUE(ready) << "the slot would fly";

        run.game.TypeChar(kEscape);
        run.game.Frame();
        ASSERT_EQ(ActiveDialog(game), "IngameMenu");
        LogLines().clear();
        run.game.TypeChar('a');
        run.game.TapKey(kKeyA);
        run.game.RunFor(0.5);
        EXPECT_EQ(run.missions->GetState(), MissionState::Aborting);
        EXPECT_EQ(LinesContaining("SpecialAttack"), 0) << Joined(LogLines());
        for (const Airplane* airplane : game.GetAirplaneManager()->GetAirplanes())
            EXPECT_FALSE(airplane->GetType()->goodGuy) << airplane->GetType()->GetName();
        // The fade ends in the level list.
        for (int i = 0; i < 180 && ActiveDialog(game) != "LevelSelect"; ++i)
            run.game.Frame();
        EXPECT_EQ(ActiveDialog(game), "LevelSelect");
        EXPECT_EQ(run.missions->GetState(), MissionState::Idle);
    }
}

} // namespace
