// Tanks on a seeded battlefield with recording players, mission and landing craft: spawning, the damage
// zones and destruction by place, charring, the wreck's fade, kills and their reports, the engine loops,
// driving with pauses, aiming and firing.
#include "battlefield/tanks/Tank.h"
#include "battlefield/bullets/ImpactKind.h"
#include "battlefield/effects/EffectType.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Texture.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundResource.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/TankFixtures.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

using platform::Vec3;
using tanktest::TankRecord;

const char* const kEffects =
    "[Sound Effect]\r\nname = Drone\r\nengine = true\r\nsound = Sounds\\Loop.wav\r\n"
    "[Sound Effect]\r\nname = Idle\r\nengine = true\r\nsound = Sounds\\Loop.wav\r\n"
    "[Particle Effect]\r\nname = Blast Particles\r\nsystem = Blast\r\n"
    "[Effect]\r\nname = Boom\r\n[Effect]\r\nname = Big Boom\r\nparticleEffect = Blast Particles\r\n"
    "[Effect]\r\nname = Dying\r\n[Effect]\r\nname = Flash\r\n";
const char* const kOptional = "turretExplodeEffect = Boom\r\nbaseExplodeEffect = Boom\r\n"
                              "totallyExplodeEffect = Big Boom\r\nengineSound = Drone\r\nidleSound = Idle\r\n"
                              "engineDying = Dying\r\nfireEffect = Flash\r\n";

class TankBattleTest : public tanktest::TankTest {
protected:
    void SetUp() override {
        TankTest::SetUp();
        platform::GameSeed(7);
        // The total explosion's particle system, so that a test can see it start.
        Define("Blast", 1.0f);
    }
    // The "Medium" tank with every optional key, loaded, on the effect, bullet and tank managers.
    TankType& Prepare(const std::string& extra = "") {
        LoadTanks(TankRecord("Medium", "Models\\Tank.zk3", std::string(kOptional) + extra), kEffects);
        TankType* type = FindTank("Medium");
        EXPECT_NE(type, nullptr);
        type->Load();
        MakeManager();
        MakeBulletManager();
        MakeTankManager();
        return *type;
    }
    // A tank standing on land at the point, heading +y.
    Tank& Standing(TankType& type, const Vec3& at) {
        Tank* tank = tanks->SpawnTank(&type, -1);
        platform::Matrix root = platform::Translation(at.x, at.y, at.z);
        tank->RideAboard(root, at, {0, 1, 0}, 0, {0, 0, 0}, 0);
        return *tank;
    }
    // Whether a node draws with the texture instead of its own.
    static bool DrawsWith(Tank& tank, int node, Texture* texture) {
        const NodeOverride* o = tank.GetInstance()->GetNodeOverride(node, false);
        return o && o->textureOn && o->texture == texture;
    }
    int EffectSlotsOf(const char* name) {
        int count = 0;
        for (int i = 0; i < EffectManager::kEffectSlots; ++i) {
            const EffectSlot& slot = manager->GetSlot(i);
            if (slot.handle != 0 && slot.effect && slot.effect->GetName() == name)
                ++count;
        }
        return count;
    }
};

TEST_F(TankBattleTest, SpawnedTanksTakeTheNextIndexAndStartOnLandOrAboardTheirCraft) {
    TankType& type = Prepare();
    craft.craft = {{0, 3000, 0}, {0, 3500, 0}};
    Tank* onLand = tanks->SpawnTank(&type, -1);
    Tank* aboard = tanks->SpawnTank(&type, 1);
    EXPECT_EQ(onLand->GetIndex(), 0);
    EXPECT_EQ(aboard->GetIndex(), 1);
    EXPECT_EQ(tanks->GetTank(1), aboard);
    EXPECT_EQ(onLand->GetParent(), tanks);
    EXPECT_TRUE(onLand->IsOnLand());
    EXPECT_FALSE(aboard->IsOnLand());
    ASSERT_EQ(craft.arrivals.size(), 1u);
    EXPECT_EQ(craft.arrivals[0], std::make_pair(1, aboard));
    for (Tank* tank : {onLand, aboard}) {
        EXPECT_TRUE(tank->IsAlive());
        EXPECT_TRUE(tank->IsDriving());
        EXPECT_TRUE(tank->IsTurretWorking());
        EXPECT_FLOAT_EQ(tank->GetBaseHealth(), 100.0f);
        EXPECT_FLOAT_EQ(tank->GetTurretHealth(), 100.0f);
        EXPECT_FLOAT_EQ(tank->GetWreckTime(), 10.0f);
        EXPECT_EQ(tank->GetPathMode(), Tank::kPathDriving);
        EXPECT_GE(tank->GetPauseTimer(), 4.0f);
        EXPECT_LE(tank->GetPauseTimer(), 6.0f);
        EXPECT_FALSE(tank->IsLeavingCraft());
        ASSERT_NE(tank->GetPath(), nullptr);
        EXPECT_EQ(tank->GetPath()->GetClearanceGroup(), kClearanceTanks);
        // The loops exist but wait for the craft to release the tank.
        ASSERT_NE(tank->GetEngineChannel().channel, nullptr);
        ASSERT_NE(tank->GetIdleChannel().channel, nullptr);
        EXPECT_FALSE(tank->GetEngineChannel().channel->IsActive());
        EXPECT_FALSE(tank->GetIdleChannel().channel->IsActive());
    }
    EXPECT_FALSE(tanks->AllDead());
    // Aboard, the craft places the tank; its own path does not move it.
    aboard->RideAboard(platform::Translation(0, 3400, 0), {0, 3400, 0}, {0, 1, 0}, 0, {0, 50, 0}, 50);
    // A tank that starts on land is never released, so its loops never start.
    Run(1.0f);
    EXPECT_FALSE(onLand->GetEngineChannel().channel->IsActive());
    EXPECT_EQ(aboard->GetPosition(), (Vec3{0, 3400, 0}));
    platform::Matrix root;
    aboard->GetInstance()->GetNodeWorldMatrix(0, root);
    EXPECT_FLOAT_EQ(root.m[3][1], 3400.0f);
    aboard->Disembark(3.0f);
    EXPECT_TRUE(aboard->GetEngineChannel().channel->IsActive());
    EXPECT_TRUE(aboard->GetIdleChannel().channel->IsActive());
    EXPECT_TRUE(aboard->IsOnLand());
    EXPECT_TRUE(aboard->IsLeavingCraft());
    EXPECT_FLOAT_EQ(aboard->GetDisembarkDelay(), 3.0f);
    tanks->Clear();
    EXPECT_EQ(tanks->GetTankCount(), 0);
    EXPECT_TRUE(tanks->AllDead());
}

TEST_F(TankBattleTest, DamageByZoneArmourAndPlace) {
    struct Case {
        const char* name;
        int zone;
        float damage;
        bool armorPiercing;
        bool aboard;
        float craftDistance; // 0: no craft
        bool died, active, charred;
        float baseHealth, turretHealth;
    } cases[] = {
        {"machine-gun bullets never harm", 0, 1000, false, false, 0, false, true, false, 100, 100},
        {"a light hit", 0, 60, true, false, 0, false, true, false, 40, 100},
        {"base destroyed", 0, 100, true, false, 0, true, true, true, 0, 100},
        {"turret destroyed", 1, 120, true, false, 0, true, true, true, 100, -20},
        {"the barrel takes the turret's health", 2, 100, true, false, 0, true, true, true, 100, 0},
        {"no zone", 3, 1000, true, false, 0, false, true, false, 100, 100},
        {"aboard: blown up", 0, 100, true, true, 0, true, false, false, 0, 100},
        {"beside a craft: blown up", 1, 100, true, false, 1499, true, false, false, 100, 0},
        {"further from the craft: a wreck", 1, 100, true, false, 1501, true, true, true, 100, 0},
    };
    TankType& type = Prepare();
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.credits.clear();
        missionReports.killed.clear();
        craft.craft.clear();
        if (c.craftDistance > 0)
            craft.craft.push_back({c.craftDistance, 2000, 0});
        Tank& tank = Standing(type, {0, 2000, 0});
        tank.SetOnLand(!c.aboard);
        const int systems = RunningSystems();
        EXPECT_EQ(tank.TakeDamage(c.zone, {0, 0, 0}, c.damage, c.armorPiercing), c.died);
        // Only a tank blown up completely starts the total explosion.
        EXPECT_EQ(RunningSystems() > systems, c.died && !c.active);
        EXPECT_EQ(tank.IsAlive(), !c.died);
        EXPECT_EQ(tank.IsActive(), c.active);
        EXPECT_EQ(tank.GetInstance()->IsActive(), c.active);
        EXPECT_EQ(DrawsWith(tank, type.zones[0].node, type.charredTexture), c.charred);
        EXPECT_FLOAT_EQ(tank.GetBaseHealth(), c.baseHealth);
        EXPECT_FLOAT_EQ(tank.GetTurretHealth(), c.turretHealth);
        EXPECT_TRUE(tank.IsOnLand());
        ASSERT_EQ(players.credits.size(), c.died ? 1u : 0u);
        ASSERT_EQ(missionReports.killed.size(), c.died ? 1u : 0u);
        if (c.died) {
            EXPECT_EQ(players.credits[0].group, type.scoringGroup);
            EXPECT_EQ(players.credits[0].killerId, 0u);
            EXPECT_EQ(missionReports.killed[0].definition, &type);
            EXPECT_TRUE(missionReports.killed[0].killedByPlayer);
            EXPECT_EQ(missionReports.killed[0].count, 1);
            // A wreck coasts to a stop; its gun is dead.
            if (c.active) {
                EXPECT_FALSE(tank.IsDriving());
                EXPECT_FALSE(tank.IsTurretWorking());
            }
            // A second blow on the wreck kills nothing more.
            EXPECT_FALSE(tank.TakeDamage(0, {0, 0, 0}, 1000, true));
            EXPECT_EQ(missionReports.killed.size(), 1u);
        }
    }
}

TEST_F(TankBattleTest, CharringSwapsTheBodyTextureOnEveryNodeThatUsesItAndNowhereElse) {
    TankType& type = Prepare();
    Tank& tank = Standing(type, {0, 2000, 0});
    ASSERT_TRUE(tank.TakeDamage(kTankZoneBase, {0, 0, 0}, 100, true));
    ASSERT_NE(type.charredTexture, nullptr);
    for (int node = 0; node < tank.GetInstance()->GetNodeCount(); ++node) {
        const bool body = type.model->GetNodeTexture(node) == type.normalTexture;
        EXPECT_EQ(DrawsWith(tank, node, type.charredTexture), body && type.normalTexture) << node;
    }
    // The tracks (node 3) keep theirs.
    EXPECT_FALSE(DrawsWith(tank, 3, type.charredTexture));
    EXPECT_NE(type.model->GetNodeTexture(3), nullptr);
}

TEST_F(TankBattleTest, AKnockedOutTurretLetsTheNextShotPassWhereItStood) {
    TankType& type = Prepare();
    Tank& tank = Standing(type, {0, 0, 0});
    Vec3 hit;
    // Across the turret (40 to 60 up), clear of the base below and the barrel ahead.
    const Vec3 from{-100, 0, 50}, to{100, 0, 50};
    EXPECT_EQ(tanks->HitTest(from, to, 60, true, false, &hit), kImpactTank);
    EXPECT_FLOAT_EQ(tank.GetTurretHealth(), 40.0f);
    // On the turret's side, in the world.
    EXPECT_NEAR(std::fabs(hit.x), 20.0f, 0.01f);
    EXPECT_NEAR(hit.z, 50.0f, 0.01f);
    EXPECT_EQ(tanks->HitTest(from, to, 60, true, false, &hit), kImpactTank);
    EXPECT_FALSE(tank.IsAlive());
    EXPECT_FALSE(tank.GetInstance()->IsNodeVisible(type.zones[kTankZoneTurret].node));
    EXPECT_FALSE(tank.GetInstance()->IsNodeVisible(type.zones[kTankZoneBarrel].node));
    EXPECT_EQ(tanks->HitTest(from, to, 60, true, false, &hit), kImpactNone);
    // The base still stops shots.
    EXPECT_EQ(tanks->HitTest({-100, 0, 20}, {100, 0, 20}, 60, true, false, &hit), kImpactTank);
    EXPECT_FLOAT_EQ(tank.GetBaseHealth(), 40.0f);
}

TEST_F(TankBattleTest, SplashDamagesEveryZoneItTouches) {
    TankType& type = Prepare();
    Tank& tank = Standing(type, {0, 0, 0});
    // Just above the turret's roof: the turret and barrel are touched, the base (40 below) not.
    tanks->SplashDamage({0, 0, 65}, 20, 100, true, true);
    EXPECT_FLOAT_EQ(tank.GetBaseHealth(), 100.0f);
    EXPECT_LT(tank.GetTurretHealth(), 100.0f);
    // Far away: nothing.
    const float turret = tank.GetTurretHealth();
    tanks->SplashDamage({0, 900, 65}, 20, 100, true, true);
    EXPECT_FLOAT_EQ(tank.GetTurretHealth(), turret);
    static_cast<void>(type);
}

TEST_F(TankBattleTest, AKillHappensOnceAndOnlyACreditedOneIsCreditedAndReported) {
    TankType& type = Prepare();
    for (const bool credited : {true, false}) {
        SCOPED_TRACE(credited ? "credited" : "not credited");
        players.credits.clear();
        missionReports.killed.clear();
        Tank& tank = Standing(type, {0, 2000, 0});
        EXPECT_TRUE(tank.Kill(credited));
        EXPECT_FALSE(tank.Kill(false));
        EXPECT_FALSE(tank.Kill(true));
        EXPECT_FALSE(tank.IsAlive());
        EXPECT_EQ(players.credits.size(), credited ? 1u : 0u);
        ASSERT_EQ(missionReports.killed.size(), credited ? 1u : 0u);
        if (credited) {
            EXPECT_EQ(missionReports.killed[0].definition, &type);
            EXPECT_TRUE(missionReports.killed[0].killedByPlayer);
            EXPECT_FALSE(missionReports.killed[0].isResupplyUnit);
            EXPECT_EQ(missionReports.killed[0].count, 1);
        }
    }
    EXPECT_TRUE(tanks->AllDead());
}

TEST_F(TankBattleTest, TheWreckStaysThenFadesOverItsFadeTime) {
    std::string quick = TankRecord("Quick", "Models\\Tank.zk3");
    quick.replace(quick.find("fadeTime = 4"), 12, "fadeTime = 0");
    LoadTanks(TankRecord("Slow", "Models\\Tank.zk3") + quick, kEffects);
    TankType* slowType = FindTank("Slow");
    TankType* quickType = FindTank("Quick");
    ASSERT_TRUE(slowType && quickType);
    slowType->Load();
    quickType->Load();
    MakeTankManager();
    Tank& slow = Standing(*slowType, {0, 2000, 0});
    Tank& gone = Standing(*quickType, {400, 2000, 0});
    ASSERT_TRUE(slow.TakeDamage(0, {0, 0, 0}, 100, true));
    ASSERT_TRUE(gone.TakeDamage(0, {0, 0, 0}, 100, true));
    auto alpha = [&]() {
        const NodeOverride* o = slow.GetInstance()->GetNodeOverride(1, false);
        return o && o->alphaOn ? o->alpha : -1.0f;
    };
    // Without a fade time the wreck goes on its first update.
    Step(0.05f);
    EXPECT_FALSE(gone.IsActive());
    EXPECT_TRUE(slow.IsActive());
    // Life time 10, fade time 4: fully there for 6 seconds, then fading out over 4.
    Run(5.85f);
    EXPECT_TRUE(slow.IsActive());
    EXPECT_EQ(alpha(), -1.0f);
    Run(2.1f);
    EXPECT_NEAR(alpha(), 0.5f, 0.02f);
    Run(2.1f);
    EXPECT_FALSE(slow.IsActive());
    EXPECT_FALSE(slow.GetInstance()->IsActive());
    // Dead tanks stay listed until the mission is cleared.
    EXPECT_EQ(tanks->GetTankCount(), 2);
}

TEST_F(TankBattleTest, AReleasedLoopIsNeverTouchedAgain) {
    TankType& type = Prepare();
    Tank& tank = Standing(type, {0, 2000, 0});
    tank.Disembark(0);
    SoundChannel* engineLoop = tank.GetEngineChannel().channel;
    ASSERT_NE(engineLoop, nullptr);
    SoundResource* resource = engineLoop->GetResource();
    ASSERT_TRUE(tank.Kill(true));
    EXPECT_EQ(tank.GetEngineChannel().channel, nullptr);
    EXPECT_EQ(tank.GetIdleChannel().channel, nullptr);
    EXPECT_TRUE(engineLoop->IsReleaseRequested());
    // The dying engine's effect starts on the root.
    EXPECT_EQ(EffectSlotsOf("Dying"), 1);
    // The sound manager frees the channel; another sound takes the channels and places them.
    Step(0.05f);
    std::vector<SoundChannel*> others;
    for (int i = 0; i < 4; ++i)
        if (SoundChannel* other = sound->PlaySound(resource, false, true)) {
            other->SetPosition({1, 2, 3}, {0, 0, 0});
            others.push_back(other);
        }
    ASSERT_FALSE(others.empty());
    Run(0.5f);
    for (SoundChannel* other : others) {
        EXPECT_EQ(other->GetPosition(), (Vec3{1, 2, 3}));
        EXPECT_FALSE(other->IsReleaseRequested());
    }
    // Deleting the tank releases nothing of theirs either.
    tanks->Clear();
    for (SoundChannel* other : others)
        EXPECT_FALSE(other->IsReleaseRequested());
}

TEST_F(TankBattleTest, DrivesPausesThenAimsAndFiresFromBothMuzzlesOnTarget) {
    TankType& type = Prepare();
    players.aimPoint = {0, 0, 30};
    Tank* tank = tanks->SpawnTank(&type, -1);
    StartDriving(*tank, {0, 1500, 0}, {0, 1, 0});
    bool slowedSeen = false;
    int shots = 0;
    int firstShotFrame = -1;
    int pausesStarted = 0;
    float turretAtFirstShot = -1;
    float seatFromAhead = -1;
    Vec3 pausedAt;
    LogLines().clear();
    for (int frame = 0; frame < 1400 && shots < 4; ++frame) {
        const int before = ActiveBullets();
        const bool wasSlowed = tank->IsSlowed();
        Step(0.05f);
        if (tank->IsSlowed() && !wasSlowed) {
            ++pausesStarted;
            pausedAt = tank->GetPosition();
            // Logged as the pause starts, before any shot.
            EXPECT_EQ(LinesContaining("Tank 0 Medium pauses at "), pausesStarted) << frame;
            EXPECT_EQ(LinesContaining(" opens fire: "), 0) << frame;
        }
        const int fired = ActiveBullets() - before;
        if (fired > 0) {
            if (turretAtFirstShot < 0) {
                turretAtFirstShot = std::fabs(tank->GetTurretYaw()) * 180 / std::numbers::pi_v<float>;
                const Vec3 ahead = tank->GetDirection();
                const Vec3 toSeat = players.aimPoint - tank->GetPosition();
                seatFromAhead = std::fabs(std::atan2(ahead.x * toSeat.y - ahead.y * toSeat.x,
                                                     ahead.x * toSeat.x + ahead.y * toSeat.y)) *
                                180 / std::numbers::pi_v<float>;
            }
            // Never at full speed; always both muzzles together, each with its flash.
            EXPECT_TRUE(tank->IsSlowed()) << frame;
            EXPECT_LT(tank->GetPathSpeed(), 50.0f) << frame;
            EXPECT_EQ(tank->GetAimState(), Tank::kAimOnTarget);
            EXPECT_EQ(fired, 2) << frame;
            EXPECT_EQ(EffectSlotsOf("Flash"), 2) << frame;
            if (firstShotFrame < 0)
                firstShotFrame = frame;
            shots += fired;
        }
        if (tank->IsSlowed())
            slowedSeen = true;
        // A tank turns about the ground's vertical only.
        EXPECT_NEAR(tank->GetPosition().z, 0.0f, 0.001f);
    }
    EXPECT_TRUE(slowedSeen);
    EXPECT_EQ(players.aimPointsPicked >= 1, true);
    ASSERT_GE(shots, 4);
    // One line where each pause started, one for the first shot only: the turret swung round from ahead
    // onto the seat.
    ASSERT_GE(pausesStarted, 1);
    EXPECT_EQ(LinesContaining(" pauses at "), pausesStarted);
    char paused[64];
    std::snprintf(paused, sizeof paused, "Tank 0 Medium pauses at %.0f, %.0f", pausedAt.x, pausedAt.y);
    EXPECT_TRUE(LoggedLine(paused)) << paused;
    EXPECT_NEAR(turretAtFirstShot, seatFromAhead, 2.0f);
    EXPECT_EQ(LinesContaining(" opens fire: "), 1);
    const std::string opened = "Tank 0 Medium opens fire: Test Shell, its turret turned ";
    float degrees = -1;
    for (const std::string& line : LogLines())
        if (line.rfind(opened, 0) == 0) {
            EXPECT_EQ(std::sscanf(line.c_str() + opened.size(), "%f degrees from ahead", &degrees), 1)
                << line;
        }
    EXPECT_NEAR(degrees, turretAtFirstShot, 1.0f);
    // The shells fly towards the player's seat.
    for (int i = 0; i < BulletManager::kSlotCount; ++i) {
        const BulletSlot& slot = bullets->GetSlot(i);
        if (!slot.active)
            continue;
        EXPECT_EQ(slot.type, type.bulletType);
        EXPECT_FALSE(slot.firedByPlayer);
        const Vec3 towards = players.aimPoint - slot.Position();
        EXPECT_GT(slot.velocity.x * towards.x + slot.velocity.y * towards.y, 0.0f);
    }
}

TEST_F(TankBattleTest, ATurnRateOfZeroLaysTheGunAtOnceAndASlowOneTurnsStepByStep) {
    std::string instant = TankRecord("Instant", "Models\\Tank.zk3");
    instant.replace(instant.find("turnRate = 2"), 12, "turnRate = 0");
    std::string slowly = TankRecord("Slowly", "Models\\Tank.zk3");
    slowly.replace(slowly.find("turnRate = 2"), 12, "turnRate = 60");
    LoadTanks(instant + slowly, kEffects);
    MakeBulletManager();
    MakeTankManager();
    players.aimPoint = {0, 0, 30};
    const float pi = std::numbers::pi_v<float>;
    for (const char* name : {"Instant", "Slowly"}) {
        SCOPED_TRACE(name);
        TankType* type = FindTank(name);
        ASSERT_NE(type, nullptr);
        type->Load();
        Tank* tank = tanks->SpawnTank(type, -1);
        // Standing at 1500 up the y axis, heading away from the player's seat behind it.
        StartDriving(*tank, {0, 1500, 0}, {0, 0, 0});
        tank->GetPath()->SetDirection({0, 1, 0});
        Step(0.05f);
        ASSERT_TRUE(tank->IsSlowed());
        if (type->turnRate == 0) {
            EXPECT_EQ(tank->GetAimState(), Tank::kAimOnTarget);
            EXPECT_NEAR(std::fabs(tank->GetTurretYaw()), pi, 0.001f);
        } else {
            EXPECT_EQ(tank->GetAimState(), Tank::kAimTurning);
            EXPECT_NEAR(std::fabs(tank->GetTurretYaw()), 0.05f * 2 * pi / 60, 0.0005f);
            EXPECT_TRUE(std::isfinite(tank->GetTurretYaw()));
        }
    }
}

} // namespace
