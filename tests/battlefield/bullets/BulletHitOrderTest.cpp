// The order of the hit tests of one flight step over recording targets and the fixture level: the heights
// that bring in the ground targets and the level, the side of the shot, which target hits, the impact kind
// and its effect (the projectile's own table, else "Default Impacts"), and whether the step ends the shot;
// the order of the splash damage by side, and none for a remote copy.
#include "tests/support/battlefield/BulletsTestFixture.h"

#include <string>
#include <vector>

using platform::Vec3;

namespace {

class BulletHitOrderTest : public BulletsTest {
protected:
    void SetUp() override {
        BulletsTest::SetUp();
        LoadImpactWorld(kShots);
        ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
        MakeOcean();
        MakeBullets();
        HandOverTargets();
    }
    static constexpr const char* kShots =
        "[Bullet]\nname = Round\ngravity = 0\nlife = 100\ndamage = 5\n"
        "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 2\n"
        "[Bullet]\nname = Own Round\ngravity = 0\nlife = 100\ndamage = 5\nimpactWater = Own\nimpactTank = "
        "Own\n"
        "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 2\n"
        "[Bullet]\nname = Shell\ngravity = 0\nlife = 100\ndamage = 60\nsplashRadius = 80\n"
        "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 2\n";
};

} // namespace

TEST_F(BulletHitOrderTest, TargetsAreTestedByHeightAndSideUntilOneHits) {
    struct Case {
        const char* what;
        const char* type;
        Vec3 start, end;
        bool firedByPlayer;
        bullettest::RecordingTarget* hitter;
        ImpactKind answer;
        std::vector<std::string> calls;
        std::vector<std::string> played;
        bool ends;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        {"above 3000: only the airplanes",
         "Round",
         {9000, 9000, 3500},
         {9100, 9000, 3200},
         true,
         nullptr,
         kImpactNone,
         {"airplanes hit"},
         none,
         false},
        {"between 1000 and 3000: the level too",
         "Round",
         {9000, 9000, 2000},
         {9100, 9000, 1500},
         true,
         nullptr,
         kImpactNone,
         {"airplanes hit"},
         none,
         false},
        {"crossing 1000: the ground targets",
         "Round",
         {9000, 9000, 1050},
         {9100, 9000, 950},
         true,
         nullptr,
         kImpactNone,
         {"airplanes hit", "infantry hit", "tanks hit", "boats hit"},
         none,
         false},
        {"below, an enemy shot: the player",
         "Round",
         {9000, 9000, 500},
         {9100, 9000, 500},
         false,
         nullptr,
         kImpactNone,
         {"airplanes hit", "player hit"},
         none,
         false},
        {"an airplane hit stops the tests",
         "Round",
         {9000, 9000, 500},
         {9100, 9000, 500},
         true,
         &airplanes,
         kImpactAirplane,
         {"airplanes hit"},
         {"Plane Puff"},
         true},
        {"a soldier",
         "Round",
         {9000, 9000, 500},
         {9100, 9000, 500},
         true,
         &infantry,
         kImpactFlesh,
         {"airplanes hit", "infantry hit"},
         {"Flesh Puff"},
         true},
        {"a tank",
         "Round",
         {9000, 9000, 500},
         {9100, 9000, 500},
         true,
         &tanks,
         kImpactTank,
         {"airplanes hit", "infantry hit", "tanks hit"},
         {"Tank Puff"},
         true},
        {"a ship",
         "Round",
         {9000, 9000, 500},
         {9100, 9000, 500},
         true,
         &boats,
         kImpactShip,
         {"airplanes hit", "infantry hit", "tanks hit", "boats hit"},
         {"Ship Puff"},
         true},
        {"the player",
         "Round",
         {9000, 9000, 500},
         {9100, 9000, 500},
         false,
         &player,
         kImpactPlayer,
         {"airplanes hit", "player hit"},
         {"Player Puff"},
         true},
        {"an enemy shot passes the boats",
         "Round",
         {9000, 9000, 500},
         {9100, 9000, 500},
         false,
         &boats,
         kImpactBoat,
         {"airplanes hit", "player hit"},
         none,
         false},
        {"the sea",
         "Round",
         {9000, 9000, 10},
         {9100, 9000, -10},
         true,
         nullptr,
         kImpactNone,
         {"airplanes hit", "infantry hit", "tanks hit", "boats hit"},
         {"Water Puff"},
         true},
        {"the sea, own table",
         "Own Round",
         {9000, 9000, 10},
         {9100, 9000, -10},
         false,
         nullptr,
         kImpactNone,
         {"airplanes hit", "player hit"},
         {"Own Puff"},
         true},
        {"a tank, own table",
         "Own Round",
         {9000, 9000, 500},
         {9100, 9000, 500},
         true,
         &tanks,
         kImpactTank,
         {"airplanes hit", "infantry hit", "tanks hit"},
         {"Own Puff"},
         true},
        {"a rock",
         "Round",
         {-500, 300, 75},
         {-500, 700, 75},
         true,
         nullptr,
         kImpactNone,
         {"airplanes hit", "infantry hit", "tanks hit", "boats hit"},
         {"Rock Puff"},
         true},
        {"the island",
         "Round",
         {500, 0, 300},
         {500, 0, 100},
         true,
         nullptr,
         kImpactNone,
         {"airplanes hit", "infantry hit", "tanks hit", "boats hit"},
         {"Sand Puff"},
         true},
        {"a wall of no surface kind",
         "Round",
         {900, -500, 380},
         {700, -500, 380},
         true,
         nullptr,
         kImpactNone,
         {"airplanes hit", "infantry hit", "tanks hit", "boats hit"},
         none,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bullets->Clear();
        for (bullettest::RecordingTarget* target : {&airplanes, &player, &infantry, &tanks, &boats}) {
            target->answer = kImpactNone;
            target->hitPoint = {};
        }
        if (c.hitter) {
            c.hitter->answer = c.answer;
            c.hitter->hitPoint = (c.start + c.end) * 0.5f;
        }
        // One step of 1 s from start to end.
        ASSERT_TRUE(bullets->FireNoSpin(Bullet(c.type), c.start, c.end - c.start, c.firedByPlayer, false));
        calls.clear();
        TakePlayed();
        bullets->Update(1.0f);
        const std::vector<bullettest::PlayedEffect> played = TakePlayed();
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(Names(played), c.played);
        EXPECT_EQ(!bullets->GetSlot(0).active, c.ends);
        if (c.hitter && !played.empty()) {
            // The effect plays where the target says it was hit.
            EXPECT_NEAR(played[0].position.x, (c.start.x + c.end.x) * 0.5f, 1e-3f);
        }
    }
}

TEST_F(BulletHitOrderTest, EveryTargetSeesTheStepAndTheSlot) {
    ASSERT_TRUE(bullets->FireNoSpin(Bullet("Round"), {9000, 9000, 500}, {100, 0, 0}, true, true));
    bullets->Update(0.5f);
    ASSERT_EQ(calls.size(), 4u);
    for (const bullettest::TargetCall& call : calls) {
        EXPECT_EQ(call.start, (Vec3{9000, 9000, 500}));
        EXPECT_EQ(call.end, (Vec3{9050, 9000, 500}));
        EXPECT_TRUE(call.remote);
        EXPECT_TRUE(call.firedByPlayer);
    }
}

TEST_F(BulletHitOrderTest, SplashGoesToTheTargetsOfTheOtherSideAndNeverFromARemoteCopy) {
    struct Case {
        bool firedByPlayer;
        bool remote;
        std::vector<std::string> splashes;
    } cases[] = {
        {true, false, {"airplanes splash", "boats splash", "infantry splash", "tanks splash"}},
        {false, false, {"airplanes splash", "player splash"}},
        {true, true, {}},
        {false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firedByPlayer) + " " + std::to_string(c.remote));
        bullets->Clear();
        ASSERT_TRUE(
            bullets->FireNoSpin(Bullet("Shell"), {9000, 9000, 10}, {100, 0, -20}, c.firedByPlayer, c.remote));
        calls.clear();
        bullets->Update(1.0f);
        EXPECT_FALSE(bullets->GetSlot(0).active);
        // A remote copy still ends on the sea and shows its impact.
        EXPECT_EQ(Names(TakePlayed()), std::vector<std::string>{"Water Puff"});
        std::vector<std::string> splashes;
        for (const bullettest::TargetCall& call : calls)
            if (call.call == "splash") {
                splashes.push_back(call.target + " splash");
                EXPECT_NEAR(call.start.z, 0, 1e-3f);
                EXPECT_EQ(call.radius, 80.0f);
                EXPECT_EQ(call.damage, 60.0f);
                EXPECT_EQ(call.firedByPlayer, c.firedByPlayer);
            }
        EXPECT_EQ(splashes, c.splashes);
    }
    // A manager without targets skips them all.
    bullets->SetTargets({});
    calls.clear();
    bullets->SplashDamage({0, 0, 0}, 10, 10, true, true);
    ASSERT_TRUE(bullets->FireNoSpin(Bullet("Shell"), {9000, 9000, 10}, {100, 0, -20}, true, false));
    bullets->Update(1.0f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(bullets->GetSlot(0).active);
}
