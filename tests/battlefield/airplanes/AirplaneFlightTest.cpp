// Airplanes flown on fixed frames from a seeded start: the start delay, a bomber's bay on its way over the
// coast, a dive bomber's dive and bomb, a transport's escape, a kamikaze's dive into the ground, and the
// altitude band and no-waypoint zone of every control point flown.
#include "battlefield/bullets/BulletType.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/AirplaneFixtures.h"

#include <cmath>

namespace {

using platform::Vec3;
using unittest::AirplaneRecord;
using unittest::kDiveKeys;
using unittest::kHostileSections;

class AirplaneFlightTest : public unittest::AirplaneTest {
protected:
    void SetUp() override {
        AirplaneTest::SetUp();
        platform::GameSeed(11);
        paths->SetupObstacles();
        LoadAirplanes(
            AirplaneRecord("Raider", "FIGHTER",
                           kHostileSections + std::string(kDiveKeys) + "timeTillAttack = 20, 30\r\n") +
            AirplaneRecord("Heavy", "BOMBER",
                           std::string(kHostileSections) +
                               "rangeOpenDoors = 8000\r\nrangeDropBombs = 2000, 6000\r\n"
                               "speed = 1000\r\n") +
            AirplaneRecord("Stuka", "DIVE_BOMBER",
                           kHostileSections + std::string(kDiveKeys) +
                               "timeTillDive = 10, 10\r\ndiveBombBulletType = Test Bomb\r\n"
                               "diveSound = Test Engine\r\n") +
            AirplaneRecord("Cargo", "TRANSPORT", std::string(kHostileSections) + "speed = 2000\r\n") +
            AirplaneRecord("Zero", "KAMIKAZE",
                           kHostileSections + std::string(kDiveKeys) +
                               "timeTillKamikaze = 5, 5\r\nengineSound = Test Engine\r\n"));
        ASSERT_TRUE(folder.ErrorLines().empty()) << folder.ErrorLines()[0];
        for (const char* name : {"Raider", "Heavy", "Stuka", "Cargo", "Zero"})
            ASSERT_NE(Loaded(name), nullptr) << name;
        MakeAirplanes();
        players.aimPoint = {0, 0, 100};
    }
    // Frames of dt until done holds or the time runs out; false on time-out.
    template <class Done> bool RunUntil(float seconds, Done done, float dt = 0.1f) {
        for (float t = 0; t < seconds; t += dt) {
            Step(dt);
            if (done())
                return true;
        }
        return false;
    }
};

TEST_F(AirplaneFlightTest, AStartDelayHoldsTheAirplaneForItsFirstFrames) {
    Airplane* plane = airplanes->CreateAirplane(Type("Cargo"), 0.6f, -1);
    SplinePath* path = plane->GetPath();
    path->Truncate(0);
    for (int i = 0; i < 6; ++i)
        path->AddControlPoint({0, 30000.0f - 4000.0f * static_cast<float>(i), 1500}, false);
    const Vec3 waiting = plane->GetPosition();
    Step(0.25f);
    Step(0.25f);
    EXPECT_EQ(plane->GetPosition(), waiting);
    Step(0.25f);
    EXPECT_NE(plane->GetPosition(), waiting);
    EXPECT_EQ(plane->GetStartDelay(), 0.0f);
}

TEST_F(AirplaneFlightTest, ABomberOpensItsBayDropsBetweenTheRangesAndClosesIt) {
    airplanes->SpawnGroup(1, Type("Heavy"));
    Airplane* plane = airplanes->GetAirplane(0);
    std::vector<std::pair<BombBayState, float>> changes;
    BombBayState last = plane->GetBombBayState();
    float openedFully = 1e9f;
    ASSERT_TRUE(RunUntil(200, [&] {
        if (plane->GetBombBayState() != last) {
            last = plane->GetBombBayState();
            changes.push_back({last, plane->GetPosition().y});
        }
        if (plane->GetDoorTime() == 1.5f && openedFully > 1e8f)
            openedFully = plane->GetPosition().y;
        return last == DoorsClosing && plane->GetDoorTime() == 0.0f;
    }));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].first, DoorsOpening);
    EXPECT_LT(changes[0].second, 8000.0f);
    EXPECT_GT(changes[0].second, 7800.0f);
    EXPECT_EQ(changes[1].first, DoorsDropping);
    EXPECT_LT(changes[1].second, 6000.0f);
    EXPECT_EQ(changes[2].first, DoorsClosing);
    EXPECT_LT(changes[2].second, 2000.0f);
    // The doors open in 1.5 s at 1000 per second, well before the dropping range.
    EXPECT_LT(openedFully, 8000.0f - 1400.0f);
    EXPECT_GT(openedFully, 6000.0f);
    const int bay = Type("Heavy")->bayNode;
    EXPECT_EQ(plane->GetInstance()->GetNodeTime(bay), 0.0f);
}

TEST_F(AirplaneFlightTest, ADiveBomberDivesAfterItsWaitReleasesItsBombAndLeaves) {
    airplanes->SpawnGroup(1, Type("Stuka"));
    Airplane* plane = airplanes->GetAirplane(0);
    ASSERT_TRUE(RunUntil(12, [&] { return plane->GetDiveState() == DiveArmed; }));
    EXPECT_EQ(plane->GetFlightMode(), Dive);
    // The release timer counts the dive's path segments down in seconds.
    ASSERT_TRUE(RunUntil(400, [&] { return plane->GetDiveState() == DiveReleased; }));
    EXPECT_FALSE(plane->GetInstance()->IsNodeVisible(Type("Stuka")->bombNode));
    EXPECT_EQ(plane->GetAimPoint(), Vec3(0, 0, 100));
    // The dive ends above the aim point, and the dive bomber climbs back out and leaves.
    ASSERT_TRUE(RunUntil(400, [&] { return plane->GetFlightMode() == Leave; }));
    EXPECT_GE(plane->GetPosition().z, 1000.0f);
    EXPECT_TRUE(plane->IsAlive());
}

TEST_F(AirplaneFlightTest, ATransportOverflyingTheCoastEscapesSilentlyBeyond40000) {
    airplanes->SpawnGroup(1, Type("Cargo"));
    Airplane* plane = airplanes->GetAirplane(0);
    ASSERT_TRUE(RunUntil(200, [&] { return !plane->IsActive(); }));
    EXPECT_LT(plane->GetPosition().y, -39000.0f);
    EXPECT_GT(platform::LengthSq(plane->GetPosition()), Airplane::kEscapeDistanceSq);
    ASSERT_EQ(kills.killed.size(), 1u);
    EXPECT_FALSE(kills.killed[0].killedByPlayer);
    EXPECT_TRUE(kills.killed[0].isResupplyUnit);
    EXPECT_TRUE(players.credits.empty());
    EXPECT_EQ(plane->GetPath(), nullptr);
}

TEST_F(AirplaneFlightTest, AKamikazeDivesOnTheAimPointAndEndsUnderground) {
    airplanes->SpawnGroup(1, Type("Zero"));
    Airplane* plane = airplanes->GetAirplane(0);
    EXPECT_TRUE(plane->GetEngineChannel().IsSounding());
    ASSERT_TRUE(RunUntil(200, [&] { return plane->GetFlightMode() == Straight; }));
    // On into the ground along the dive, below the aim point.
    EXPECT_LT(plane->GetPath()->PointFromEnd(0).z, -2000.0f);
    ASSERT_TRUE(RunUntil(200, [&] { return !plane->IsActive(); }));
    EXPECT_TRUE(LoggedLine("Airplane Zero went underground"));
    EXPECT_FALSE(plane->IsAlive());
    EXPECT_EQ(plane->GetEngineState(), EngineDead);
    EXPECT_EQ(plane->GetEngineChannel().channel, nullptr);
    ASSERT_EQ(kills.killed.size(), 1u);
    EXPECT_FALSE(kills.killed[0].killedByPlayer);
}

TEST_F(AirplaneFlightTest, FightersKeepTheirAltitudeBandAndStayOutOfTheNoWaypointZone) {
    airplanes->SpawnGroup(4, Type("Raider"));
    std::vector<Vec3> flown;
    RunUntil(90, [&] {
        for (Airplane* plane : airplanes->GetAirplanes()) {
            SplinePath* path = plane->GetPath();
            if (path && plane->GetFlightMode() == FollowPath && path->GetCount() > 0)
                flown.push_back(path->PointFromEnd(0));
        }
        return false;
    });
    ASSERT_FALSE(flown.empty());
    for (const Vec3& p : flown) {
        EXPECT_TRUE(paths->IsPointClear(p)) << p.x << ' ' << p.y << ' ' << p.z;
    }
    // Every fighter dived at least once on the aim point within 90 s (timeTillAttack 20 to 30).
    for (Airplane* plane : airplanes->GetAirplanes())
        EXPECT_NE(plane->GetAimPoint(), Vec3());
}

} // namespace

namespace {

class FighterGunTest : public unittest::AirplaneTest {
protected:
    void SetUp() override {
        AirplaneTest::SetUp();
        platform::GameSeed(13);
        LoadAirplanes(
            AirplaneRecord("Raider", "FIGHTER",
                           kHostileSections + std::string(kDiveKeys) + "timeTillAttack = 50, 60\r\n") +
            AirplaneRecord("Escort", "FIGHTER",
                           std::string(kDiveKeys) + "timeTillAttack = 50, 60\r\ngoodGuy = true\r\n",
                           "Models\\Own.zk3"));
        ASSERT_TRUE(folder.ErrorLines().empty()) << folder.ErrorLines()[0];
        ASSERT_NE(Loaded("Raider"), nullptr);
        ASSERT_NE(Loaded("Escort"), nullptr);
        MakeBullets();
    }
    // An airplane on a straight line of six points from start along step.
    Airplane* OnLine(const char* type, const Vec3& start, const Vec3& step) {
        Airplane* plane = airplanes->CreateAirplane(Type(type), 0, -1);
        SplinePath* path = plane->GetPath();
        path->Truncate(0);
        for (int i = 0; i < 6; ++i)
            path->AddControlPoint(start + step * static_cast<float>(i), false);
        return plane;
    }
};

TEST_F(FighterGunTest, BothGunGroupsFireOnTheFrameAnEnemyEntersTheCone) {
    // The own fighter flies ahead of the hostile one, slowly, within its cone (made first, so that it
    // stands there when the hostile one looks).
    OnLine("Escort", {0, 20000, 1500}, {0, -1, 0});
    OnLine("Raider", {0, 30000, 1500}, {0, -1000, 0});
    Step(0.05f);
    // Gun 1's two nodes and gun 2's one.
    EXPECT_EQ(bullets->CountActive(), 3);
    // 600 rounds a minute: gun 1 fires again a tenth of a second later, not before.
    Step(0.05f);
    const int second = bullets->CountActive();
    EXPECT_LE(second, 4);
    Step(0.05f);
    EXPECT_GE(bullets->CountActive(), second + 2);
}

TEST_F(FighterGunTest, AHostileFighterFiresAtASeatNearItsLineOfFireOnly) {
    OnLine("Raider", {0, 30000, 1500}, {0, -1000, 0});
    players.seats = {{1000, 0, 1500}};
    Step(0.05f);
    EXPECT_EQ(bullets->CountActive(), 0);
    players.seats = {{1000, 0, 1500}, {200, 5000, 1400}};
    Step(0.05f);
    EXPECT_EQ(bullets->CountActive(), 3);
    // Rounds of the hostile side fly for the player's side to be hit.
    EXPECT_FALSE(bullets->GetSlot(0).firedByPlayer);
}

TEST_F(FighterGunTest, APlayersRoundStrikesAHostileAirplaneThroughTheBulletManager) {
    Airplane* raider = OnLine("Raider", {0, 30000, 1500}, {0, 0, 0});
    Step(0.05f);
    const Vec3 at = raider->GetPosition();
    BulletType* round = dynamic_cast<BulletType*>(database->Find("Test Round", BulletType::kCategory, false));
    ASSERT_TRUE(bullets->Fire(round, at + Vec3(0, -600, 0), {0, 4000, 0}, true, false, 0, {0, 0, 1}));
    for (int i = 0; i < 10; ++i)
        Step(0.05f);
    EXPECT_TRUE(LogContains("Raider hit on section"));
    float lost = 0;
    for (int s = 0; s < kAirplaneSectionCount; ++s)
        lost += Type("Raider")->startHealth[s] - raider->GetSectionHealth(s);
    EXPECT_FLOAT_EQ(lost, 10.0f);
}

} // namespace

namespace {

TEST_F(FighterGunTest, DuringAnAirStrikeOwnFightersDogfightOnlyEnemiesThatFly) {
    // A hostile fighter still on its carrier's deck (no path point) and one in the air.
    Airplane* onDeck = airplanes->CreateAirplane(Type("Raider"), 0, 0);
    onDeck->GetPath()->Truncate(0);
    Airplane* flying = OnLine("Raider", {0, 20000, 1500}, {0, -1000, 0});
    ASSERT_EQ(airplanes->SpecialAttackAirStrike(2, Type("Escort")), 2);
    players.airStrikeTimeLeft = 30;
    for (int i = 0; i < 200; ++i)
        Step(0.1f);
    for (Airplane* own : {airplanes->GetAirplane(2), airplanes->GetAirplane(3)}) {
        EXPECT_EQ(own->GetFlightMode(), Dogfight);
        EXPECT_NE(own->GetDogfightTarget(), onDeck);
    }
    EXPECT_TRUE(airplanes->GetAirplane(2)->GetDogfightTarget() == flying ||
                airplanes->GetAirplane(3)->GetDogfightTarget() == flying);
    // The strike over, the own fighters leave and the hostile one goes back to its path.
    players.airStrikeTimeLeft = 0;
    Step(0.1f);
    EXPECT_EQ(airplanes->GetAirplane(2)->GetFlightMode(), Leave);
    EXPECT_EQ(airplanes->GetAirplane(2)->GetDogfightTarget(), nullptr);
    if (flying->IsIntact()) {
        EXPECT_EQ(flying->GetFlightMode(), FollowPath);
    }
}

} // namespace
