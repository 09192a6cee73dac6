// The tanks in the whole game: the first Recruit mission with a tank landing craft played by the scripted
// gunner (tests/support/game/ScriptedGunner.h). Once a craft has put its tanks ashore, the tanks that pause
// shell the player's seat; the machine gun's rounds hit a tank and leave it whole; the bazooka, aimed by
// mouse counts, knocks it out: it is credited once, charred, coasts to a stop and fades out of play.
#include "battlefield/bullets/BulletTarget.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/tanks/LandingCraftLink.h"
#include "battlefield/tanks/TankType.h"
#include "battlefield/tanks/TankZone.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "tests/support/game/ScriptedGunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using namespace wholegame;
using platform::Vec3;

// Game seconds the craft get to land and put a tank ashore.
constexpr double kLandingSeconds = 420;

// The tanks' side of the bullets with every hit counted by the projectile's type and where it struck.
class CountingTankTarget : public BulletTarget {
public:
    explicit CountingTankTarget(BulletManager& bullets)
        : m_bullets(bullets), m_inner(*bullets.GetTarget(kTargetTanks)) {
        m_bullets.SetTarget(kTargetTanks, this);
    }
    ~CountingTankTarget() override { m_bullets.SetTarget(kTargetTanks, &m_inner); }
    CountingTankTarget(const CountingTankTarget&) = delete;
    CountingTankTarget& operator=(const CountingTankTarget&) = delete;

    ImpactKind HitTest(const Vec3& stepStart, const Vec3& stepEnd, const BulletSlot& slot,
                       Vec3* hitPoint) override {
        Vec3 point;
        const ImpactKind kind = m_inner.HitTest(stepStart, stepEnd, slot, &point);
        if (kind != kImpactNone)
            hits.push_back({slot.type, point});
        if (hitPoint)
            *hitPoint = point;
        return kind;
    }
    void SplashDamage(const Vec3& centre, float radius, float damage, bool armorPiercing,
                      bool firedByPlayer) override {
        m_inner.SplashDamage(centre, radius, damage, armorPiercing, firedByPlayer);
    }
    // Hits of rounds of the type within reach of the point.
    int HitsNear(const BulletType* type, const Vec3& point, float reach) const {
        int count = 0;
        for (const Hit& hit : hits)
            if (hit.type == type && platform::Length(hit.point - point) < reach)
                ++count;
        return count;
    }

    struct Hit {
        const BulletType* type;
        Vec3 point;
    };
    std::vector<Hit> hits;

private:
    BulletManager& m_bullets;
    BulletTarget& m_inner;
};

// Where the projectiles of one type ended: each slot's last position as it stopped flying.
class ShellWatch {
public:
    explicit ShellWatch(const BulletType* type) : m_type(type) {}
    void Frame(const BulletManager& bullets) {
        for (int i = 0; i < BulletManager::kSlotCount; ++i) {
            const BulletSlot& slot = bullets.GetSlot(i);
            const bool flying = slot.active && !slot.dying && slot.type == m_type;
            auto found = m_flying.find(i);
            if (flying) {
                m_flying[i] = slot.Position();
            } else if (found != m_flying.end()) {
                landed.push_back(slot.active ? slot.Position() : found->second);
                m_flying.erase(found);
            }
        }
    }
    std::vector<Vec3> landed;

private:
    const BulletType* m_type;
    std::map<int, Vec3> m_flying;
};

// Whether a node of the instance is drawn with the texture in place of its model's.
bool ShowsTexture(ModelInstance& instance, const Texture* texture) {
    for (int node = 0; node < instance.GetNodeCount(); ++node) {
        const NodeOverride* custom = instance.GetNodeOverride(node, false);
        if (custom && custom->textureOn && custom->texture == texture)
            return true;
    }
    return false;
}

// Every node whose model texture is from, and only those, is drawn with to.
bool EveryNodeSwapped(ModelInstance& instance, const Texture* from, const Texture* to) {
    for (int node = 0; node < instance.GetNodeCount(); ++node) {
        const MeshNode* mesh = instance.GetModel()->GetNode(node);
        const bool used = mesh && mesh->material && mesh->material->texture == from;
        const NodeOverride* custom = instance.GetNodeOverride(node, false);
        const bool swapped = custom && custom->textureOn && custom->texture == to;
        if (used != swapped)
            return false;
    }
    return true;
}

float Alpha(ModelInstance& instance) {
    const NodeOverride* custom = instance.GetNodeOverride(0, false);
    return custom && custom->alphaOn ? custom->alpha : 1.0f;
}

TEST(WholeTanks, ATankAshoreShellsTheSeatShrugsOffTheMachineGunAndTheBazookaKnocksItOut) {
    MissionRun run(2468,
                   [](const MissionManager& missions) { return FirstMissionWithBoat(missions, 0, LCT); });
    ASSERT_GE(run.missionIndex, 0) << "no Recruit mission sends a tank landing craft";
    Game& game = run.game.GetGame();
    PlayerManager& players = *game.GetPlayerManager();
    TankManager& tanks = *game.GetTankManager();
    players.SetGodMode(true);
    const Vec3 seat = players.GetSeatPosition(0);
    const LandingCraftLink* craft = tanks.GetLandingCraftLink();
    ASSERT_NE(craft, nullptr);

    // A tank ashore and clear of every craft (one destroyed beside its craft would be blown up whole). A
    // craft that lands has left play; where the mission's objective is to sink the craft that fails it, but
    // the battle goes on (FightUntil puts the failure's screen away) and the tanks are fought all the same.
    auto ashore = [&](const Tank* tank) {
        return tank && tank->IsAlive() && tank->IsOnLand() && !tank->IsLeavingCraft() &&
               tank->GetDisembarkDelay() <= 0 &&
               !craft->IsLandingCraftNear(tank->GetPosition(), Tank::kCraftBlastDistanceSquared);
    };
    // Tanks roll down the dropped ramp onto the beach: none rises above the ground it drives over by more
    // than the height of the craft's deck while it leaves, nor afterwards.
    float highest = 0;
    int chosen = -1;
    ASSERT_TRUE(run.FightUntil(false, kLandingSeconds, [&] {
        for (int i = 0; i < tanks.GetTankCount(); ++i) {
            const Tank* tank = tanks.GetTank(i);
            if (!tank || !tank->IsAlive() || (!tank->IsLeavingCraft() && !tank->IsOnLand()))
                continue;
            const Vec3 at = tank->GetPosition();
            highest = std::max(highest, at.z - std::max(g_ocean->SurfaceHeight(at.x, at.y, nullptr), 0.0f));
        }
        float nearest = 0;
        for (int i = 0; i < tanks.GetTankCount(); ++i) {
            const Tank* tank = tanks.GetTank(i);
            const float distance = tank ? platform::Length(tank->GetPosition() - seat) : 0.0f;
            if (ashore(tank) && (chosen < 0 || distance < nearest)) {
                chosen = i;
                nearest = distance;
            }
        }
        return chosen >= 0;
    })) << Joined(run.EventLog());
    EXPECT_LT(highest, 100.0f) << "a tank rose above the ground on leaving its craft";
    Tank& target = *tanks.GetTank(chosen);
    TankType& type = *target.GetType();
    ASSERT_NE(type.normalTexture, nullptr);
    ASSERT_NE(type.charredTexture, nullptr);

    // The tanks drive, pause and shell the seat: every shot comes from a tank slowed below half its speed,
    // and the shells come down near the seat.
    ShellWatch shells(type.bulletType);
    std::map<int, float> fireTimers;
    int shotsWhileDriving = 0;
    ASSERT_TRUE(run.FightUntil(false, 90,
                               [&] {
                                   shells.Frame(*game.GetBulletManager());
                                   for (int i = 0; i < tanks.GetTankCount(); ++i) {
                                       const Tank* tank = tanks.GetTank(i);
                                       if (!tank || !tank->IsAlive())
                                           continue;
                                       auto [was, made] = fireTimers.try_emplace(i, tank->GetFireTimer());
                                       if (!made && tank->GetFireTimer() > was->second &&
                                           tank->GetPathSpeed() >= 0.5f * type.speed)
                                           ++shotsWhileDriving;
                                       was->second = tank->GetFireTimer();
                                   }
                                   return shells.landed.size() >= 4;
                               }))
        << shells.landed.size() << " shells landed";
    EXPECT_EQ(shotsWhileDriving, 0);
    for (const Vec3& point : shells.landed)
        EXPECT_LT(platform::Length(point - seat), 300.0f)
            << "a shell came down at (" << point.x << ", " << point.y << ", " << point.z << ")";
    ASSERT_TRUE(target.IsAlive());

    // The machine gun's rounds strike the tank and do nothing to it.
    CountingTankTarget counted(*game.GetBulletManager());
    const GunInfo* machineGun = nullptr;
    const GunInfo* bazooka = nullptr;
    for (const GunSlot& slot : players.GetGuns()) {
        if (slot.gun && slot.gun->GetName() == "30cal Machine Gun")
            machineGun = slot.gun;
        if (slot.gun && slot.gun->GetName() == "Bazooka")
            bazooka = slot.gun;
    }
    ASSERT_NE(machineGun, nullptr);
    ASSERT_NE(bazooka, nullptr);
    auto onlyTheTarget = [chosen](const Target& t) {
        return t.kind == TargetKind::Tank && t.index == chosen;
    };
    run.gunner.SetOrders({machineGun->GetName(), false, onlyTheTarget, false, false});
    const auto* rounds = dynamic_cast<const BulletType*>(machineGun->bullet);
    EXPECT_TRUE(
        run.FightUntil(true, 40, [&] { return counted.HitsNear(rounds, target.GetPosition(), 300) >= 20; }))
        << counted.HitsNear(rounds, target.GetPosition(), 300) << " machine-gun hits";
    EXPECT_TRUE(target.IsAlive());
    EXPECT_EQ(target.GetBaseHealth(), type.zones[kTankZoneBase].health);
    EXPECT_EQ(target.GetTurretHealth(), type.zones[kTankZoneTurret].health);
    EXPECT_FALSE(ShowsTexture(*target.GetInstance(), type.charredTexture));
    EXPECT_EQ(Count(run.link->killed, type.GetName().c_str()), 0);

    // The bazooka knocks it out.
    const int scoreBefore = players.GetPlayer(0).score;
    run.gunner.SetOrders({bazooka->GetName(), false, onlyTheTarget, false, false});
    ASSERT_TRUE(run.FightUntil(true, 60, [&] { return !target.IsAlive(); })) << Joined(run.EventLog());
    const auto* rocket = dynamic_cast<const BulletType*>(bazooka->bullet);
    EXPECT_GE(counted.HitsNear(rocket, target.GetPosition(), 300), 1);
    EXPECT_EQ(Count(run.link->killed, type.GetName().c_str()), 1) << Joined(run.EventLog());
    EXPECT_GT(players.GetPlayer(0).score, scoreBefore);
    // Knocked out, not blown up: the wreck stays in play, charred on every node that wore the body texture.
    ASSERT_TRUE(target.IsActive());
    EXPECT_TRUE(EveryNodeSwapped(*target.GetInstance(), type.normalTexture, type.charredTexture));

    // It coasts to a stop where it was knocked out, stands, fades, and leaves play; it is credited once.
    const Vec3 knockedOut = target.GetPosition();
    const float speedAtKnockOut = target.GetPathSpeed();
    float lastSpeed = speedAtKnockOut;
    bool slowedDown = true;
    float lastAlpha = 1.0f;
    bool fadedSteadily = true, faded = false;
    run.FightUntil(false, type.lifeTime + 5, [&] {
        if (!target.IsActive())
            return true;
        slowedDown = slowedDown && target.GetPathSpeed() <= lastSpeed + 0.5f;
        lastSpeed = target.GetPathSpeed();
        const float alpha = Alpha(*target.GetInstance());
        fadedSteadily = fadedSteadily && alpha <= lastAlpha;
        faded = faded || alpha < 0.5f;
        lastAlpha = alpha;
        return false;
    });
    EXPECT_TRUE(slowedDown);
    EXPECT_TRUE(fadedSteadily);
    EXPECT_TRUE(faded);
    EXPECT_FALSE(target.IsActive());
    EXPECT_LT(lastSpeed, 1.0f);
    const float coasted = platform::Length(target.GetPosition() - knockedOut);
    if (speedAtKnockOut > 10) {
        EXPECT_GT(coasted, 0.0f);
    }
    EXPECT_LT(coasted, 6 * type.pathSegmentTime * type.speed);
    EXPECT_EQ(Count(run.link->killed, type.GetName().c_str()), 1) << Joined(run.EventLog());
}

} // namespace
