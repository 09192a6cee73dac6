// Boats at a fixed step on recording doubles: behaviour by kind, guns, landing craft and their cargo,
// carriers and their waves, damage, special deaths, sinking and leaving play.
#include "tests/support/battlefield/BoatFixtures.h"

#include <cmath>
#include <cstdio>
#include <numbers>

using boattest::BoatRecord;
using boattest::GunRecord;

namespace {

std::string Records() {
    const std::string sink = "animSink = Models/Sink.zk3\r\n";
    const std::string twoPartSink = "animSinkBow = Models/Sink.zk3\r\nanimSinkStern = Models/Sink.zk3\r\n";
    return GunRecord(1, "ANTI_GROUND") + GunRecord(2, "ANTI_GROUND") +
           BoatRecord("Patrol", "PATROL_BOAT", "Models/Patrol.zk3", sink) +
           BoatRecord("Eager", "PATROL_BOAT", "Models/Patrol.zk3",
                      sink + "speedThresholdForGuns = 100000\r\n") +
           BoatRecord("Unarmed", "PATROL_BOAT", "Models/TwoPart.zk3", twoPartSink) +
           BoatRecord("Tough", "PATROL_BOAT", "Models/Patrol.zk3",
                      sink + "specialDeathHealthPercent = 50\r\n") +
           BoatRecord("Higgins", "HIGGINS", "Models/Lct.zk3", sink + "lifeTime = 5\r\nnumTroops = 10\r\n") +
           BoatRecord("Craft", "LCT", "Models/Lct.zk3", sink) +
           BoatRecord("Flattop", "CARRIER", "Models/Carrier.zk3", sink) +
           BoatRecord("Freighter", "CARGO_BOAT", "Models/TwoPart.zk3", twoPartSink) +
           // The patrol boat's model with a sink animation of its own.
           BoatRecord("Sharer", "PATROL_BOAT", "Models/Patrol.zk3", "animSink = Models/SinkLong.zk3\r\n") +
           // Slowed down to 120 everywhere.
           BoatRecord("Coastal", "PATROL_BOAT", "Models/Patrol.zk3",
                      sink + "slowDownRange = 100000\r\nslowDownSpeed = 120\r\n");
}

} // namespace

class BoatBehaviourTest : public BoatsTest {
protected:
    void SetUp() override {
        BoatsTest::SetUp();
        // A sink animation of 5 s (the fixture's is 2 s).
        modeltest::WriteDescription("Models/SinkLong.zk3", boattest::SinkAnimation(5));
        LoadBoats(Records());
        ASSERT_EQ(Errors(), std::vector<std::string>{});
        for (const char* name : {"Patrol", "Eager", "Unarmed", "Tough", "Higgins", "Craft", "Flattop",
                                 "Freighter", "Sharer", "Coastal"})
            ASSERT_NE(LoadedType(name), nullptr) << name;
        MakeBoats();
        platform::GameSeed(5);
    }
    // A new boat of the type, its route replaced by a straight line from start along step per segment.
    Boat& Add(const char* type, const platform::Vec3& start = {0, 8000, 0},
              const platform::Vec3& step = {0, -1200, 0}) {
        Boat& boat = *boats->GetBoat(boats->AddBoats(1, Type(type)));
        LayLine(boat, start, step);
        return boat;
    }
};

TEST_F(BoatBehaviourTest, APatrolBoatWithoutGunsSailsHomeAfterItsFirstFrame) {
    Boat& unarmed = Add("Unarmed");
    Boat& armed = Add("Patrol", {3000, 8000, 0});
    EXPECT_EQ(unarmed.GetState(), BoatState::Cruise);
    Step(0.05f);
    EXPECT_FALSE(unarmed.GunsAlive());
    Step(0.05f);
    EXPECT_EQ(unarmed.GetState(), BoatState::SailHome);
    EXPECT_EQ(unarmed.GetPath()->Values().enforceMaxRange, 0);
    EXPECT_EQ(armed.GetState(), BoatState::Cruise);
}

TEST_F(BoatBehaviourTest, GroundGunsFireOnlyBelowTheirSpeedThreshold) {
    Boat& fast = Add("Patrol");
    Run(12.0f);
    EXPECT_TRUE(gunnery.shots.empty());
    EXPECT_FALSE(fast.IsSlowEnough());
    EXPECT_EQ(players.aimPointsPicked, 0);

    Boat& slow = Add("Eager", {4000, 8000, 0});
    Run(12.0f);
    EXPECT_TRUE(slow.IsSlowEnough());
    // One aim point when it became slow enough.
    EXPECT_EQ(players.aimPointsPicked, 1);
    ASSERT_FALSE(gunnery.shots.empty());
    // The gun ahead is the one that bears (the other's arc looks astern), from both of its muzzles.
    int fromA = 0, fromB = 0;
    platform::Vec3 a, b;
    slow.GetModel()->GetNodePosition(8, a);
    slow.GetModel()->GetNodePosition(9, b);
    for (const boattest::Shot& shot : gunnery.shots) {
        EXPECT_EQ(shot.bullet, Find<BulletType>("Test Shell"));
        // The round heads for the aim point from where the boat is.
        EXPECT_LT(shot.velocity.y, 0.0f);
        fromA += platform::Length(shot.position - a) < 600.0f ? 1 : 0;
        fromB += platform::Length(shot.position - b) < 600.0f ? 1 : 0;
    }
    EXPECT_GT(fromA, 0);
    EXPECT_GT(fromB, 0);
}

// A gun's first round is logged, with the round, how far the gun turned from the yaw it started at and where
// the boat was; the rounds after it are not.
TEST_F(BoatBehaviourTest, AGunsFirstRoundIsLoggedOnceWithHowFarItTurned) {
    Boat& boat = Add("Eager", {4000, 8000, 0});
    const float rest = boat.GetGuns()[1].yaw;
    for (int frame = 0; frame < 400 && gunnery.shots.empty(); ++frame)
        Step(0.05f);
    ASSERT_FALSE(gunnery.shots.empty());
    // The gun that bears fired (the other's arc looks astern).
    const BoatGunState& gun = boat.GetGuns()[1];
    constexpr float kPi = std::numbers::pi_v<float>;
    char line[160];
    std::snprintf(line, sizeof line,
                  "Boat 0 Eager gun 1 opens fire: Test Shell, turned %.0f degrees from its rest, the boat at "
                  "%.0f, %.0f",
                  std::fabs(std::remainder(gun.yaw - rest, 2 * kPi)) * 180 / kPi, boat.GetPosition().x,
                  boat.GetPosition().y);
    EXPECT_TRUE(LoggedLine(line)) << line;
    EXPECT_GT(std::fabs(std::remainder(gun.yaw - rest, 2 * kPi)), 0.01f) << "it turned onto the aim point";

    // More firing periods (the boat passes the aim point, and the gun astern may bear too): still one line
    // a gun.
    Run(20.0f);
    EXPECT_GT(gunnery.shots.size(), 4u);
    EXPECT_EQ(LinesContaining("Boat 0 Eager gun 1 opens fire: "), 1);
    EXPECT_LE(LinesContaining("Boat 0 Eager gun 0 opens fire: "), 1);
    EXPECT_EQ(LinesContaining(" opens fire: "), LinesContaining("Boat 0 Eager gun "));

    // A boat started again may log its first round again.
    boat.Start();
    LayLine(boat, {4000, 8000, 0}, {0, -1200, 0});
    Run(12.0f);
    EXPECT_EQ(LinesContaining("Boat 0 Eager gun 1 opens fire: "), 2);
}

TEST_F(BoatBehaviourTest, ABulletPassesADestroyedGunIntoTheHullBehindIt) {
    Boat& boat = Add("Patrol");
    Step(0.05f);
    platform::Vec3 gun;
    boat.GetModel()->GetNodePosition(7, gun);
    const platform::Vec3 from = gun + platform::Vec3{0, 0, 500};
    const platform::Vec3 to = gun - platform::Vec3{0, 0, 200};
    gunnery.damage = 25;
    gunnery.armorPiercing = false;
    platform::Vec3 hit;
    EXPECT_EQ(boats->HitTest(from, to, gunnery.Slot(), &hit), kImpactBoat);
    // The gun took the round: gone from view and from the hit tests; the hull is untouched.
    EXPECT_LE(boat.GetGuns()[1].health, 0.0f);
    EXPECT_FALSE(boat.GetModel()->IsNodeVisible(7));
    EXPECT_EQ(boat.GetHullHealth(), 100.0f);
    const platform::Vec3 onGun = hit;
    // The next round goes through where the gun was into the hull below it.
    EXPECT_EQ(boats->HitTest(from, to, gunnery.Slot(), &hit), kImpactBoat);
    EXPECT_EQ(boat.GetHullHealth(), 75.0f);
    EXPECT_LT(hit.z, onGun.z - 1.0f);
}

TEST_F(BoatBehaviourTest, ADestroyedBoatSinksIsCreditedOnceAndLeavesPlay) {
    Boat& boat = Add("Patrol");
    Step(0.05f);
    EXPECT_FALSE(boat.TakeDamage(11, {}, 60, true));
    EXPECT_TRUE(boat.TakeDamage(11, {}, 60, true));
    EXPECT_FALSE(boat.TakeDamage(11, {}, 60, true));
    EXPECT_EQ(boat.GetState(), BoatState::Sinking);
    EXPECT_EQ(boat.GetSinkKind(), SinkingAtSea);
    EXPECT_FALSE(boat.IsInPlay());
    EXPECT_EQ(CreditsOf("Boats"), 1);
    EXPECT_EQ(KilledCount(Type("Patrol")), 1);
    ASSERT_EQ(missions.killed.size(), 1u);
    EXPECT_TRUE(missions.killed[0].killedByPlayer);
    EXPECT_TRUE(boats->AllBoatsDone());
    // The sink animation starts once the boat has glided to a stop, and when it is over the boat is gone.
    const float timer = boat.GetSinkTimer();
    EXPECT_GT(timer, 16.0f);
    EXPECT_LE(timer, 20.0f);
    Run(timer + 0.5f);
    EXPECT_EQ(boat.GetModel()->GetAnimation(), 1);
    EXPECT_TRUE(boat.IsActive());
    Run(3.0f);
    EXPECT_FALSE(boat.IsActive());
    EXPECT_EQ(CreditsOf("Boats"), 1);
    EXPECT_EQ(KilledCount(Type("Patrol")), 1);
}

TEST_F(BoatBehaviourTest, TypesSharingAModelEachPlayTheirOwnSinkAnimation) {
    BoatType& patrol = *Type("Patrol");
    BoatType& sharer = *Type("Sharer");
    ASSERT_EQ(patrol.model, sharer.model);
    const Model& model = *patrol.model;
    for (BoatType* type : {&patrol, &sharer}) {
        SCOPED_TRACE(type->GetName());
        const int animation = type->SinkAnimation(kSinkHullLeft);
        ASSERT_GE(animation, 1);
        EXPECT_EQ(type->SinkAnimation(kSinkHullRight), animation);
        EXPECT_EQ(model.GetAnimationEnd(animation) - model.GetAnimationStart(animation),
                  type == &sharer ? 5.0f : 2.0f);
    }
    // Loaded again (the next mission), the shared model keeps one copy of each file.
    const int animations = model.GetAnimationCount();
    sharer.Unload();
    sharer.Load();
    EXPECT_EQ(model.GetAnimationCount(), animations);
    EXPECT_EQ(model.GetAnimationEnd(sharer.SinkAnimation(kSinkHullLeft)), 5.0f);

    // A sharer's boat sinks with its own animation.
    Boat& boat = Add("Sharer");
    Step(0.05f);
    boat.TakeDamage(11, {}, 60, true);
    ASSERT_TRUE(boat.TakeDamage(11, {}, 60, true));
    Run(boat.GetSinkTimer() + 0.5f);
    EXPECT_EQ(boat.GetModel()->GetAnimation(), sharer.SinkAnimation(kSinkHullLeft));
}

TEST_F(BoatBehaviourTest, ALandingCraftLeavesALastPointThatFailedItsTestWithAForwardStep) {
    // Crafts on courses 6000 units apart.
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "failed last point" : "clear last point");
        const platform::Vec3 start{failed ? 3000.0f : -3000.0f, 28000, 0};
        Boat& craft = Add("Higgins", start);
        ASSERT_EQ(craft.GetState(), BoatState::LandingRun);
        SplinePath& path = *craft.GetPath();
        if (failed) {
            // Another craft waiting at the end of the same course refuses the tested step beyond the last
            // point, which takes the failures; then that craft leaves play and the way is clear.
            Boat& other = Add("Higgins", start);
            for (int i = 0; i < 3; ++i)
                other.GetPath()->AddControlPoint(other.GetPath()->PointFromEnd(0), false);
            EXPECT_FALSE(path.AddControlPoint(path.PointFromEnd(0) + platform::Vec3{0, -1200, 0}, true));
            ASSERT_GT(path.LastPointFailures(), 0);
            other.SetActive(false);
        }
        const platform::Vec3 last = path.PointFromEnd(0);
        const int count = path.GetCount();
        ASSERT_TRUE(craft.OnPathEnd());
        ASSERT_EQ(path.GetCount(), count + 1);
        // A clear last point is repeated (the craft waits on it); a failed one is left a step forward.
        EXPECT_NEAR(platform::Length(path.PointFromEnd(0) - last), failed ? 1200.0f : 0.0f, 1.0f);
    }
}

TEST_F(BoatBehaviourTest, APauseGivesBackTheSpeedInForce) {
    // On courses 3000 units apart, clear of each other.
    for (const char* type : {"Patrol", "Coastal"}) {
        SCOPED_TRACE(type);
        Boat& boat = Add(type, {type == std::string("Coastal") ? -3000.0f : 0.0f, 8000, 0});
        SplinePath& path = *boat.GetPath();
        boat.SetState(BoatState::Pause);
        const int count = path.GetCount();
        ASSERT_TRUE(boat.OnPathEnd());
        EXPECT_EQ(boat.GetState(), BoatState::Cruise);
        ASSERT_GE(path.GetCount(), count + 2);
        // The pause's steps at its speed (50 a second, 4 s a step), the last at the speed before it.
        const float inForce = type == std::string("Coastal") ? 120.0f : 300.0f;
        EXPECT_FLOAT_EQ(path.Values().speed, inForce);
        EXPECT_NEAR(platform::Length(path.PointFromEnd(1) - path.PointFromEnd(2)), 200.0f, 0.5f);
        EXPECT_NEAR(platform::Length(path.PointFromEnd(0) - path.PointFromEnd(1)), inForce * 4, 0.5f);
    }
}

TEST_F(BoatBehaviourTest, ASpecialDeathCountsTheKillAndTheBoatSailsOn) {
    Boat& boat = Add("Tough");
    Step(0.05f);
    EXPECT_TRUE(boat.TakeDamage(11, {}, 60, true));
    EXPECT_FALSE(boat.IsInPlay());
    EXPECT_TRUE(boat.IsAlive());
    EXPECT_EQ(CreditsOf("Boats"), 1);
    // It never sinks: a blow beyond its health leaves it at the floor.
    EXPECT_FALSE(boat.TakeDamage(11, {}, 500, true));
    EXPECT_FLOAT_EQ(boat.Health(), 0.1f);
    EXPECT_NE(boat.GetState(), BoatState::Sinking);
    EXPECT_EQ(CreditsOf("Boats"), 1);
}

TEST_F(BoatBehaviourTest, AClientAppliesTheSpecialDeathButCreditsNothing) {
    net.Join();
    Boat& boat = *boats->NewBoat(Type("Tough"));
    EXPECT_FALSE(boat.IsActive());
    EXPECT_TRUE(boat.TakeDamage(11, {}, 60, true));
    // Out of play as on the host, its guns stop with it; the credit is the host's.
    EXPECT_FALSE(boat.IsInPlay());
    EXPECT_TRUE(boat.IsAlive());
    EXPECT_TRUE(players.credits.empty());
    EXPECT_FALSE(boat.TakeDamage(11, {}, 500, true));
    EXPECT_FLOAT_EQ(boat.Health(), 0.1f);
}

TEST_F(BoatBehaviourTest, ALandingCraftStaysUntilItsTroopsAreAshore) {
    Boat& craft = Add("Higgins", {0, 6000, 0}, {0, -100, 0});
    craft.SetLandingTimer(0.1f);
    Run(0.2f);
    // Landed: out of play, the ramp coming down, the troops waiting aboard.
    EXPECT_FALSE(craft.IsInPlay());
    ASSERT_EQ(cargo.groups.size(), 1u);
    EXPECT_EQ(cargo.groups[0].first + cargo.groups[0].second, 10);
    EXPECT_GE(cargo.groups[0].first, 4);
    EXPECT_LE(cargo.groups[0].first, 7);
    EXPECT_TRUE(cargo.deployed.empty());
    EXPECT_EQ(KilledCount(Type("Higgins")), 1);
    EXPECT_FALSE(missions.killed[0].killedByPlayer);
    // Without a fade time its life ends as soon as the timer runs; the timer waits for the ramp and the
    // troops.
    Run(0.5f);
    EXPECT_TRUE(craft.IsActive());
    EXPECT_EQ(craft.GetLifeTimer(), 5.0f);
    Run(0.6f);
    EXPECT_EQ(cargo.deployed, std::vector<int>{0});
    EXPECT_FALSE(craft.IsActive());
}

TEST_F(BoatBehaviourTest, ALandingCraftHitOnTheBeachBeforeItsRampIsDownLetsItsTroopsGo) {
    Boat& craft = Add("Higgins", {0, 6000, 0}, {0, -100, 0});
    craft.SetLandingTimer(0.1f);
    Run(0.2f);
    ASSERT_EQ(cargo.groups.size(), 1u);
    ASSERT_TRUE(cargo.deployed.empty());
    // Sunk where it lies: its party is ashore already and goes at once; the landing is not a kill.
    craft.Destroyed(true);
    EXPECT_EQ(craft.GetState(), BoatState::Sinking);
    EXPECT_EQ(cargo.deployed, std::vector<int>{0});
    EXPECT_EQ(KilledCount(Type("Higgins")), 1);
    EXPECT_FALSE(missions.killed[0].killedByPlayer);
    // Only once, however long it takes to sink.
    Run(3.0f);
    EXPECT_EQ(cargo.deployed, std::vector<int>{0});
}

TEST_F(BoatBehaviourTest, AnLctUnloadsItsTanksLastSlotFirstOnceItsRampIsDown) {
    Boat& craft = Add("Craft", {0, 6000, 0}, {0, -100, 0});
    EXPECT_EQ(cargo.requests,
              (std::vector<int>{craft.GetIndex(), craft.GetIndex(), craft.GetIndex(), craft.GetIndex()}));
    for (int i = 0; i < 4; ++i)
        cargo.Deliver(*boats, craft.GetIndex());
    ASSERT_EQ(craft.GetTanksAboard().size(), 4u);
    Run(0.5f);
    // The tanks ride on their slots.
    for (const auto& tank : cargo.tanks)
        EXPECT_GT(tank->rides, 0);
    EXPECT_TRUE(cargo.unloadOrder.empty());

    craft.SetLandingTimer(0.05f);
    Run(0.5f);
    // The ramp takes a second to come down.
    EXPECT_TRUE(cargo.unloadOrder.empty());
    Run(0.6f);
    ASSERT_EQ(cargo.unloadOrder.size(), 1u);
    EXPECT_EQ(cargo.unloadOrder[0], cargo.tanks[3].get());
    // Down the ramp: five points at its slot, then seven towards and past the exit.
    EXPECT_EQ(cargo.tanks[3]->path.GetCount(), 12);
    EXPECT_FLOAT_EQ(cargo.tanks[3]->disembarkSeconds, 14.0f);
    Run(1.0f);
    EXPECT_EQ(cargo.unloadOrder.size(), 1u);
    Run(0.6f);
    ASSERT_EQ(cargo.unloadOrder.size(), 2u);
    EXPECT_EQ(cargo.unloadOrder[1], cargo.tanks[2].get());
    Run(3.2f);
    ASSERT_EQ(cargo.unloadOrder.size(), 4u);
    EXPECT_EQ(cargo.unloadOrder[3], cargo.tanks[0].get());
    EXPECT_TRUE(craft.GetTanksAboard().empty());
}

TEST_F(BoatBehaviourTest, ACarrierLaunchesItsWavesOneAtATimeAndIgnoresOtherLosses) {
    Boat& carrier = Add("Flattop", {0, 4000, 0}, {0, -300, 0});
    TypeInfo planeType;
    boats->SetCarrierPayload(carrier.GetIndex(), 2, 6, &planeType);
    // Six planes a wave do not fit four launch nodes.
    EXPECT_EQ(carrier.GetPlanesPerWave(), 4);
    EXPECT_TRUE(LogContains("6 planes per wave cut to its 4 launch nodes"));
    Step(0.05f);
    ASSERT_EQ(air.planes.size(), 4u);
    EXPECT_EQ(carrier.GetWavesLeft(), 1);
    EXPECT_EQ(carrier.GetCarrierPhase(), ElevatorRising);
    for (const auto& plane : air.planes)
        EXPECT_EQ(plane->carrier, carrier.GetIndex());
    // The elevator rises, then a plane leaves every 2 s, along the deck.
    Run(14.0f);
    EXPECT_EQ(air.LaunchedCount(), 4);
    EXPECT_EQ(carrier.GetCarrierPhase(), CarrierReady);
    for (const auto& plane : air.planes)
        EXPECT_GE(plane->path.GetCount(), 6);
    EXPECT_EQ(carrier.GetPlanesOut(), 4);

    // Losses of that airplane type elsewhere change nothing; the wave's own losses do.
    boats->PlaneLost(&planeType, true, 4);
    Run(1.0f);
    EXPECT_EQ(air.planes.size(), 4u);
    for (int i = 0; i < 3; ++i)
        air.planes[static_cast<size_t>(i)]->alive = false;
    Run(1.0f);
    EXPECT_EQ(air.planes.size(), 4u);
    EXPECT_EQ(carrier.GetPlanesOut(), 1);
    air.planes[3]->alive = false;
    Step(0.05f);
    EXPECT_EQ(air.planes.size(), 8u);
    EXPECT_EQ(carrier.GetWavesLeft(), 0);
}

TEST_F(BoatBehaviourTest, ASunkCarrierCountsItsUnlaunchedWaves) {
    Boat& carrier = Add("Flattop", {0, 4000, 0}, {0, -300, 0});
    TypeInfo planeType;
    boats->SetCarrierPayload(carrier.GetIndex(), 3, 2, &planeType);
    Step(0.05f);
    ASSERT_EQ(air.planes.size(), 2u);
    EXPECT_TRUE(carrier.TakeDamage(5, {}, 1000, true));
    // Two waves never launched: four planes, each credited; the two aboard are killed with credit.
    EXPECT_EQ(KilledCount(&planeType), 4);
    EXPECT_EQ(players.credits.size(), 1u + 4u);
    for (const auto& plane : air.planes) {
        EXPECT_TRUE(plane->killed);
        EXPECT_TRUE(plane->credited);
    }
}

TEST_F(BoatBehaviourTest, OnlyCargoShipsLeftMeansTheBoatsAreDone) {
    Add("Freighter");
    EXPECT_TRUE(boats->AllBoatsDone());
    Boat& patrol = Add("Patrol", {3000, 8000, 0});
    EXPECT_FALSE(boats->AllBoatsDone());
    patrol.Remove(false);
    EXPECT_TRUE(boats->AllBoatsDone());
}

TEST_F(BoatBehaviourTest, TheTanksFindTheirLandingCraft) {
    Boat& craft = Add("Craft", {0, 6000, 0}, {0, -100, 0});
    Boat& patrol = Add("Patrol", {3000, 8000, 0});
    Step(0.05f);
    EXPECT_TRUE(boats->IsLandingCraft(craft.GetIndex()));
    EXPECT_FALSE(boats->IsLandingCraft(patrol.GetIndex()));
    EXPECT_FALSE(boats->IsLandingCraft(-1));
    EXPECT_FALSE(boats->IsLandingCraft(boats->GetBoatCount()));
    EXPECT_TRUE(
        boats->IsLandingCraftNear(craft.GetPosition() + platform::Vec3{1000, 0, 0}, 1500.0f * 1500.0f));
    EXPECT_FALSE(boats->IsLandingCraftNear(patrol.GetPosition(), 100.0f * 100.0f));
}
