// The boats in the whole game, played by the scripted gunner (tests/support/game/ScriptedGunner.h). The first
// Recruit mission with a carrier, and the Veteran one whose carrier sends six planes a wave: the carrier
// launches its waves one at a time, each once the planes of the one before are gone, every wave of its
// payload's size. A mission whose U-boats' courses cross the islands
// off the coast (islands 2 and 3, the paths' obstacle boxes): the boats come close by both and steer round
// them; no boat sails into one.
#include "battlefield/paths/PathManager.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionWave.h"
#include "tests/support/game/ScriptedGunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using namespace wholegame;
using platform::Vec3;

// How far the point lies outside the box seen from above, 0 within it (the islands' boxes stand along the
// world axes).
float DistanceFromIsland(const ObstacleBox& box, const Vec3& point) {
    const float dx = std::max(0.0f, std::fabs(point.x - box.centre.x) - box.halfExtents.x);
    const float dy = std::max(0.0f, std::fabs(point.y - box.centre.y) - box.halfExtents.y);
    return std::sqrt(dx * dx + dy * dy);
}

// The planes a wave of the mission's carrier, 0 when it sends none.
int CarrierWavePlanes(const Mission& mission) {
    int planes = 0;
    for (int w = 0; w < mission.waves.Count(); ++w)
        for (int g = 0; g < mission.waves[w]->boatGroups.Count(); ++g)
            planes = std::max(planes, mission.waves[w]->boatGroups[g]->planesPerCarrierWave);
    return planes;
}

// The first mission of the campaign whose carrier sends the campaign's largest waves.
int MissionWithTheLargestCarrierWaves(const MissionManager& missions, int difficulty) {
    const PtrArray<Mission>& list = missions.GetMissions(difficulty);
    int best = -1;
    for (int m = 0; m < list.Count(); ++m)
        if (CarrierWavePlanes(*list.Get(m)) > (best < 0 ? 0 : CarrierWavePlanes(*list.Get(best))))
            best = m;
    return best;
}

// The carrier of the started mission launches every wave of its payload, each once the planes of the one
// before are gone, and every wave of the payload's size.
void ExpectTheCarrierLaunchesItsWavesOneAtATime(MissionRun& run) {
    Game& game = run.game.GetGame();
    BoatManager& boats = *game.GetBoatManager();
    game.GetPlayerManager()->SetGodMode(true);
    // The gunner shoots what the carrier launches and leaves the boats alone.
    GunnerOrders orders;
    orders.airStrikes = false;
    orders.accept = [](const Target& target) { return target.kind == TargetKind::Airplane; };
    run.gunner.SetOrders(orders);

    // The payload the mission gives its carrier.
    int payloadWaves = 0, payloadPlanes = 0;
    const Mission& mission = *run.missions->GetCurrentMission();
    for (int w = 0; w < mission.waves.Count(); ++w)
        for (int g = 0; g < mission.waves[w]->boatGroups.Count(); ++g)
            if (mission.waves[w]->boatGroups[g]->carrierWaves > 0) {
                payloadWaves = mission.waves[w]->boatGroups[g]->carrierWaves;
                payloadPlanes = mission.waves[w]->boatGroups[g]->planesPerCarrierWave;
            }
    ASSERT_GT(payloadWaves, 1);

    const Boat* carrier = nullptr;
    int lastWavesLeft = -1;
    std::vector<std::vector<const Airplane*>> launched;
    std::ostringstream overlaps;
    int overlapCount = 0;
    auto watch = [&] {
        for (int i = 0; i < boats.GetBoatCount() && !carrier; ++i) {
            const Boat* boat = boats.GetBoat(i);
            if (boat && boat->IsInPlay() && boat->GetType()->kind == CARRIER) {
                carrier = boat;
                lastWavesLeft = boat->GetWavesLeft();
            }
        }
        if (carrier && carrier->GetWavesLeft() != lastWavesLeft) {
            // A wave launched: one at a time, and none while a plane of the one before is still in play.
            EXPECT_EQ(carrier->GetWavesLeft(), lastWavesLeft - 1);
            if (!launched.empty())
                for (const Airplane* plane : launched.back())
                    if (plane->IsAlive() && overlapCount++ < 5)
                        overlaps << " wave " << launched.size() << " still flying at frame "
                                 << run.game.FrameCount();
            launched.emplace_back(carrier->GetCarrierPlanes().begin(), carrier->GetCarrierPlanes().end());
            EXPECT_EQ(static_cast<int>(launched.back().size()), payloadPlanes) << "wave " << launched.size();
            lastWavesLeft = carrier->GetWavesLeft();
        }
        // Done once the last wave's planes are gone.
        if (!carrier || carrier->GetWavesLeft() > 0 || launched.empty())
            return false;
        for (const Airplane* plane : launched.back())
            if (plane->IsAlive())
                return false;
        return true;
    };
    // Once the carrier has sailed out of play the mission's objective fails; the battle goes on.
    const bool done = run.FightUntil(true, 400, watch);
    ASSERT_NE(carrier, nullptr) << Joined(run.EventLog());
    EXPECT_TRUE(done) << launched.size() << " waves launched\n" << Joined(run.EventLog());
    EXPECT_EQ(static_cast<int>(launched.size()), payloadWaves);
    EXPECT_EQ(overlapCount, 0) << overlaps.str();
}

TEST(WholeBoats, ACarrierLaunchesItsWavesOneAtATime) {
    MissionRun run(31,
                   [](const MissionManager& missions) { return FirstMissionWithBoat(missions, 0, CARRIER); });
    ASSERT_GE(run.missionIndex, 0) << "no Recruit mission sends a carrier";
    ExpectTheCarrierLaunchesItsWavesOneAtATime(run);
}

// The Veteran campaign's carriers send six planes a wave: the carrier has a launch node for each.
TEST(WholeBoats, AVeteranCarrierLaunchesItsSixPlanesAWave) {
    MissionRun run(
        31, [](const MissionManager& missions) { return MissionWithTheLargestCarrierWaves(missions, 2); }, 2);
    ASSERT_GE(run.missionIndex, 0) << "no Veteran mission sends a carrier";
    ASSERT_EQ(CarrierWavePlanes(*run.missions->GetCurrentMission()), 6);
    ExpectTheCarrierLaunchesItsWavesOneAtATime(run);
}

// "Wolf Pack" sends U-boats whose courses cross both islands: without the paths' clearance tests they sail
// through them.
TEST(WholeBoats, BoatsSteerRoundTheIslandsOffTheCoast) {
    MissionRun run(31, [](const MissionManager& missions) {
        const PtrArray<Mission>& list = missions.GetMissions(0);
        for (int m = 0; m < list.Count(); ++m)
            if (list.Get(m)->name == "Wolf Pack")
                return m;
        return -1;
    });
    ASSERT_GE(run.missionIndex, 0) << "no Recruit mission is called Wolf Pack";
    Game& game = run.game.GetGame();
    BoatManager& boats = *game.GetBoatManager();
    game.GetPlayerManager()->SetGodMode(true);
    ASSERT_NE(g_pathManager, nullptr);
    const std::vector<ObstacleBox>& islands = g_pathManager->GetObstacleBoxes();
    ASSERT_EQ(islands.size(), 2u);

    // The gunner holds fire: every boat sails its course.
    float closest[2] = {1e9f, 1e9f};
    std::ostringstream intrusions;
    int intrusionCount = 0;
    run.FightUntil(false, 400, [&] {
        for (int i = 0; i < boats.GetBoatCount(); ++i) {
            const Boat* boat = boats.GetBoat(i);
            if (!boat || !boat->IsInPlay())
                continue;
            for (size_t k = 0; k < islands.size(); ++k) {
                const float distance = DistanceFromIsland(islands[k], boat->GetPosition());
                closest[k] = std::min(closest[k], distance);
                if (distance == 0 && intrusionCount++ < 5)
                    intrusions << " " << boat->GetType()->GetName() << " " << i << " on island " << k + 2;
            }
        }
        return false;
    });
    // Close by both, into neither.
    EXPECT_LT(closest[0], 500.0f);
    EXPECT_LT(closest[1], 500.0f);
    EXPECT_EQ(intrusionCount, 0) << intrusions.str();
}

} // namespace
