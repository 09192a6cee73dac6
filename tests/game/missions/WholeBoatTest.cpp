// The boats in the whole game: the first Recruit mission with a carrier played by the scripted gunner
// (tests/support/ScriptedGunner.h), who leaves the carrier alone and shoots what it launches. The carrier
// launches its waves one at a time, each once the planes of the one before are gone, every wave of its
// payload's size; no boat ever sails into the islands off the coast (islands 2 and 3, the paths' obstacle
// boxes), nor does a boat's path lead into them.
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/SplinePath.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionWave.h"
#include "tests/support/ScriptedGunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using namespace wholegame;
using platform::Vec3;

// Whether the point lies within the box seen from above (the islands' boxes stand along the world axes).
bool OverIsland(const ObstacleBox& box, const Vec3& point) {
    return std::fabs(point.x - box.centre.x) <= box.halfExtents.x &&
           std::fabs(point.y - box.centre.y) <= box.halfExtents.y;
}

TEST(WholeBoats, ACarrierLaunchesItsWavesOneAtATimeAndNoBoatSailsIntoTheIslands) {
    MissionRun run(31,
                   [](const MissionManager& missions) { return FirstMissionWithBoat(missions, 0, CARRIER); });
    ASSERT_GE(run.missionIndex, 0) << "no Recruit mission sends a carrier";
    Game& game = run.game.GetGame();
    BoatManager& boats = *game.GetBoatManager();
    game.GetPlayerManager()->SetGodMode(true);
    GunnerOrders orders;
    orders.airStrikes = false;
    orders.accept = [&boats](const Target& target) {
        return target.kind != TargetKind::Boat || boats.GetBoat(target.index)->GetType()->kind != CARRIER;
    };
    run.gunner.SetOrders(orders);
    ASSERT_NE(g_pathManager, nullptr);
    const std::vector<ObstacleBox>& islands = g_pathManager->GetObstacleBoxes();
    ASSERT_EQ(islands.size(), 2u);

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
    std::ostringstream overlaps, intrusions;
    int overlapCount = 0, intrusionCount = 0;
    auto watch = [&] {
        for (int i = 0; i < boats.GetBoatCount(); ++i) {
            const Boat* boat = boats.GetBoat(i);
            if (!boat || !boat->IsInPlay())
                continue;
            for (size_t k = 0; k < islands.size(); ++k) {
                if (OverIsland(islands[k], boat->GetPosition()) && intrusionCount++ < 5)
                    intrusions << " " << boat->GetType()->GetName() << " on island " << k + 2;
                for (int p = 0; boat->GetPath() && p < boat->GetPath()->GetCount(); ++p)
                    if (OverIsland(islands[k], boat->GetPath()->GetControlPoint(p)) && intrusionCount++ < 5)
                        intrusions << " " << boat->GetType()->GetName() << "'s path over island " << k + 2;
            }
            if (boat->GetType()->kind == CARRIER && !carrier) {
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
    EXPECT_EQ(intrusionCount, 0) << intrusions.str();
}

} // namespace
