// The path manager: the path list, the no-waypoint zone, and the swept-box clearance of boat and tank
// paths against the level's obstacles and against each other at the same moments.
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/math/Geometry.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"
#include "tests/support/battlefield/PathFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Vec3;

namespace {

struct PathManagerTest : ::testing::Test {
    PathManagerTest() : type(pathtest::MakePathType(pathtest::OpenValues())) {}
    void SetUp() override {
        manager = std::make_unique<PathManager>();
        ASSERT_TRUE(manager->SetupObstacles());
    }
    // A listed path with a box of the given corners in the clearance group.
    SplinePath* Unit(const Vec3& min, const Vec3& max, int group) {
        SplinePath* path = manager->CreatePath(type.get());
        path->Init(&max, min, nullptr, nullptr);
        path->SetClearanceGroup(group);
        return path;
    }

    std::unique_ptr<PathType> type;
    std::unique_ptr<PathManager> manager;
};

const Vec3 kBoatMin{-20, -50, -10}, kBoatMax{20, 50, 10};

} // namespace

TEST_F(PathManagerTest, MadeAndDeletedWithTheGlobalPointer) {
    EXPECT_EQ(g_pathManager, manager.get());
    EXPECT_EQ(manager->GetObstacleBoxes().size(), 2u);
    EXPECT_EQ(manager->GetObstacleSpheres().size(), 6u);
    EXPECT_EQ(manager->GetNoWaypointSpheres().size(), 1u);
    manager.reset();
    EXPECT_EQ(g_pathManager, nullptr);
    // Without a manager every point is clear and freeing does nothing.
    SplinePath path(type.get());
    path.Init(nullptr, {}, nullptr, nullptr);
    EXPECT_TRUE(path.AddControlPoint({9662, 4625, 362}, true));
    FreeSplinePath(&path);
    EXPECT_EQ(path.GetCount(), 1);
}

TEST_F(PathManagerTest, PathsAreListedUntilDestroyedOrCleared) {
    SplinePath* a = manager->CreatePath(type.get());
    SplinePath* b = manager->CreatePath(type.get());
    SplinePath* c = manager->CreatePath(type.get());
    EXPECT_EQ(a->GetType(), type.get());
    // A path that is not listed is left alone (and stays usable).
    SplinePath stranger(type.get());
    manager->DestroyPath(&stranger);
    manager->DestroyPath(nullptr);
    EXPECT_EQ(manager->GetPathCount(), 3);
    stranger.Init(nullptr, {}, nullptr, nullptr);
    EXPECT_TRUE(stranger.AddControlPoint({1, 2, 3}, false));

    manager->DestroyPath(a);
    ASSERT_EQ(manager->GetPathCount(), 2);
    EXPECT_EQ(manager->GetPath(0), b);
    EXPECT_EQ(manager->GetPath(1), c);
    FreeSplinePath(c);
    ASSERT_EQ(manager->GetPathCount(), 1);
    EXPECT_EQ(manager->GetPath(0), b);
    for (int i = 0; i < 20; ++i)
        manager->CreatePath(type.get());
    EXPECT_EQ(manager->GetPathCount(), 21);
    manager->Clear();
    EXPECT_EQ(manager->GetPathCount(), 0);
}

TEST_F(PathManagerTest, APointOnTheNoWaypointSphereIsRefused) {
    const ObstacleSphere zone = manager->GetNoWaypointSpheres().front();
    EXPECT_NEAR(zone.radius, 2970.095f, 1e-3f);
    // A height straight above the centre whose distance, as computed, is exactly the radius.
    float z = zone.centre.z + zone.radius;
    for (int i = 0; i < 64 && (z - zone.centre.z) * (z - zone.centre.z) != zone.radius * zone.radius; ++i)
        z = std::nextafter(z, (z - zone.centre.z) < zone.radius ? 1e9f : -1e9f);
    ASSERT_EQ((z - zone.centre.z) * (z - zone.centre.z), zone.radius * zone.radius);
    Vec3 on{zone.centre.x, zone.centre.y, z};
    Vec3 beyond{zone.centre.x, zone.centre.y, std::nextafter(z, 1e9f)};
    EXPECT_FALSE(manager->IsPointClear(on));
    EXPECT_TRUE(manager->IsPointClear(beyond));
    EXPECT_FALSE(manager->IsPointClear(zone.centre));

    SplinePath airplane(type.get());
    airplane.Init(nullptr, {}, nullptr, nullptr);
    EXPECT_FALSE(airplane.AddControlPoint(on, true));
    EXPECT_TRUE(airplane.AddControlPoint(on, false));
    EXPECT_TRUE(airplane.AddControlPoint(beyond, true));
    // A path with a box is tested by its sweep, not by the zone.
    SplinePath boat(type.get());
    boat.Init(&kBoatMax, kBoatMin, nullptr, nullptr);
    EXPECT_TRUE(boat.AddControlPoint(on, true));
}

TEST_F(PathManagerTest, ABoatPathThroughTheWesternIslandIsRefusedAndTheGeneratorStepsElsewhere) {
    PathValues values = pathtest::OpenValues();
    values.speed = 200.0f;
    values.turnLimit = 0.5f;
    values.minAltitude = 0.0f;
    values.maxAltitude = 0.0f;
    auto boatType = pathtest::MakePathType(values);
    const ObstacleBox& island = manager->GetObstacleBoxes().front();
    // Random wandering steps, as a cruising boat takes them, over several seeds: every path that is
    // completed stays out of the island's box, and some of them had steps refused on the way.
    int completedAfterRefusals = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SplinePath* boat = manager->CreatePath(boatType.get());
        pathtest::ScriptedGenerator generator;
        int afterRefusal = 0;
        generator.step = [&] {
            if (boat->LastPointFailures() > 0)
                ++afterRefusal;
            return boat->AddForwardStep(true, true);
        };
        boat->Init(&kBoatMax, kBoatMin, &generator, pathtest::ScriptedGenerator::Call);
        boat->SetClearanceGroup(kClearanceBoats);
        // Heading north 200 inside the box's eastern edge (x -9073 to -6900, from y -2533 on).
        pathtest::AddLine(*boat, {-7100, -5000, 0}, {0, 200, 0}, 9);
        platform::GameSeed(seed);
        if (boat->Generate(false)) {
            EXPECT_EQ(boat->GetCount(), 20);
            if (afterRefusal > 0)
                ++completedAfterRefusals;
            for (const Vec3& p : pathtest::SampleSpline(*boat)) {
                bool inside = std::fabs(p.x - island.centre.x) <= island.halfExtents.x &&
                              std::fabs(p.y - island.centre.y) <= island.halfExtents.y;
                EXPECT_FALSE(inside) << "seed " << seed << ": " << p.x << ", " << p.y;
            }
        }
        manager->DestroyPath(boat);
    }
    EXPECT_GT(completedAfterRefusals, 0);
}

TEST_F(PathManagerTest, TwoBoatsAtOnePlaceAtTheSameMomentCannotBothKeepTheirPoints) {
    // Boat A sails east along y = -20000 and is at (0, -20000) three segments from now.
    SplinePath* a = Unit(kBoatMin, kBoatMax, kClearanceBoats);
    pathtest::AddLine(*a, {-1000, -20000, 0}, {200, 0, 0}, 20);
    struct Case {
        const char* name;
        int group;
        float delay; // how many segments later the second unit crosses A's line
        bool kept;
    } cases[] = {
        {"a boat there at the same moment", kClearanceBoats, 0, false},
        {"a boat there a segment later", kClearanceBoats, 1, true},
        {"a tank there at the same moment", kClearanceTanks, 0, true},
    };
    for (const Case& c : cases) {
        SplinePath* b = Unit(kBoatMin, kBoatMax, c.group);
        // B sails north and reaches (0, -20000) with its point 5 (+ the delay), at the moment of A's point 5.
        Vec3 start{0, -20000 - 200.0f * (5 + c.delay), 0};
        pathtest::AddLine(*b, start, {0, 200, 0}, 8);
        EXPECT_EQ(b->AddControlPoint(start + Vec3{0, 1600, 0}, true), c.kept) << c.name;
        EXPECT_EQ(b->GetCount(), c.kept ? 9 : 8) << c.name;
        if (!c.kept) {
            EXPECT_EQ(b->LastPointFailures(), 5) << c.name;
        }
        manager->DestroyPath(b);
    }
}

TEST_F(PathManagerTest, OnlyAHullWiderThanSphere1sReachAtItsHeightPassesOverIt) {
    // Sphere 1 lies inside the western island's box, whose top is at z = 100: the hull sails above it,
    // its box from z = 110 to 130, on a course away from sphere 2.
    const ObstacleSphere s1 = manager->GetObstacleSpheres()[0];
    const ObstacleSphere s2 = manager->GetObstacleSpheres()[1];
    const Vec3 u = platform::Normalized(Vec3{s1.centre.x - s2.centre.x, s1.centre.y - s2.centre.y, 0});
    struct Case {
        float halfWidth;
        bool kept;
    } cases[] = {{30, false}, {200, true}};
    for (const Case& c : cases) {
        SplinePath* hull = Unit({-c.halfWidth, -10, 110}, {c.halfWidth, 10, 130}, kClearanceBoats);
        // The segment runs from 50 before the sphere's centre to 50 beyond it.
        for (int j = 0; j < 5; ++j)
            hull->AddControlPoint(s1.centre + u * (100.0f * (static_cast<float>(j) - 2.5f)), false);
        EXPECT_EQ(hull->AddControlPoint(s1.centre + u * 250.0f, true), c.kept) << c.halfWidth;
        manager->DestroyPath(hull);
    }
}
