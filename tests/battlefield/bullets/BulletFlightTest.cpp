// The flight of projectiles on fixed steps: gravity, drag, the ballistic solution, the torpedo's fall, dive
// and run, expiry and hits with their explosions and splash, bombs on the water, ribbons fading out, the
// pieces of chunk explosions, the full table, and the flight frame of spinning shots.
#include "engine/model/TrailStrip.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/BulletsTestFixture.h"

#include <cmath>
#include <string>
#include <vector>

using platform::Vec3;

namespace {

class BulletFlightTest : public BulletsTest {
protected:
    // One step of the manager alone.
    void Step(BulletManager& shots, float dt) { shots.Update(dt); }
    const BulletSlot& First() const { return bullets->GetSlot(0); }
};

const char* const kRounds =
    "[Bullet]\nname = Round\ngravity = 1\nlife = 100\ndamage = 5\n"
    "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 2\n"
    "[Bullet]\nname = Floater\ngravity = 0\nlife = 100\ndamage = 5\ndrag = 100\n"
    "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 2\n"
    "[Bullet]\nname = Shell\ngravity = 1\nlife = 100\ndamage = 80\nsplashRadius = 50\n"
    "armorPiercing = false\nexplodeEffect = Boom\n"
    "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 2\n"
    "[Bullet]\nname = Short Shell\ngravity = 0\nlife = 0.25\ndamage = 80\n"
    "splashRadius = 50\nexplodeEffect = Boom\n"
    "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 2\n"
    "[Bullet]\nname = Bomb\ngravity = 1\nlife = 100\ndamage = 400\nsplashRadius = 300\n"
    "explodeEffect = Boom\ntrailEffect = Trail\n"
    "type = MODEL\nmodelFile = Models\\Debris.zk3\nnodeName = wheel\n"
    "[Bullet]\nname = Fish\ngravity = 1\nlife = 100\ndamage = 900\nexplodeEffect = Boom\n"
    "torpedoDepth = 40\ntorpedoAccel = 100\ntorpedoSpeed = 400\n"
    "type = MODEL\nmodelFile = Models\\Debris.zk3\nnodeName = strut\n"
    "[Bullet]\nname = Tracer\ngravity = 0\nlife = 100\ndamage = 5\n"
    "ribbonTexture = Models\\Tracer.tga\nribbonlength = 0.5\nribbonWidth = 4\n"
    "type = STRIP\ntextureFile = Models\\Tracer.tga\nlength = 30\nwidth = 2\n"
    "[Bullet]\nname = Puffer\ngravity = 0\nlife = 0.35\ndamage = 5\nimpactNone = Air\n"
    "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 2\n"
    "[Chunk Explosion]\nname = Burst Up\nchunksFile = Models\\Debris.zk3\n"
    "magnitude = 100, 300\nexplodeUp = true\ngravity = 1\nlife = 3\ndamage = 1\n"
    "[Chunk Explosion]\nname = Burst Any\nchunksFile = Models\\Debris.zk3\n"
    "magnitude = 200, 200\ngravity = 1\nlife = 3\ndamage = 1\n";

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

float Horizontal(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

TEST_F(BulletFlightTest, GravityActsOnTheVelocityBeforeTheStep) {
    LoadImpactWorld(kRounds);
    ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    BulletManager& flight = MakeBullets();
    ASSERT_TRUE(flight.FireNoSpin(Bullet("Round"), {0, 0, 10000}, {100, 0, 0}, true, false));
    struct Row {
        float vz, z;
    } rows[] = {{-30, 9997}, {-60, 9991}, {-90, 9982}, {-120, 9970}};
    for (const Row& row : rows) {
        Step(flight, 0.1f);
        EXPECT_FLOAT_EQ(First().velocity.z, row.vz);
        EXPECT_NEAR(First().Position().z, row.z, 1e-3f);
    }
    EXPECT_NEAR(First().Position().x, 40.0f, 1e-3f);
    EXPECT_EQ(First().previousPosition.z, 9982.0f);
}

TEST_F(BulletFlightTest, DragSlowsOnlyTheHorizontalSpeedAbove100) {
    LoadImpactWorld(kRounds);
    BulletManager& flight = MakeBullets();
    struct Case {
        Vec3 velocity;
        float dt;
        Vec3 expected;
    } cases[] = {
        {{90, 120, 7}, 0.1f, {84, 112, 7}},  // 150 -> 140, the climb kept
        {{90, 0, 0}, 0.1f, {90, 0, 0}},      // below 100: no drag
        {{0, 100, 0}, 0.1f, {0, 100, 0}},    // exactly 100: none
        {{0, -105, -3}, 0.1f, {0, -95, -3}}, // just above: the full step
        {{101, 0, 0}, 1.5f, {0, 0, 0}},      // never below 0
        {{0, 0, -500}, 0.1f, {0, 0, -500}},  // falling straight: no horizontal speed to slow
    };
    for (const Case& c : cases) {
        flight.Clear();
        ASSERT_TRUE(flight.FireNoSpin(Bullet("Floater"), {0, 0, 20000}, c.velocity, true, false));
        Step(flight, c.dt);
        ExpectNear(First().velocity, c.expected, 1e-3f,
                   "from " + std::to_string(c.velocity.x) + ", " + std::to_string(c.velocity.y));
    }
}

TEST_F(BulletFlightTest, BallisticVelocityLandsOnTheTargetAfterTheFlightTime) {
    LoadImpactWorld(kRounds);
    BulletType* round = Bullet("Round");
    struct Case {
        Vec3 from, target, targetVelocity;
        float t;
    } cases[] = {
        {{0, 0, 0}, {300, 400, 0}, {}, 2},
        {{100, 100, 50}, {-200, 700, 300}, {}, 1.5f},
        {{0, 0, 0}, {1000, 0, 0}, {0, 50, 0}, 4},
        // Straight below: no horizontal part, and nothing divided by its length.
        {{20, 30, 900}, {20, 30, 0}, {}, 3},
    };
    for (const Case& c : cases) {
        const Vec3 v = SolveBallisticVelocity(round, c.from, {}, c.target, c.targetVelocity, c.t);
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // Under 300 x gravity: p + v t - 150 g t^2.
        const Vec3 landed = c.from + v * c.t - Vec3{0, 0, 150.0f * round->gravity * c.t * c.t};
        ExpectNear(landed, c.target + c.targetVelocity * c.t, 0.01f, "t " + std::to_string(c.t));
    }
    EXPECT_EQ(SolveBallisticVelocity(round, {0, 0, 0}, {}, {500, 0, 0}, {}, 0), (Vec3{}));
    EXPECT_EQ(SolveBallisticVelocity(round, {0, 0, 0}, {}, {0, 0, 0}, {}, 1), (Vec3{0, 0, 150}));

    // The manager's own flight lands there too, within what small steps leave.
    BulletManager& flight = MakeBullets();
    ASSERT_TRUE(flight.FireAt(round, {0, 0, 5000}, {600, -800, 5200}, 2, true, false, 0, {0, 0, 1}));
    for (int i = 0; i < 2000; ++i)
        Step(flight, 0.001f);
    ExpectNear(First().Position(), {600, -800, 5200}, 0.5f, "flown");

    EXPECT_FLOAT_EQ(FlightTime({0, 0, 0}, {300, 400, 0}, 100, 2), 10.0f);
    EXPECT_EQ(FlightTime({0, 0, 0}, {300, 400, 0}, 0, 2), 0.0f);
}

TEST_F(BulletFlightTest, TorpedoFallsDivesRunsLevelAndEndsOnTheCoast) {
    LoadImpactWorld(kRounds);
    MakeOcean();
    BulletManager& flight = MakeBullets();
    // Dropped far out, heading for the island.
    ASSERT_TRUE(flight.FireNoSpin(Bullet("Fish"), {0, 8000, 100}, {0, -150, -100}, true, false));
    const float dt = 0.05f;
    bool crossed = false, levelled = false;
    int waterImpacts = 0;
    float topSpeed = 0;
    std::vector<bullettest::PlayedEffect> ending;
    for (int i = 0; i < 2000 && First().active; ++i) {
        const Vec3 before = First().Position();
        const Vec3 velocity = First().velocity;
        Step(flight, dt);
        const std::vector<bullettest::PlayedEffect> played = TakePlayed();
        const BulletSlot& slot = First();
        for (const bullettest::PlayedEffect& effect : played) {
            if (effect.system == "Water Puff") {
                ++waterImpacts;
                EXPECT_NEAR(effect.position.z, 0, 0.01f);
            }
        }
        if (!slot.active) {
            ending = played;
            break;
        }
        if (before.z > 0) {
            // In the air: gravity, no torpedo run.
            EXPECT_FLOAT_EQ(slot.velocity.z, velocity.z - 300 * dt);
            EXPECT_FLOAT_EQ(Horizontal(slot.velocity), 150);
        } else {
            crossed = true;
            EXPECT_LE(Horizontal(slot.velocity), 400.0f + 1e-3f);
            EXPECT_NEAR(Horizontal(slot.velocity), std::min(Horizontal(velocity) + 100 * dt, 400.0f), 1e-2f);
            if (before.z < -40) {
                levelled = true;
                EXPECT_EQ(slot.velocity.z, 0.0f);
            } else {
                // Sinking on at the speed it came in with.
                EXPECT_EQ(slot.velocity.z, velocity.z);
            }
        }
        topSpeed = std::max(topSpeed, Horizontal(slot.velocity));
    }
    EXPECT_TRUE(crossed);
    EXPECT_TRUE(levelled);
    EXPECT_FLOAT_EQ(topSpeed, 400);
    // The surface is crossed once and does not end it.
    EXPECT_EQ(waterImpacts, 1);
    ASSERT_FALSE(First().active);
    // It ran into the island's box (the grid reads the sea floor there as 0) and ended on Sand with its
    // explosion at the hit point.
    EXPECT_EQ(Names(ending), (std::vector<std::string>{"Sand Puff", "Boom Puff"}));
    ASSERT_EQ(ending.size(), 2u);
    ExpectNear(ending[1].position, ending[0].position, 1e-3f, "explosion at the hit");
    EXPECT_LE(ending[0].position.y, 1000.0f + 20.0f);
    EXPECT_GE(ending[0].position.y, 1000.0f - 40.0f);
}

TEST_F(BulletFlightTest, TorpedoUnderTheSurfaceInsideTheGridBoxEndsAtOnceOnSand) {
    LoadImpactWorld(kRounds);
    MakeOcean();
    BulletManager& flight = MakeBullets();
    // Over the island's box where its plane lies under the sea (x = -500: z = -130).
    ASSERT_TRUE(flight.FireNoSpin(Bullet("Fish"), {-500, 500, 20}, {0, -100, -200}, true, false));
    std::vector<std::string> seen;
    int steps = 0;
    while (First().active && steps < 10) {
        Step(flight, 0.05f);
        ++steps;
        for (const std::string& name : Names(TakePlayed()))
            seen.push_back(name);
    }
    EXPECT_FALSE(First().active);
    EXPECT_LE(steps, 3);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "Boom Puff");
    EXPECT_EQ(seen[seen.size() - 2], "Sand Puff");
}

TEST_F(BulletFlightTest, ExpiryEndsWithoutExplosionButWithSplashAtTheLastStepsStart) {
    LoadImpactWorld(kRounds);
    BulletManager& flight = MakeBullets();
    HandOverTargets();
    ASSERT_TRUE(flight.FireNoSpin(Bullet("Short Shell"), {0, 0, 5000}, {100, 0, 0}, true, false));
    Step(flight, 0.1f);
    Step(flight, 0.1f);
    EXPECT_TRUE(First().active);
    calls.clear();
    Step(flight, 0.1f);
    EXPECT_FALSE(First().active);
    EXPECT_EQ(Names(TakePlayed()), std::vector<std::string>{});
    // The splash is centred on the start of the last step (x = 20), with the type's values.
    ASSERT_EQ(calls.size(), 5u);
    for (size_t i = 1; i < calls.size(); ++i) {
        ExpectNear(calls[i].start, {20, 0, 5000}, 1e-3f, calls[i].target);
        EXPECT_EQ(calls[i].radius, 50.0f);
        EXPECT_EQ(calls[i].damage, 80.0f);
        EXPECT_TRUE(calls[i].armorPiercing);
        EXPECT_TRUE(calls[i].firedByPlayer);
    }
    // Only the airplanes are tested at this height; the splash goes to every target of the player's side.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"airplanes hit", "airplanes splash", "boats splash",
                                                     "infantry splash", "tanks splash"}));
}

TEST_F(BulletFlightTest, AHitBeforeExpiryExplodesAtTheHitPoint) {
    LoadImpactWorld(kRounds);
    BulletManager& flight = MakeBullets();
    HandOverTargets();
    airplanes.answer = kImpactAirplane;
    airplanes.hitPoint = {30, 0, 2000};
    ASSERT_TRUE(flight.FireNoSpin(Bullet("Shell"), {0, 0, 2000}, {600, 0, 0}, false, false));
    Step(flight, 0.1f);
    EXPECT_FALSE(First().active);
    const std::vector<bullettest::PlayedEffect> played = TakePlayed();
    EXPECT_EQ(Names(played), (std::vector<std::string>{"Plane Puff", "Boom Puff"}));
    for (const bullettest::PlayedEffect& effect : played)
        ExpectNear(effect.position, {30, 0, 2000}, 1e-3f, effect.system);
    // An enemy shell: the airplanes and the player take its splash, at the hit point.
    EXPECT_EQ(TakeCalls().size(), 3u);
    airplanes.answer = kImpactNone;
    ASSERT_TRUE(flight.FireNoSpin(Bullet("Shell"), {0, 0, 2000}, {600, 0, 0}, false, false));
    airplanes.answer = kImpactAirplane;
    calls.clear();
    Step(flight, 0.1f);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].target + " " + calls[1].call, "airplanes splash");
    EXPECT_EQ(calls[2].target + " " + calls[2].call, "player splash");
    ExpectNear(calls[2].start, {30, 0, 2000}, 1e-3f, "splash centre");
    EXPECT_FALSE(calls[2].armorPiercing);
    EXPECT_FALSE(calls[2].firedByPlayer);
}

TEST_F(BulletFlightTest, ABombOnTheWaterSplashesWithoutItsExplosion) {
    LoadImpactWorld(kRounds);
    MakeOcean();
    BulletManager& flight = MakeBullets();
    HandOverTargets();
    ASSERT_TRUE(flight.FireNoSpin(Bullet("Bomb"), {3000, 9000, 400}, {0, -50, 0}, false, false));
    EXPECT_NE(First().trailEffect, 0);
    std::vector<bullettest::PlayedEffect> played;
    for (int i = 0; i < 100 && First().active; ++i) {
        Step(flight, 0.05f);
        played = TakePlayed();
    }
    ASSERT_FALSE(First().active);
    ASSERT_EQ(Names(played), std::vector<std::string>{"Water Puff"});
    EXPECT_NEAR(played[0].position.z, 0, 0.01f);
    // The trail stopped with it.
    EXPECT_EQ(flight.GetSlot(0).trailEffect, 0);
    int splashes = 0;
    for (const bullettest::TargetCall& call : calls)
        if (call.call == "splash") {
            ++splashes;
            ExpectNear(call.start, played[0].position, 1e-3f, call.target);
            EXPECT_EQ(call.damage, 400.0f);
            EXPECT_EQ(call.radius, 300.0f);
        }
    EXPECT_EQ(splashes, 2);
}

TEST_F(BulletFlightTest, ARibbonFadesForItsTimeWhereTheShotEnded) {
    LoadImpactWorld(kRounds);
    BulletManager& flight = MakeBullets();
    HandOverTargets();
    ASSERT_TRUE(flight.FireNoSpin(Bullet("Tracer"), {0, 0, 2000}, {1000, 0, 0}, true, false));
    ASSERT_NE(First().ribbon, nullptr);
    EXPECT_EQ(First().ribbon->GetParent(), &flight);
    Step(flight, 0.1f);
    airplanes.answer = kImpactAirplane;
    airplanes.hitPoint = {150, 0, 2000};
    Step(flight, 0.1f);
    // Ended, but active while the ribbon fades: no draw item, the ribbon's head at the end.
    EXPECT_TRUE(First().active);
    EXPECT_TRUE(First().dying);
    EXPECT_EQ(First().drawItem, nullptr);
    EXPECT_FLOAT_EQ(First().life, 0.5f);
    ASSERT_NE(First().ribbon, nullptr);
    ExpectNear(First().ribbon->GetHead(), {200, 0, 2000}, 1e-3f, "ribbon head");
    calls.clear();
    Step(flight, 0.2f);
    Step(flight, 0.2f);
    EXPECT_TRUE(First().dying);
    // A dying shot is not tested any more.
    EXPECT_TRUE(calls.empty());
    // Dying slots are taken: a new shot goes to the next one.
    EXPECT_EQ(flight.FindFreeSlot(), 1);
    Step(flight, 0.09f);
    EXPECT_TRUE(First().dying);
    Step(flight, 0.02f);
    EXPECT_FALSE(First().active);
    EXPECT_EQ(First().ribbon, nullptr);
    EXPECT_EQ(flight.GetFirstChild(), nullptr);
    EXPECT_EQ(flight.FindFreeSlot(), 0);
}

TEST_F(BulletFlightTest, TheNoneImpactPlaysAtEveryStepStart) {
    LoadImpactWorld(kRounds);
    BulletManager& flight = MakeBullets();
    ASSERT_TRUE(flight.FireNoSpin(Bullet("Puffer"), {0, 0, 4000}, {100, 0, 0}, true, false));
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        Step(flight, 0.1f);
        for (const bullettest::PlayedEffect& effect : TakePlayed()) {
            EXPECT_EQ(effect.system, "Air Puff");
            xs.push_back(effect.position.x);
        }
    }
    // Four steps, the last expiring: each played at its start point.
    ASSERT_EQ(xs.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(xs[i], 10.0f * i, 1e-3f);
    EXPECT_FALSE(First().active);
}

TEST_F(BulletFlightTest, ChunkExplosionsThrowEveryPieceWithinItsMagnitude) {
    LoadImpactWorld(kRounds);
    BulletManager& flight = MakeBullets();
    auto* up = FindIn<ChunkExplosionType>("Burst Up", "Chunk Explosion");
    auto* any = FindIn<ChunkExplosionType>("Burst Any", "Chunk Explosion");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(any, nullptr);
    const Vec3 base{10, -20, 5};
    int downward = 0;
    for (int round = 0; round < 20; ++round) {
        flight.Clear();
        flight.ExplodeChunks(up, {100, 200, 300}, base, true, false);
        flight.ExplodeChunks(any, {100, 200, 300}, base, false, true);
        ASSERT_EQ(flight.CountActive(), 10);
        for (int i = 0; i < 10; ++i) {
            const BulletSlot& slot = flight.GetSlot(i);
            const bool explodeUp = i < 5;
            EXPECT_EQ(slot.type, (explodeUp ? up : any)->chunks[i % 5]);
            EXPECT_EQ(slot.firedByPlayer, explodeUp);
            EXPECT_EQ(slot.remote, !explodeUp);
            const Vec3 own = slot.velocity - base;
            const float speed = platform::Length(own);
            EXPECT_GE(speed, (explodeUp ? 100.0f : 200.0f) - 1e-2f);
            EXPECT_LE(speed, (explodeUp ? 300.0f : 200.0f) + 1e-2f);
            // Every component at least a tenth of the largest.
            EXPECT_GE(std::fabs(own.x), speed * 0.1f / std::sqrt(3.0f) - 1e-3f);
            if (explodeUp) {
                EXPECT_GT(own.z, 0.0f);
            } else if (own.z < 0) {
                ++downward;
            }
            EXPECT_FLOAT_EQ(slot.spinRate, 3.14159265f);
            EXPECT_NEAR(platform::Length(slot.spinAxis), 1.0f, 1e-4f);
            ExpectNear(slot.Position(), {100, 200, 300}, 1e-3f, "thrown from the centre");
        }
    }
    // Without explodeUp about half the pieces go down.
    EXPECT_GT(downward, 20);
    EXPECT_LT(downward, 80);

    // With three slots left only three pieces fly.
    flight.Clear();
    for (int i = 0; i < BulletManager::kSlotCount - 3; ++i)
        ASSERT_TRUE(flight.FireNoSpin(Bullet("Round"), {0, 0, 100}, {1, 0, 0}, true, false));
    flight.ExplodeChunks(up, {0, 0, 0}, {}, false, false);
    EXPECT_EQ(flight.CountActive(), BulletManager::kSlotCount);
    EXPECT_EQ(flight.GetSlot(BulletManager::kSlotCount - 1).type, up->chunks[2]);
}

TEST_F(BulletFlightTest, TheShotAfterAFullTableIsDropped) {
    LoadImpactWorld(kRounds);
    BulletManager& flight = MakeBullets();
    for (int i = 0; i < BulletManager::kSlotCount; ++i)
        ASSERT_TRUE(flight.FireNoSpin(Bullet("Round"), {0, 0, 100}, {1, 0, 0}, true, false)) << i;
    EXPECT_EQ(flight.FindFreeSlot(), -1);
    EXPECT_FALSE(flight.FireNoSpin(Bullet("Round"), {0, 0, 100}, {1, 0, 0}, true, false));
    EXPECT_EQ(flight.CountActive(), BulletManager::kSlotCount);
    // Clear gives every draw item back.
    const int items = engine->GetDrawList().Count();
    flight.Clear();
    EXPECT_EQ(flight.CountActive(), 0);
    EXPECT_EQ(engine->GetDrawList().Count(), items - BulletManager::kSlotCount);
}

TEST_F(BulletFlightTest, SpinningShotsTurnToTheirFlightWithUnitRowsAndNeverCollapse) {
    LoadImpactWorld(kRounds);
    BulletManager& flight = MakeBullets();
    struct Case {
        const char* type;
        Vec3 velocity;
        float rowLength;
    } cases[] = {
        {"Round", {300, 400, 0}, 1},    // a sprite keeps unit rows
        {"Tracer", {0, 0, -500}, 1},    // a strip falling straight down
        {"Bomb", {0, 0, 0}, 2},         // the wheel node's own scale, no velocity at all
        {"Bomb", {0.00001f, 0, 90}, 2}, // nearly vertical
    };
    for (const Case& c : cases) {
        flight.Clear();
        ASSERT_TRUE(flight.Fire(Bullet(c.type), {1, 2, 3}, c.velocity, true, false, 2, {0, 0, 5}));
        const platform::Matrix& m = First().matrix;
        for (int r = 0; r < 3; ++r) {
            const Vec3 row{m.m[r][0], m.m[r][1], m.m[r][2]};
            EXPECT_NEAR(platform::Length(row), c.rowLength, 1e-4f) << c.type << " row " << r;
        }
        EXPECT_NEAR(platform::Determinant(m), c.rowLength * c.rowLength * c.rowLength, 1e-3f) << c.type;
        ExpectNear(First().Position(), {1, 2, 3}, 1e-6f, c.type);
        EXPECT_EQ(First().spinAxis, (Vec3{0, 0, 1}));
    }
    // The forward row follows the flight.
    flight.Clear();
    ASSERT_TRUE(flight.Fire(Bullet("Round"), {0, 0, 0}, {300, 400, 0}, true, false, 1, {0, 0, 1}));
    EXPECT_NEAR(First().matrix.m[1][0], 0.6f, 1e-5f);
    EXPECT_NEAR(First().matrix.m[1][1], 0.8f, 1e-5f);
    // The strip's quad stays open for a shot falling straight down.
    Vec3 corners[4];
    BulletManager::StripCorners({0, 0, 100}, {0, 0, -300}, 30, 2, false, corners);
    EXPECT_GT(platform::Length(corners[1] - corners[0]), 3.9f);
    ExpectNear(corners[0], {-2, 0, 70}, 1e-4f, "front left");
    BulletManager::StripCorners({0, 0, 100}, {0, 300, 0}, 30, 2, true, corners);
    ExpectNear(corners[1], {0, 30, 102}, 1e-4f, "vertical strip");
}
