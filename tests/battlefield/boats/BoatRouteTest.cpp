// The boat manager's routes on a seeded random sequence: how many boats it makes and where each kind's
// route begins, runs and ends.
#include "tests/support/battlefield/BoatFixtures.h"

using boattest::BoatRecord;

namespace {

std::string RouteBoatRecords() {
    return BoatRecord("Patrol", "PATROL_BOAT", "Models/TwoPart.zk3",
                      "animSinkBow = Models/Sink.zk3\r\nanimSinkStern = Models/Sink.zk3\r\n") +
           BoatRecord("Sub", "U_BOAT", "Models/TwoPart.zk3",
                      "animSinkBow = Models/Sink.zk3\r\nanimSinkStern = Models/Sink.zk3\r\n") +
           BoatRecord("Higgins", "HIGGINS", "Models/Lct.zk3", "animSink = Models/Sink.zk3\r\n") +
           BoatRecord("Ship", "BATTLESHIP", "Models/TwoPart.zk3",
                      "animSinkBow = Models/Sink.zk3\r\nanimSinkStern = Models/Sink.zk3\r\n") +
           BoatRecord(
               "Homebound", "CARGO_BOAT", "Models/TwoPart.zk3",
               "animSinkBow = Models/Sink.zk3\r\nanimSinkStern = Models/Sink.zk3\r\nsailHome = true\r\n") +
           BoatRecord("Huge", "HIGGINS", "Models/Huge.zk3", "animSink = Models/Sink.zk3\r\n");
}

// A landing craft whose box covers the whole level: no route can be cleared for it.
const char* const kHugeModel = R"(
material 1 diffuse 1 1 1
node huge
key 0 0 0 0 0 0 0 1 1
node hull parent huge mesh 1
box 0 0 50 60000 60000 100 0xFF808080
node *hull parent huge mesh 1
box 0 0 50 60000 60000 100 0xFFFFFFFF
)";

float Horizontal(const platform::Vec3& p) {
    return std::hypot(p.x, p.y);
}

} // namespace

class BoatRouteTest : public BoatsTest {
protected:
    void SetUp() override {
        BoatsTest::SetUp();
        modeltest::WriteDescription("Models/Huge.zk3", kHugeModel);
        LoadBoats(RouteBoatRecords());
        ASSERT_EQ(Errors(), std::vector<std::string>{});
        for (const char* name : {"Patrol", "Sub", "Higgins", "Ship", "Homebound", "Huge"})
            ASSERT_NE(LoadedType(name), nullptr);
        MakeBoats();
        platform::GameSeed(11);
    }
    // The start distance of a route: 40000, two steps of 1200 and up to 10000 more.
    static void ExpectFar(float y) {
        EXPECT_GE(y, 42400.0f);
        EXPECT_LE(y, 52400.0f);
    }
};

TEST_F(BoatRouteTest, AddBoatsReturnsTheFirstNewIndex) {
    EXPECT_EQ(boats->AddBoats(0, Type("Patrol")), -1);
    EXPECT_EQ(boats->GetBoatCount(), 0);
    EXPECT_EQ(boats->AddBoats(3, Type("Patrol")), 0);
    EXPECT_EQ(boats->AddBoats(3, Type("Sub")), 3);
    ASSERT_EQ(boats->GetBoatCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(boats->GetBoat(i)->GetIndex(), i);
        EXPECT_EQ(boats->GetBoat(i)->GetParent(), boats);
    }
    EXPECT_TRUE(LoggedLine("Adding boats: 3 Patrol"));
    EXPECT_EQ(LinesContaining("Adding boats: 1 Patrol"), 3);
    EXPECT_FALSE(boats->AllBoatsDone());
    boats->Reset();
    EXPECT_EQ(boats->GetBoatCount(), 0);
    EXPECT_TRUE(boats->AllBoatsDone());
}

TEST_F(BoatRouteTest, PatrolBoatsAndUBoatsStartFarOutHeadingIn) {
    for (const char* name : {"Patrol", "Sub"}) {
        SCOPED_TRACE(name);
        const int index = boats->AddBoats(1, Type(name));
        SplinePath& path = *boats->GetBoat(index)->GetPath();
        ASSERT_EQ(path.GetCount(), 20);
        const platform::Vec3 first = path.GetControlPoint(0);
        ExpectFar(first.y);
        EXPECT_LE(std::fabs(first.x), 5000.0f);
        // The route heads in towards the coast.
        EXPECT_LT(path.GetControlPoint(19).y, first.y);
        EXPECT_EQ(boats->GetBoat(index)->GetState(), BoatState::Cruise);
    }
}

TEST_F(BoatRouteTest, ALandingRunEndsInThirtyBeachPointsWithItsTimer) {
    for (int run = 0; run < 5; ++run) {
        const int index = boats->AddBoats(1, Type("Higgins"));
        Boat& boat = *boats->GetBoat(index);
        SplinePath& path = *boat.GetPath();
        ASSERT_GT(path.GetCount(), 30);
        const platform::Vec3 beach = path.PointFromEnd(0);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(platform::Length(path.PointFromEnd(i) - beach), 0.0f);
        EXPECT_NE(platform::Length(path.PointFromEnd(30) - beach), 0.0f);
        EXPECT_GE(Horizontal(beach), 1500.0f - 0.5f);
        EXPECT_LE(Horizontal(beach), 2000.0f + 0.5f);
        // It starts beyond the far line, from the open sea.
        EXPECT_GT(path.GetControlPoint(0).y, 42400.0f);
        EXPECT_EQ(boat.GetLandingTimer(), static_cast<float>(path.GetCount() - 30) * 4.0f);
        EXPECT_EQ(boat.GetState(), BoatState::LandingRun);
    }
}

TEST_F(BoatRouteTest, ALandingRunWhoseAttemptsAllFailKeepsATimerFromItsPoints) {
    const int index = boats->AddBoats(1, Type("Huge"));
    Boat& boat = *boats->GetBoat(index);
    const int count = boat.GetPath()->GetCount();
    EXPECT_EQ(boat.GetLandingTimer(), static_cast<float>(count - 30) * 4.0f);
    // No route reached the beach: the path holds only what the last refused reversal kept.
    EXPECT_LT(count, 30);
}

TEST_F(BoatRouteTest, BroadsideRunsCrossTheSceneOrSailHome) {
    const struct {
        const char* name;
        float sign;
        BoatState state;
    } cases[] = {{"Ship", 1, BoatState::BroadsideRun}, {"Homebound", -1, BoatState::SailHome}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = boats->AddBoats(1, Type(c.name));
        Boat& boat = *boats->GetBoat(index);
        SplinePath& path = *boat.GetPath();
        EXPECT_EQ(boat.GetState(), c.state);
        ExpectFar(c.sign * path.GetControlPoint(0).y);
        const float x = std::fabs(path.GetControlPoint(0).x);
        EXPECT_GE(x, 2000.0f);
        // The route runs through to the other side, beyond the exit line.
        EXPECT_LT(c.sign * path.PointFromEnd(0).y, -42400.0f);
        for (int i = 1; i < path.GetCount(); ++i)
            EXPECT_LE(c.sign * path.GetControlPoint(i).y, c.sign * path.GetControlPoint(i - 1).y + 1e-3f);
        EXPECT_EQ(path.Values().enforceMaxRange, 0);
    }
}
