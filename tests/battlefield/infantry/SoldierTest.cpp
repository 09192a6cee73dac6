// Soldiers on a seeded battlefield with the test camera at the origin looking along +Y: the animation
// clock, an idle soldier, the rifleman's and the mortar man's cycles, walking within range, the walking
// strip by angle and side, the muzzle point, hits and splash on the drawn quad, damage, deaths, the thrown
// body and the kill's credit.
#include "engine/math/MathUtil.h"
#include "engine/render/RenderItem.h"
#include "tests/support/battlefield/InfantryFixtures.h"
#include "tests/support/files/Files.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using infantrytest::MortarMan;
using infantrytest::Rifleman;
using platform::Vec3;

namespace {

class SoldierTest : public InfantryTest {
protected:
    void SetUp() override {
        InfantryTest::SetUp();
        LoadInfantry(Rifleman("Private") + MortarMan("Gunner") +
                     Replaced(Rifleman("Eager", 0), "inactiveTime = 3, 3", "inactiveTime = 0, 0") +
                     Replaced(Replaced(MortarMan("Slow", 1), "walkSpeed = 30", "walkSpeed = 0.001"),
                              "timeTillSetup = 5, 5", "timeTillSetup = 100, 100"));
        ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
        MakeManager();
        MakeInfantry();
        players.aimPoint = {0, 0, 100};
    }
    Soldier* Spawn(const char* type, const Vec3& position) {
        InfantryInfo* info = Type(type);
        info->Load();
        return infantry->SpawnSoldier(info, position, 0);
    }
    // Steps frames of 1/30 s until the soldier's state is the one asked for; false after limit frames.
    bool RunUntilState(Soldier* soldier, int state, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (soldier->GetState() == state)
                return true;
            Step(1.0f / 30.0f);
        }
        return soldier->GetState() == state;
    }
    int StripOf(const char* type, const char* name) { return Type(type)->GetAnimInfo()->FindStrip(name); }
};

} // namespace

TEST_F(SoldierTest, TheClockLoopsWalkingStripsHoldsDyingOnesAndKeepsIdleOnFrameZero) {
    Soldier* soldier = Spawn("Private", {0, 3000, 0});
    // Idle: frame 0 whatever the time, done at once.
    soldier->AdvanceAnimation(1.0f);
    EXPECT_EQ(soldier->GetFrame(), 0);
    EXPECT_TRUE(soldier->IsAnimDone());
    soldier->Deploy();
    ASSERT_EQ(soldier->GetState(), kSoldierWalkingLeft);
    ASSERT_EQ(soldier->GetStripIndex(), StripOf("Private", "WalkL"));
    struct Step {
        float dt;
        int frame;
        bool done;
    };
    // Four frames a loop at 15 a second: the loop wraps at 0.2667 s.
    for (const Step& step : std::vector<Step>{{0.1f, 1, false},
                                              {0.1f, 3, false},
                                              {0.1f, 0, true},
                                              {0.01f, 0, false},
                                              {0.2f, 3, false},
                                              {0.05f, 0, true}}) {
        soldier->AdvanceAnimation(step.dt);
        EXPECT_EQ(soldier->GetFrame(), step.frame);
        EXPECT_EQ(soldier->IsAnimDone(), step.done);
    }
    // Shot while walking left: the six frames of DieLeft, held on the last; done only in the update that
    // reaches it.
    ASSERT_TRUE(soldier->TakeDamage({0, 3000, 25}, 100, false, {}));
    ASSERT_EQ(soldier->GetState(), kSoldierDyingFromShotLeft);
    ASSERT_EQ(soldier->GetStripIndex(), StripOf("Private", "DieLeft"));
    for (const Step& step : std::vector<Step>{
             {0.2f, 3, false}, {0.1f, 4, false}, {0.1f, 5, true}, {0.1f, 5, false}, {5.0f, 5, false}}) {
        soldier->AdvanceAnimation(step.dt);
        EXPECT_EQ(soldier->GetFrame(), step.frame);
        EXPECT_EQ(soldier->IsAnimDone(), step.done);
    }
    EXPECT_NEAR(soldier->GetAnimTime(), 5.0f / 15.0f, 1e-6f);
}

TEST_F(SoldierTest, ASoldierNeverDeployedStandsOnFrameZeroOfItsIdleStripAndNeverFires) {
    Soldier* rifleman = Spawn("Eager", {0, 1200, 0});
    Soldier* mortarMan = Spawn("Gunner", {100, 1700, 0});
    Frames(300);
    for (Soldier* soldier : {rifleman, mortarMan}) {
        EXPECT_EQ(soldier->GetState(), kSoldierIdle);
        EXPECT_EQ(soldier->GetFrame(), 0);
        EXPECT_EQ(soldier->GetSpeed(), 0.0f);
    }
    EXPECT_EQ(rifleman->GetStripIndex(), StripOf("Eager", "Aim"));
    EXPECT_EQ(mortarMan->GetStripIndex(), StripOf("Gunner", "WalkL"));
    EXPECT_EQ(rifleman->GetPosition(), (Vec3{0, 1200, 0}));
    EXPECT_EQ(mortarMan->GetPosition(), (Vec3{100, 1700, 0}));
    EXPECT_EQ(players.aimPointsPicked, 0);
}

TEST_F(SoldierTest, ARiflemanWithoutPauseIsReadyAtOnceAndAimsWhenAWalkingLoopEndsWithinRange) {
    Soldier* soldier = Spawn("Eager", {0, 1300, 0});
    ASSERT_GE(soldier->GetOuterRange(), 1400.0f);
    soldier->Deploy();
    Step(1.0f / 30.0f);
    EXPECT_TRUE(soldier->IsReady());
    EXPECT_TRUE(IsWalkingState(soldier->GetState()));
    // Deployment picked the point a grenade before the first aim goes to.
    EXPECT_EQ(players.aimPointsPicked, 1);
    int frames = 1;
    while (IsWalkingState(soldier->GetState()) && frames < 100) {
        Step(1.0f / 30.0f);
        ++frames;
    }
    // The loop of four frames ends after 0.2667 s: the eighth update of 1/30 s.
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(soldier->GetState(), kSoldierAiming);
    EXPECT_EQ(players.aimPointsPicked, 2);
    EXPECT_EQ(soldier->GetAimPoint(), (Vec3{0, 0, 100}));
    // Aim, fire for activeTime, unaim, walk again with a pause.
    ASSERT_TRUE(RunUntilState(soldier, kSoldierFiring));
    EXPECT_EQ(soldier->GetStripIndex(), StripOf("Eager", "Fire"));
    ASSERT_TRUE(RunUntilState(soldier, kSoldierUnaiming));
    EXPECT_EQ(soldier->GetStripIndex(), StripOf("Eager", "Unaim"));
    for (int i = 0; i < 100 && !IsWalkingState(soldier->GetState()); ++i)
        Step(1.0f / 30.0f);
    EXPECT_TRUE(IsWalkingState(soldier->GetState()));
    EXPECT_FALSE(soldier->IsReady());
}

TEST_F(SoldierTest, AShotKillsByTheStateTheSoldierWasIn) {
    struct Case {
        const char* type;
        // Frames of 1/30 s after deployment (0: hit right after it), or the state to reach first.
        int reach;
        int expected;
        const char* strip;
        // The landing frame of the entry.
        int thudFrame;
    };
    const std::vector<Case> cases = {
        {"Private", -1, kSoldierDyingFromShotLeft, "DieLeft", 6},
        {"Eager", kSoldierAiming, kSoldierDyingFromShot, "DieBack", 12},
        {"Gunner", -1, kSoldierDyingWhileStandingFromShot, "DieLeft", 3},
        {"Gunner", kSoldierSettingUpMortar, kSoldierDyingWhileSetupFromShot, "DieBack", 3},
    };
    float x = -2000;
    for (const Case& c : cases) {
        Soldier* soldier = Spawn(c.type, {x += 400, 1300, 0});
        soldier->Deploy();
        if (c.reach >= 0) {
            soldier->SetSetupTimer(0);
            ASSERT_TRUE(RunUntilState(soldier, c.reach)) << c.type;
        }
        EXPECT_TRUE(soldier->TakeDamage(soldier->GetPosition(), 1000, false, {}));
        EXPECT_EQ(soldier->GetState(), c.expected) << c.type;
        EXPECT_EQ(soldier->GetStripIndex(), StripOf(c.type, c.strip)) << c.type;
        EXPECT_EQ(soldier->GetFrame(), 0);
        EXPECT_FALSE(soldier->IsThrown());
        // An entry in the 'number, name' form lands at its frame, a name alone at frame 3.
        EXPECT_NEAR(soldier->GetFallTime(), c.thudFrame / 15.0f, 1e-6f) << c.type;
    }
}

TEST_F(SoldierTest, AMortarManBlownUpWhileSetUpIsThrownAwayAndLandsWithTheHardThud) {
    Soldier* soldier = Spawn("Gunner", {0, 1700, 0});
    soldier->Deploy();
    soldier->SetSetupTimer(0);
    ASSERT_TRUE(RunUntilState(soldier, kSoldierSettingUpMortar));
    const Vec3 before = soldier->GetPosition();
    const int screams = ChannelsOf("Sounds\\Shot.wav");
    // A blast just in front of the sprite's centre (the quad faces the camera at the origin).
    infantry->SplashDamage({before.x, before.y - 10, before.z + 25}, 30, 1000, false, true);
    EXPECT_FALSE(soldier->IsAlive());
    EXPECT_EQ(soldier->GetState(), kSoldierDyingWhileSetupFromExplosion);
    EXPECT_EQ(soldier->GetStripIndex(), StripOf("Gunner", "Blown"));
    EXPECT_TRUE(soldier->IsThrown());
    EXPECT_NEAR(soldier->GetFallTime(), 6.0f / 15.0f, 1e-6f);
    EXPECT_NEAR(soldier->GetPosition().z, before.z + 20, 1e-4f);
    // 160 units a second away from the blast, rising by the fall time.
    EXPECT_NEAR(soldier->GetHeading().x, 0, 1e-3f);
    EXPECT_NEAR(soldier->GetHeading().y, 160, 1e-3f);
    EXPECT_NEAR(soldier->GetHeading().z, 0.4f * 150, 1e-3f);
    EXPECT_EQ(ChannelsOf("Sounds\\Shot.wav"), screams + 1);
    const int thuds = ChannelsOf("Sounds\\Far.wav");
    const int softThuds = ChannelsOf("Sounds\\Other.wav");
    float flight = 0;
    while (soldier->IsThrown() && flight < 5) {
        Step(1.0f / 60.0f);
        flight += 1.0f / 60.0f;
    }
    EXPECT_FALSE(soldier->IsThrown());
    EXPECT_EQ(soldier->GetPosition().z, 0.0f);
    EXPECT_GT(soldier->GetPosition().y, before.y + 50);
    // 20 units up at 60 units a second under 300 of gravity: down after 0.617 s.
    EXPECT_NEAR(flight, 0.617f, 0.02f);
    EXPECT_EQ(ChannelsOf("Sounds\\Far.wav"), thuds + 1);
    // The landing was the body's only thud: lying on (past the strip's landing frame, 0.4 s), it never
    // plays the soft one.
    int softThudsLater = 0;
    for (int frame = 0; frame < 60; ++frame) {
        Step(1.0f / 30.0f);
        softThudsLater = std::max(softThudsLater, ChannelsOf("Sounds\\Other.wav") - softThuds);
    }
    EXPECT_EQ(softThudsLater, 0);
}

TEST_F(SoldierTest, ASoldierAtOuterRangeIsInRangeAndAtInnerRangeWalksExactlySideways) {
    Soldier* at = Spawn("Slow", {0, 1400, 0});
    Soldier* beyond = Spawn("Slow", {300, 1400.5f, 0});
    for (Soldier* soldier : {at, beyond}) {
        soldier->Deploy();
        soldier->SetRanges(1000,
                           std::sqrt(soldier->GetPosition().x * soldier->GetPosition().x + 1400 * 1400.0f));
    }
    beyond->SetRanges(1000, 1400);
    Step(1.0f / 30.0f);
    EXPECT_NE(at->GetSide(), 0.0f);
    EXPECT_EQ(beyond->GetSide(), 0.0f);

    Soldier* inner = Spawn("Slow", {0, 1000, 0});
    inner->Deploy();
    inner->SetRanges(1000, 1400);
    inner->SetSide(1);
    // Once the wander's queued values have passed, the angle stays at pi / 2.
    for (int i = 0; i < 200; ++i)
        Step(1.0f / 30.0f);
    const Vec3 toCentre = Vec3{-inner->GetPosition().x, -inner->GetPosition().y, 0} / 1000.0f;
    const Vec3& heading = inner->GetHeading();
    EXPECT_NEAR(heading.x * toCentre.x + heading.y * toCentre.y, 0, 1e-4f);
    EXPECT_EQ(inner->GetState(), kSoldierWalkingFastRight);
}

TEST_F(SoldierTest, TheWalkingStripFollowsTheAngleToTheCentreAndTheSide) {
    Soldier* soldier = Spawn("Private", {0, 3000, 0});
    soldier->Deploy();
    struct Case {
        float degrees;
        int state;
        const char* strip;
    };
    const Vec3 toCentre{0, -1, 0};
    for (const Case& c : std::vector<Case>{{0, kSoldierWalkingRight, "WalkR"},
                                           {30, kSoldierWalkingRight, "WalkR"},
                                           {-30, kSoldierWalkingLeft, "WalkL"},
                                           {-44, kSoldierWalkingLeft, "WalkL"},
                                           {-46, kSoldierWalkingFastLeft, "WalkFastL"},
                                           {60, kSoldierWalkingFastRight, "WalkFastR"},
                                           {-90, kSoldierWalkingFastLeft, "WalkFastL"}}) {
        Vec3 heading = toCentre;
        RotateVectorZ(heading, c.degrees * kDegreesToRadians);
        soldier->SetWalkDirections(heading, toCentre);
        soldier->SelectWalkStrip();
        EXPECT_EQ(soldier->GetState(), c.state) << c.degrees;
        EXPECT_EQ(soldier->GetStripIndex(), StripOf("Private", c.strip)) << c.degrees;
    }
}

TEST_F(SoldierTest, TheMuzzleStandsOnTheSpriteAsTheCameraSeesIt) {
    Soldier* soldier = Spawn("Private", {0, 1000, 0});
    Vec3 muzzle = soldier->MuzzlePoint(0.25f, 0.1f);
    EXPECT_NEAR(muzzle.x, 12.5f, 1e-4f);
    EXPECT_NEAR(muzzle.y, 1000, 1e-4f);
    EXPECT_NEAR(muzzle.z, 30, 1e-4f);
    // Seen from the east, the viewer's right is +Y.
    Camera east;
    east.SetEye({1000, 1000, 0});
    east.SetAt({0, 1000, 0});
    east.SetUp({0, 0, 1});
    engine->SetCamera(&east);
    muzzle = soldier->MuzzlePoint(0.25f, 0.1f);
    EXPECT_NEAR(muzzle.x, 0, 1e-4f);
    EXPECT_NEAR(muzzle.y, 1012.5f, 1e-4f);
    EXPECT_NEAR(muzzle.z, 30, 1e-4f);
    engine->SetCamera(&camera);
}

TEST_F(SoldierTest, TheDrawItemShowsTheCurrentFrameWithItsOwnScaleAndPivot) {
    Soldier* soldier = Spawn("Private", {0, 1000, 0});
    soldier->Deploy();
    Frames(3);
    const RenderItem* item = soldier->GetDrawItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mode, kRenderSprite);
    EXPECT_EQ(item->cullType, kCullSphere);
    EXPECT_EQ(item->size, 50.0f);
    EXPECT_EQ(item->colour, 0xFFFFFFFFu);
    EXPECT_EQ(item->hasScale, 1);
    EXPECT_EQ(item->additive, 0);
    EXPECT_NEAR(item->radius, 50 * 1.4142f, 1e-3f);
    EXPECT_NEAR(item->position.z, soldier->GetPosition().z + 25, 1e-4f);
    // Frame 1 of a walking strip: texture 1 of two, u from 1/8 to 2/8.
    ASSERT_EQ(soldier->GetFrame(), 1);
    EXPECT_EQ(item->texture, Type("Private")->GetAnimInfo()->GetTexture(1));
    EXPECT_NE(item->texture, nullptr);
    EXPECT_EQ(item->u0, 0.125f);
    EXPECT_EQ(item->u1, 0.25f);
    EXPECT_EQ(item->v0, 0.0f);
    EXPECT_EQ(item->v1, 0.5f);
    EXPECT_EQ(item->scaleX, 1.0f);
    EXPECT_EQ(item->pivotX, 0.0f);
}

TEST_F(SoldierTest, HitsTakeTheDrawnQuadAndARemoteCopyAppliesNothing) {
    Soldier* soldier = Spawn("Private", {0, 1000, 0});
    Vec3 hit;
    EXPECT_EQ(infantry->HitTestShot({100, 900, 25}, {100, 1100, 25}, 4, false, &hit), kImpactNone);
    EXPECT_EQ(infantry->HitTestShot({10, 900, 25}, {10, 1100, 25}, 4, true, &hit), kImpactFlesh);
    EXPECT_EQ(soldier->GetHealth(), 10.0f);
    EXPECT_EQ(infantry->HitTestShot({10, 900, 25}, {10, 1100, 25}, 4, false, &hit), kImpactFlesh);
    EXPECT_NEAR(hit.y, 1000, 1e-3f);
    EXPECT_EQ(soldier->GetHealth(), 6.0f);
    // The body still stops bullets.
    EXPECT_EQ(infantry->HitTestShot({10, 900, 25}, {10, 1100, 25}, 40, false, &hit), kImpactFlesh);
    EXPECT_FALSE(soldier->IsAlive());
    EXPECT_EQ(infantry->HitTestShot({10, 900, 10}, {10, 1100, 10}, 40, false, &hit), kImpactFlesh);
}

TEST_F(SoldierTest, NoDamageChangesNothingTheDeadTakeNoneAndEachDeathIsCreditedOnce) {
    Soldier* soldier = Spawn("Private", {0, 1000, 0});
    soldier->Deploy();
    EXPECT_FALSE(soldier->TakeDamage({}, 0, false, {}));
    EXPECT_EQ(soldier->GetHealth(), 10.0f);
    EXPECT_EQ(soldier->GetState(), kSoldierWalkingLeft);
    EXPECT_TRUE(soldier->TakeDamage({}, 10, false, {}));
    const int screams = ChannelsOf("Sounds\\Shot.wav");
    EXPECT_FALSE(soldier->TakeDamage({}, 10, true, {0, 1, 0}));
    EXPECT_FALSE(soldier->IsThrown());
    EXPECT_EQ(ChannelsOf("Sounds\\Shot.wav"), screams);
    soldier->Kill();
    // Single play: the local player (0) is credited, the mission told once.
    ASSERT_EQ(players.credits.size(), 1u);
    EXPECT_EQ(players.credits[0].group, players.FindScoringGroup("Riflemen"));
    EXPECT_EQ(players.credits[0].killerId, 0u);
    ASSERT_EQ(missionLink.killed.size(), 1u);
    EXPECT_EQ(missionLink.killed[0].definition, Type("Private"));
    EXPECT_TRUE(missionLink.killed[0].killedByPlayer);
    EXPECT_FALSE(missionLink.killed[0].isResupplyUnit);
    EXPECT_EQ(missionLink.killed[0].count, 1);
    // The soft thud when the shot body reaches the ground.
    const int thuds = ChannelsOf("Sounds\\Other.wav");
    // DieLeft lands at frame 6: 0.4 s.
    Frames(11);
    EXPECT_EQ(ChannelsOf("Sounds\\Other.wav"), thuds);
    Frames(2);
    EXPECT_EQ(ChannelsOf("Sounds\\Other.wav"), thuds + 1);
}

TEST_F(SoldierTest, AMortarManSetsUpFiresIdlesAndFiresAgain) {
    Soldier* soldier = Spawn("Gunner", {0, 1700, 0});
    soldier->Deploy();
    soldier->SetSetupTimer(0);
    ASSERT_TRUE(RunUntilState(soldier, kSoldierSettingUpMortar));
    EXPECT_EQ(players.aimPointsPicked, 2);
    const Vec3 setUpAt = soldier->GetPosition();
    ASSERT_TRUE(RunUntilState(soldier, kSoldierReloadingAndFiring));
    ASSERT_TRUE(RunUntilState(soldier, kSoldierIdlingWhileSetup));
    ASSERT_TRUE(RunUntilState(soldier, kSoldierReloadingAndFiring, 60));
    // Set up, he never walks again.
    EXPECT_EQ(soldier->GetPosition(), setUpAt);
}

namespace {

// The active projectiles of a type.
std::vector<const BulletSlot*> Shots(const BulletManager& bullets, const BulletType* type) {
    std::vector<const BulletSlot*> shots;
    for (int i = 0; i < BulletManager::kSlotCount; ++i)
        if (bullets.GetSlot(i).active && bullets.GetSlot(i).type == type)
            shots.push_back(&bullets.GetSlot(i));
    return shots;
}

} // namespace

TEST_F(SoldierTest, ARiflemanFiresOncePerLoopOfTheFiringStripFromTheMuzzleWithAFlash) {
    Soldier* soldier = Spawn("Eager", {0, 1300, 0});
    soldier->Deploy();
    ASSERT_TRUE(RunUntilState(soldier, kSoldierFiring));
    BulletType* round = Type("Eager")->shotBulletType;
    ASSERT_NE(round, nullptr);
    EXPECT_TRUE(Shots(*bullets, round).empty());
    const int flashes = ChannelsOf("Sounds\\Shot.wav");
    // The firing strip's frame 2 comes at 2/15 s.
    while (soldier->GetFrame() != 2)
        Step(1.0f / 60.0f);
    auto shots = Shots(*bullets, round);
    ASSERT_EQ(shots.size(), 1u);
    const Vec3 muzzle = soldier->MuzzlePoint(0.25f, 0.1f);
    // The shot has flown one step of its own since it left the muzzle; it heads for the aim point.
    EXPECT_NEAR(shots[0]->previousPosition.x, muzzle.x, 1.0f);
    EXPECT_LT(shots[0]->velocity.y, 0.0f);
    EXPECT_FALSE(shots[0]->firedByPlayer);
    EXPECT_FALSE(shots[0]->remote);
    EXPECT_EQ(ChannelsOf("Sounds\\Shot.wav"), flashes + 1);
    // Frame 2 shown for more updates fires nothing more; the next loop fires again.
    Step(1.0f / 60.0f);
    EXPECT_EQ(Shots(*bullets, round).size(), 1u);
    for (int i = 0; i < 16; ++i)
        Step(1.0f / 60.0f);
    EXPECT_EQ(Shots(*bullets, round).size(), 2u);
}

TEST_F(SoldierTest, AGrenadeBeforeTheFirstAimFliesToThePointPickedAtDeployment) {
    Soldier* soldier = Spawn("Private", {0, 1300, 0});
    players.aimPoint = {50, 20, 60};
    soldier->Deploy();
    players.aimPoint = {-500, -500, 0};
    soldier->SetGrenadeTimer(0);
    ASSERT_TRUE(RunUntilState(soldier, kSoldierThrowingGrenade, 40));
    EXPECT_FALSE(soldier->IsReady());
    BulletType* grenade = Type("Private")->grenadeBulletType;
    while (soldier->GetFrame() != 3 && soldier->GetState() == kSoldierThrowingGrenade)
        Step(1.0f / 60.0f);
    auto shots = Shots(*bullets, grenade);
    ASSERT_EQ(shots.size(), 1u);
    // 1.5 s to the point: the horizontal speed covers the distance in that time.
    const Vec3 from = shots[0]->previousPosition;
    EXPECT_NEAR(shots[0]->velocity.x, (50 - from.x) / 1.5f, 1.0f);
    EXPECT_NEAR(shots[0]->velocity.y, (20 - from.y) / 1.5f, 1.0f);
    EXPECT_GE(shots[0]->spinRate, 3.1415f);
    EXPECT_LE(shots[0]->spinRate, 6.2832f);
    EXPECT_EQ(shots[0]->spinAxis, (Vec3{-1, 0, 0}));
    // Back to walking once the throw is over, with a new grenade timer.
    for (int i = 0; i < 60 && soldier->GetState() == kSoldierThrowingGrenade; ++i)
        Step(1.0f / 60.0f);
    EXPECT_TRUE(IsWalkingState(soldier->GetState()));
    EXPECT_EQ(soldier->GetGrenadeTimer(), 20.0f);
    EXPECT_EQ(Shots(*bullets, grenade).size(), 1u);
}

TEST_F(SoldierTest, AMortarManWithoutAirTimeShellsThePlayersFor4Seconds) {
    Soldier* soldier = Spawn("Gunner", {0, 1700, 0});
    soldier->Deploy();
    soldier->SetSetupTimer(0);
    ASSERT_TRUE(RunUntilState(soldier, kSoldierReloadingAndFiring));
    BulletType* shell = Type("Gunner")->mortarBulletType;
    while (soldier->GetFrame() != 2)
        Step(1.0f / 60.0f);
    auto shots = Shots(*bullets, shell);
    ASSERT_EQ(shots.size(), 1u);
    const Vec3 from = shots[0]->previousPosition;
    EXPECT_NEAR(shots[0]->velocity.y, (0 - from.y) / 4.0f, 1.0f);
    EXPECT_EQ(shots[0]->spinRate, 0.0f);
}
