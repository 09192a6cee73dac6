// The player manager on the test backend with scripted input: seats for one to four players, the enemy's
// aim point, gun selection, aim and view, firing, the grenade and the special attacks.
#include "engine/core/SettingsTable.h"
#include "engine/math/MathUtil.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/RenderItem.h"
#include "platform/headless/TestClock.h"
#include "platform/math/VectorMath.h"
#include "tests/support/game/PlayerFixtures.h"

#include <cmath>
#include <set>

namespace {

using platform::Vec3;
using playertest::ArtilleryRecord;
using playertest::GrenadeRecord;
using playertest::MachineGunRecord;

constexpr int kKeyG = 0x22;
constexpr int kKeyTab = 0x0F;
constexpr int kKeyLeftBracket = 0x1A;
constexpr int kKeyRightBracket = 0x1B;

std::string Guns() {
    std::string allBarrels = MachineGunRecord("Volley MG");
    allBarrels.replace(allBarrels.find("alternateBarrels = true"), 23, "alternateBarrels = false");
    std::string curved =
        MachineGunRecord("Curved MG", "mouseMovementXFactorMax = 1\r\nmouseMovementXUnitsMax = 40\r\n"
                                      "mouseMovementXPower = 1\r\n");
    curved.replace(curved.find("ammoType = 30cal"), 16, "ammoType = 45cal");
    return MachineGunRecord("Test MG", "shellNodeName = shell\r\nshellExpenderNodeName = ejector\r\n") +
           allBarrels + curved + ArtilleryRecord("Test Howitzer") + GrenadeRecord();
}

class PlayerManagerTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Start(Guns());
    }
    PlayerSeat& Seat0() { return players->GetSeat(0); }
    float Scaled(int counts) { return game->ScaleMouseAxis(counts); }
};

Vec3 RingPoint(float angle, float radius, float height) {
    return {-radius * std::sin(angle), radius * std::cos(angle), height};
}

TEST_F(PlayerManagerTest, SeatsStandOnTheRingByThePlayerCount) {
    const float pi = 3.14159265f;
    const float r = players->GetMpRadius(), h = players->GetSeatHeight();
    ASSERT_GT(r, 0.0f);
    struct Case {
        int players;
        std::vector<float> angles;
    };
    const Case cases[] = {
        {2, {pi / 2, -pi / 2}},
        {3, {0, 2 * pi / 3, -2 * pi / 3}},
        {4, {pi / 4, -pi / 4, 3 * pi / 4, -3 * pi / 4}},
    };
    for (const Case& c : cases) {
        players->SetPlayerCount(c.players);
        players->LayoutSeats(c.players);
        ASSERT_EQ(players->GetSeatCount(), c.players);
        for (int i = 0; i < c.players; ++i) {
            Vec3 expected = RingPoint(c.angles[i], r, h);
            const PlayerSeat& seat = players->GetSeat(i);
            EXPECT_NEAR(seat.position.x, expected.x, 0.01f) << c.players << " players, seat " << i;
            EXPECT_NEAR(seat.position.y, expected.y, 0.01f);
            EXPECT_NEAR(seat.position.z, expected.z, 0.01f);
            EXPECT_EQ(seat.radius, players->GetSeatRadius());
            EXPECT_EQ(seat.player, -1);
        }
    }
    // One seat stands above the centre; several seats with one player stay where the reset left them.
    players->StartSinglePlayer();
    EXPECT_EQ(players->GetSeat(0).position, (Vec3{0, 0, h}));
    EXPECT_EQ(players->GetLocalPlayerIndex(), 0);
    EXPECT_EQ(players->GetSeat(0).player, 0);
    EXPECT_EQ(players->GetPlayer(0).seat, 0);
    players->LayoutSeats(3);
    EXPECT_EQ(players->GetSeat(2).position, (Vec3{0, 0, 0}));
}

TEST_F(PlayerManagerTest, TheEnemyAimsAtALiveSeatedPlayer) {
    EXPECT_EQ(players->PickEnemyAimPoint(), (Vec3{0, 0, 72})) << "no seat: above the centre (no ocean here)";
    players->StartSinglePlayer();
    EXPECT_EQ(players->PickEnemyAimPoint(), players->GetSeat(0).position);

    players->ClearPlayers();
    players->SetPlayerCount(3);
    players->LayoutSeats(3);
    for (int i = 0; i < 3; ++i) {
        players->GetPlayer(i).seat = i;
        players->GetSeat(i).player = i;
    }
    players->GetPlayer(1).health = 50;
    for (int draw = 0; draw < 50; ++draw)
        EXPECT_EQ(players->PickEnemyAimPoint(), players->GetSeat(1).position);
    // A player without a seat is never aimed at, even when only it is alive.
    players->GetPlayer(1).seat = -1;
    players->GetPlayer(2).health = 0;
    std::set<float> xs;
    for (int draw = 0; draw < 60; ++draw) {
        Vec3 point = players->PickEnemyAimPoint();
        EXPECT_NE(point, players->GetSeat(1).position);
        xs.insert(point.x);
    }
    EXPECT_EQ(xs.size(), 2u) << "with nobody alive, any seated player";
}

TEST_F(PlayerManagerTest, GunsAreSelectedByKeysWheelAndTabWithinTheList) {
    Seat({"Test MG", "Volley MG", "Curved MG", "Test Howitzer", "Grenade"});
    ASSERT_EQ(players->GetGuns().size(), 4u) << "the grenade is not put in the hands";
    EXPECT_EQ(players->GetCurrentGunIndex(), 0u);
    EXPECT_EQ(hud.crosshairs.back(), 1);
    players->OnKey(kKeyLeftBracket, true);
    EXPECT_EQ(players->GetCurrentGunIndex(), 0u) << "at the first gun";
    players->OnKey(0x05, true);
    EXPECT_EQ(players->GetCurrentGunIndex(), 3u);
    EXPECT_EQ(hud.crosshairs.back(), 6);
    EXPECT_TRUE(players->GetGuns()[3].gun->modelInstance->IsActive());
    EXPECT_FALSE(players->GetGuns()[0].gun->modelInstance->IsActive());
    players->OnKey(kKeyRightBracket, true);
    EXPECT_EQ(players->GetCurrentGunIndex(), 3u) << "at the last gun";
    players->OnKey(0x07, true);
    EXPECT_EQ(players->GetCurrentGunIndex(), 3u) << "no sixth gun";
    // Tab skips guns without ammunition and wraps round.
    players->SetLocalAmmo(kAmmo30cal, 0);
    players->OnKey(kKeyTab, true);
    EXPECT_EQ(players->GetCurrentGunIndex(), 2u);
    players->SetLocalAmmo(kAmmo45cal, 0);
    players->SetLocalAmmo(kAmmo105mm, 0);
    players->OnKey(kKeyTab, true);
    EXPECT_EQ(players->GetCurrentGunIndex(), 2u) << "back at the current gun: nothing with ammunition";
    // The wheel steps forward (up) and back (down).
    input.TurnWheel(1);
    Frame();
    EXPECT_EQ(players->GetCurrentGunIndex(), 3u);
    input.TurnWheel(-1);
    Frame();
    input.TurnWheel(-1);
    Frame();
    EXPECT_EQ(players->GetCurrentGunIndex(), 1u);
    // While a dialog has the input, or another camera is current, keys do nothing.
    game->SetUIActive(true);
    players->OnKey(0x02, true);
    EXPECT_EQ(players->GetCurrentGunIndex(), 1u);
    game->SetUIActive(false);
}

TEST_F(PlayerManagerTest, WithoutGunsTheKeysAndTheFrameDoNothingHarmful) {
    Seat({});
    players->OnKey(kKeyTab, true);
    players->OnKey(kKeyRightBracket, true);
    players->OnKey(0x02, true);
    input.MoveMouse(40, 0);
    Frame();
    EXPECT_TRUE(players->GetGuns().empty());
    EXPECT_NEAR(Seat0().yaw, -0.25f * Scaled(40), 1e-4f) << "the plain factor";
    EXPECT_EQ(players->GetFirePeriod(), 0.0f);
    EXPECT_EQ(players->GetReloadFraction(), 1.0f);
}

TEST_F(PlayerManagerTest, TheMouseAimsWithinTheGunsLimitsAndZoomChangesFactorAndLimits) {
    Seat({"Test MG", "Curved MG"});
    input.MoveMouse(20, 0);
    Frame();
    EXPECT_NEAR(Seat0().yaw, -0.25f * Scaled(20), 1e-4f);
    // Moving the mouse down looks down, to the gun's lowest pitch.
    input.MoveMouse(0, 5000);
    Frame();
    EXPECT_EQ(Seat0().pitch, -10.0f);
    input.MoveMouse(0, -20000);
    Frame();
    EXPECT_EQ(Seat0().pitch, 60.0f);
    // Inverted, the same movement looks the other way.
    g_invertMouse = true;
    input.MoveMouse(0, -10);
    Frame();
    g_invertMouse = false;
    EXPECT_NEAR(Seat0().pitch, 60.0f - 0.25f * Scaled(10), 1e-3f);
    // Zoomed: 0.05 for both axes, pitch -30 to 80, the narrow view and the far near plane.
    input.PressButton(1);
    const float yaw = Seat0().yaw;
    input.MoveMouse(10, -100000);
    Frame();
    EXPECT_TRUE(players->IsZoomed());
    EXPECT_NEAR(Seat0().yaw, yaw - 0.05f * Scaled(10), 1e-4f);
    EXPECT_EQ(Seat0().pitch, 80.0f);
    input.MoveMouse(0, 100000);
    Frame();
    EXPECT_EQ(Seat0().pitch, -30.0f);
    EXPECT_NEAR(players->GetFieldOfView(), 8.0f * kDegreesToRadians, 1e-6f);
    EXPECT_EQ(players->GetNear(), 120.0f);
    EXPECT_FALSE(players->GetGuns()[0].gun->modelInstance->IsActive()) << "the gun is not shown zoomed";
    input.ReleaseButton(1);
    Frame();
    EXPECT_EQ(Seat0().pitch, -10.0f) << "back in the gun's limits";
    EXPECT_NEAR(players->GetFieldOfView(), 45.0f * kDegreesToRadians, 1e-6f);
    // The curved gun: fast movements turn faster, up to its factorMax from 40 units on.
    players->SelectGun(1);
    for (int counts : {1, 10, 100}) {
        const float before = Seat0().yaw;
        const float units = Scaled(counts);
        input.MoveMouse(counts, 0);
        Frame();
        const float t = std::min(units / 40.0f, 1.0f);
        EXPECT_NEAR(before - Seat0().yaw, (0.25f + t * 0.75f) * units, 1e-3f) << counts;
    }
}

TEST_F(PlayerManagerTest, TheViewFollowsTheSeatAndStaysLevelWithArtillery) {
    Seat({"Test MG", "Test Howitzer"});
    input.MoveMouse(0, -40);
    Frame();
    const float pitch = Seat0().pitch;
    ASSERT_GT(pitch, 5.0f);
    Vec3 dir = players->GetAt() - players->GetEye();
    EXPECT_NEAR(std::asin(dir.z) / kDegreesToRadians, pitch, 0.05f);
    EXPECT_EQ(players->GetEye(), Seat0().position);
    players->SelectGun(1);
    Frame();
    dir = players->GetAt() - players->GetEye();
    EXPECT_NEAR(dir.z, 0.0f, 1e-5f) << "the view stays level";
    // The elevation is the seat's pitch within the gun's -10..50 as a share of the animation.
    ModelInstance* piece = players->GetCurrentGun()->modelInstance;
    EXPECT_NEAR(piece->GetTime(), (pitch + 10.0f) / 60.0f * 3.0f, 1e-3f);
}

TEST_F(PlayerManagerTest, AlternateBarrelsFireOneBarrelPerShotInTurn) {
    Seat({"Test MG"}, 5);
    input.PressButton(0);
    std::vector<int> muzzles;
    for (int frame = 0; frame < 8; ++frame)
        Frame(0.1f);
    ASSERT_EQ(gunfire.shots.size(), 5u) << "one unit a shot, until the 30cal runs out";
    EXPECT_EQ(players->AmmoCount(kAmmo30cal), 0);
    GunInfo* gun = players->GetCurrentGun();
    // Barrels 1, 2, 3, 1, 2 leave from their muzzles (x -10, +10, 0) along the aim at the gun's speed.
    const float xs[] = {-10, 10, 0, -10, 10};
    for (size_t i = 0; i < gunfire.shots.size(); ++i) {
        EXPECT_NEAR(gunfire.shots[i].position.x, xs[i], 0.01f) << i;
        EXPECT_NEAR(platform::Length(gunfire.shots[i].velocity), gun->velocity, 0.5f);
        EXPECT_EQ(gunfire.shots[i].bullet, gun->bullet);
    }
    // An empty gun is never ready: its cooldown stays at the fire period.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(players->GetGuns()[0].cooldown, gun->firePeriod);
    EXPECT_FLOAT_EQ(players->GetReloadFraction(), 1.0f);
    input.ReleaseButton(0);
}

TEST_F(PlayerManagerTest, WithoutAlternatingEveryBarrelFiresInTheSameFrameWhileAmmunitionLasts) {
    Seat({"Volley MG"}, 2);
    input.PressButton(0);
    Frame(0.05f);
    ASSERT_EQ(gunfire.shots.size(), 2u) << "two rounds for three barrels";
    EXPECT_NEAR(gunfire.shots[0].position.x, -10.0f, 0.01f);
    EXPECT_NEAR(gunfire.shots[1].position.x, 10.0f, 0.01f);
    EXPECT_EQ(players->GetStats().ammoUsed[kAmmo30cal], 2);
    players->SetLocalAmmo(kAmmo30cal, 10);
    Frame(0.2f);
    EXPECT_EQ(gunfire.shots.size(), 5u) << "then all three at once";
}

TEST_F(PlayerManagerTest, AShotShowsItsFlashForTheFlashTimeAndTheShakeStaysInBounds) {
    Seat({"Test MG"}, 1000);
    GunInfo* gun = players->GetCurrentGun();
    ModelInstance* instance = gun->modelInstance;
    input.PressButton(0);
    Frame(0.01f);
    ASSERT_EQ(gunfire.shots.size(), 1u);
    EXPECT_TRUE(instance->IsNodeVisible(gun->barrels[0].flash));
    EXPECT_TRUE(instance->IsNodeVisible(gun->barrels[0].subFlash));
    EXPECT_FALSE(instance->IsNodeVisible(gun->barrels[1].flash)) << "not fired yet";
    EXPECT_EQ(players->CountActiveCasings(), 1);
    for (int frame = 0; frame < 200; ++frame) {
        Frame(0.03f);
        EXPECT_GE(players->GetShakePitch(), 0.0f);
        EXPECT_LE(players->GetShakePitch(), gun->maxPitchShake);
        EXPECT_LE(std::fabs(players->GetShakeYaw()), 0.5f * gun->maxPitchShake);
    }
    EXPECT_GT(players->GetShakePitch(), 0.0f);
    EXPECT_GE(players->CountActiveCasings(), 8) << "ten shots a second, each casing lives one second";
    EXPECT_LE(players->CountActiveCasings(), PlayerManager::kMaxCasings);
    input.ReleaseButton(0);
    for (int frame = 0; frame < 30; ++frame)
        Frame(0.05f);
    EXPECT_FALSE(instance->IsNodeVisible(gun->barrels[0].flash));
    EXPECT_EQ(players->GetShakePitch(), 0.0f) << "the shake dies away";
    EXPECT_EQ(players->CountActiveCasings(), 0) << "every casing lives one second";
}

TEST_F(PlayerManagerTest, NoShotWhileADialogHasTheInput) {
    Seat({"Test MG"});
    game->SetUIActive(true);
    input.PressButton(0);
    Frame();
    EXPECT_TRUE(gunfire.shots.empty());
    game->SetUIActive(false);
    Frame();
    EXPECT_EQ(gunfire.shots.size(), 1u);
}

TEST_F(PlayerManagerTest, AGrenadeIsThrownWithTheAimOfTheFrameItWasReleasedIn) {
    Seat({"Test MG"}, 10);
    GunInfo* grenade = players->GetGrenade();
    ASSERT_NE(grenade, nullptr);
    players->OnKey(kKeyG, true);
    Frame();
    EXPECT_TRUE(players->IsAimingGrenade());
    EXPECT_TRUE(grenade->aimingLight->IsActive());
    EXPECT_FLOAT_EQ(players->GetFirePeriod(), grenade->firePeriod);
    input.MoveMouse(-40, -30);
    Frame();
    const float yaw = Seat0().yaw, pitch = Seat0().pitch;
    EXPECT_NEAR(yaw, 0.3f * Scaled(40), 1e-4f) << "the grenade's factor";
    players->OnKey(kKeyG, false);
    EXPECT_TRUE(players->IsThrowPending());
    // The mouse moves again in the frame that throws: the throw keeps the aim of the release.
    input.MoveMouse(200, 100);
    Frame();
    ASSERT_EQ(gunfire.shots.size(), 1u);
    const playertest::FiredShot& shot = gunfire.shots[0];
    EXPECT_TRUE(shot.thrown);
    const float t = std::clamp((pitch + 20.0f) / 60.0f, 0.0f, 1.0f);
    const float range = 300.0f + t * 1200.0f;
    Vec3 landing = Seat0().position +
                   Vec3{-std::sin(yaw * kDegreesToRadians), std::cos(yaw * kDegreesToRadians), 0} * range;
    EXPECT_NEAR(shot.target.x, landing.x, 0.1f);
    EXPECT_NEAR(shot.target.y, landing.y, 0.1f);
    EXPECT_NEAR(shot.flightTime, 1.0f + t * 1.5f, 1e-4f);
    EXPECT_NEAR(shot.spinRate, kTwoPi, 1e-5f);
    EXPECT_NEAR(platform::Length(shot.spinAxis), 1.0f, 1e-4f);
    EXPECT_EQ(players->AmmoCount(kAmmoGrenade), 9);
    EXPECT_FALSE(players->IsAimingGrenade());
    EXPECT_FLOAT_EQ(players->GetGrenadeCooldown(), grenade->firePeriod);
    // While it cools down, holding G again does not aim.
    players->OnKey(kKeyG, true);
    Frame(0.1f);
    EXPECT_FALSE(players->IsAimingGrenade());
}

TEST_F(PlayerManagerTest, ASpecialAttackThatPlacesNoPlaneLeavesNoneInFlightAndReloads) {
    Seat({"Test MG"});
    TypeInfo* plane = database->Find("Test Round", "Bullet", false);
    players->SetSpecialAttack(0, plane, 3, 5.0f, 20.0f);
    players->SetSpecialAttack(1, plane, 2, 4.0f, 0.0f);
    air.placed = 0;
    players->OnKey(0x10, true);
    ASSERT_EQ(air.calls.size(), 1u);
    EXPECT_EQ(air.calls[0], std::make_pair(0, 3));
    const SpecialAttackSlot& strike = players->GetSpecialAttack(0);
    EXPECT_EQ(strike.planesInFlight, 0);
    EXPECT_EQ(strike.planesLeft, 3) << "the planes not placed stay at the airfield";
    bool ready, inFlight;
    float reload;
    players->GetSpecialAttackState(0, ready, inFlight, reload);
    EXPECT_FALSE(ready);
    EXPECT_FALSE(inFlight);
    EXPECT_FLOAT_EQ(reload, 5.0f);
    // The torpedo run is not blocked: nothing flies.
    air.placed = -1;
    players->OnKey(0x11, true);
    ASSERT_EQ(air.calls.size(), 2u);
    EXPECT_EQ(players->GetSpecialAttack(1).planesInFlight, 2);
    EXPECT_NEAR(air.direction.y, 1.0f, 1e-5f);
    // While those fly, no other attack can be called; the timers of slot 0 keep counting down.
    for (int frame = 0; frame < 60; ++frame)
        Frame(0.1f);
    players->OnKey(0x10, true);
    EXPECT_EQ(air.calls.size(), 2u);
    players->GetSpecialAttackState(0, ready, inFlight, reload);
    EXPECT_FALSE(ready);
    EXPECT_TRUE(inFlight) << "ready, but another attack flies";
    players->SpecialAttackPlaneDone(1, true);
    players->SpecialAttackPlaneDone(1, false);
    EXPECT_EQ(players->GetSpecialAttack(1).planesInFlight, 0);
    EXPECT_EQ(players->GetSpecialAttack(1).planesLeft, 1) << "only the plane that came back";
    players->GetSpecialAttackState(0, ready, inFlight, reload);
    EXPECT_TRUE(ready);
    players->OnKey(0x1E, true);
    EXPECT_EQ(air.calls.size(), 3u);
    EXPECT_FLOAT_EQ(players->AirStrikeTimeLeft(), 20.0f);
}

TEST_F(PlayerManagerTest, WithoutASeatTheViewTurnsAboveTheIslandInRealTime) {
    EXPECT_EQ(players->GetLocalSeatIndex(), -1);
    game->SetPaused(true);
    game->ResetFrameClock();
    for (int frame = 0; frame < 8; ++frame) {
        platform::headless::AdvanceTestTime(125);
        game->Frame();
    }
    EXPECT_NEAR(players->GetIdleSpinAngle(), 4.0f, 0.01f);
    EXPECT_NEAR(players->GetEye().z, 72.0f, 1e-4f);
    game->SetPaused(false);
}

} // namespace

namespace {

TEST_F(PlayerManagerTest, CasingsAreOpaqueDrawItemsThatCopyTheGunsShellNode) {
    Seat({"Test MG"});
    input.PressButton(0);
    Frame(0.01f);
    input.ReleaseButton(0);
    ASSERT_EQ(players->CountActiveCasings(), 1);
    RenderItem* item = players->GetShellCasing(0).drawItem;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->owner, players);
    EXPECT_EQ(item->mode, kRenderOpaque);
    EXPECT_GT(item->radius, 0.0f);
    const Vec3 start = item->position;
    Frame(0.1f);
    EXPECT_LT(item->position.z, start.z) << "it falls";
    EXPECT_GT(players->Render(item), 0);
    // Zoomed, or with another camera current, no casing is drawn.
    game->SetCamera(nullptr);
    EXPECT_EQ(players->Render(item), 0);
    game->SetCamera(players);
    // Selecting a gun removes every casing and gives its item back.
    players->SelectGun(0);
    EXPECT_EQ(players->CountActiveCasings(), 0);
    EXPECT_EQ(players->GetShellCasing(0).drawItem, nullptr);
}

} // namespace
