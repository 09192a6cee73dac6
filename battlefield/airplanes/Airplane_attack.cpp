// The airplane's attacks by kind (a fighter's guns and dogfights, a bomber's bay, a dive bomber's dive and
// bomb) and the planning of its next control point by flight mode.
#include "battlefield/airplanes/Airplane.h"

#include "battlefield/airplanes/AirplaneGunType.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/math/GameRandom.h"
#include "engine/math/MathUtil.h"
#include "engine/math/RandomPicker.h"
#include "engine/model/ModelInstance.h"
#include "engine/sound/SoundChannel.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>

using platform::Vec3;

namespace {

constexpr int kDiveSteps = 100;
constexpr float kKamikazeFloor = -2000.0f;

Vec3 NodeWorldPosition(ModelInstance* instance, int node) {
    Vec3 at;
    instance->GetNodePosition(node, at);
    return at;
}

} // namespace

void Airplane::UpdateFighter(float dt) {
    if (m_specialAttackTime > 0) {
        m_specialAttackTime -= dt;
        if (m_specialAttackTime <= 0) {
            m_specialAttackTime = 0;
            m_flightMode = Leave;
            if (m_path)
                m_path->Truncate(std::min(m_path->GetCount(), 10));
        }
    }

    PlayerLink* players = GetPlayerLink();
    const bool airStrike = players && players->AirStrikeTimeLeft() > 0;
    if (m_flightMode != Leave && airStrike) {
        m_flightMode = Dogfight;
        if (m_path && m_path->GetCount() > m_path->GetTargetCount())
            m_path->Truncate(m_path->GetTargetCount());
    } else if (m_flightMode == Dogfight && !airStrike) {
        m_dogfightTarget = nullptr;
        m_flightMode = m_type->goodGuy ? Leave : FollowPath;
    } else if (m_flightMode == FollowPath && m_timeTillAttack > 0) {
        m_timeTillAttack -= dt;
        if (m_timeTillAttack <= 0) {
            m_flightMode = Dive;
            m_timeTillAttack = Uniform(m_type->timeTillAttack.min, m_type->timeTillAttack.max);
        }
    }

    const bool wantsToFire = WantsToFire();
    if (m_type->goodGuy && m_holdFireTime > 0) {
        m_holdFireTime -= dt;
        return;
    }
    if (!wantsToFire)
        return;
    for (int g = 0; g < m_type->gunGroups.Count(); ++g) {
        AirplaneGunGroup* group = m_type->gunGroups.Get(g);
        float& timer = m_gunTimers[static_cast<size_t>(g)];
        if (timer > 0)
            timer -= dt;
        if (timer > 0)
            continue;
        AirplaneGunType* gun = group->gun;
        if (!gun)
            continue;
        timer += Uniform(gun->interval.min, gun->interval.max);
        for (int node : group->nodes) {
            const Vec3 muzzle = NodeWorldPosition(m_instance, node);
            if (g_bulletManager && gun->bullet)
                g_bulletManager->Fire(gun->bullet, muzzle, m_direction * gun->velocity, m_type->goodGuy,
                                      false, 0.0f, {0, 0, 1});
            if (g_effectManager)
                g_effectManager->StartEffectOnNode(gun->fireEffect, m_velocity, m_instance, node, {0, 0, 0});
        }
    }
}

bool Airplane::WantsToFire() const {
    if (g_airplaneManager) {
        const float cosCone = std::cos(kFiringCone);
        for (Airplane* other : g_airplaneManager->GetAirplanes()) {
            if (other == this || !other->m_alive || other->m_type->goodGuy == m_type->goodGuy)
                continue;
            const Vec3 towards = other->m_position - m_position;
            const float length = platform::Length(towards);
            if (length <= 0)
                continue;
            if (platform::Dot(m_direction, towards) / length > cosCone)
                return true;
        }
    }
    if (m_type->goodGuy)
        return false;
    PlayerLink* players = GetPlayerLink();
    const int seats = players ? players->GetSeatCount() : 0;
    for (int seat = 0; seat < seats; ++seat) {
        const Vec3 towards = players->GetSeatPosition(seat) - m_position;
        const float along = platform::Dot(towards, m_direction);
        if (along <= 0)
            continue;
        if (platform::LengthSq(towards) - along * along < kSeatFireDistanceSq)
            return true;
    }
    return false;
}

void Airplane::UpdateBomber(float dt) {
    const float progress = m_type->goodGuy
                               ? -(m_position.x * m_attackDirection.x + m_position.y * m_attackDirection.y)
                               : m_position.y;
    if (m_bombBayState == DoorsClosed && progress < m_type->rangeOpenDoors) {
        m_bombBayState = DoorsOpening;
        if (g_effectManager)
            g_effectManager->StartEffectOnNode(m_type->bombBayEffect, m_velocity, m_instance, 0, {0, 0, 0});
    }
    if (m_bombBayState == DoorsOpening && progress < m_type->rangeDropBombs.max)
        m_bombBayState = DoorsDropping;
    if (m_bombBayState == DoorsDropping && progress < m_type->rangeDropBombs.min)
        m_bombBayState = DoorsClosing;

    const float openTime = m_type->doorOpenTime;
    bool changed = false;
    if (m_bombBayState == DoorsOpening || m_bombBayState == DoorsDropping) {
        if (m_doorTime < openTime) {
            m_doorTime = std::min(m_doorTime + dt, openTime);
            changed = true;
        }
    } else if (m_doorTime > 0) {
        m_doorTime = std::max(m_doorTime - dt, 0.0f);
        changed = true;
    }
    if (changed)
        m_instance->SetNodeTime(m_type->bayNode, m_doorTime, true);

    if (m_bombBayState != DoorsDropping || m_doorTime != openTime)
        return;
    AirplaneGunType* gun = m_type->bombBayGun;
    for (size_t i = 0; i < m_type->dropPoints.size() && i < m_dropTimers.size(); ++i) {
        float& timer = m_dropTimers[i];
        timer -= dt;
        if (timer > 0)
            continue;
        timer += gun ? Uniform(gun->interval.min, gun->interval.max) : 0.0f;
        if (g_bulletManager && gun && gun->bullet)
            g_bulletManager->FireNoSpin(gun->bullet, NodeWorldPosition(m_instance, m_type->dropPoints[i]),
                                        m_velocity, m_type->goodGuy, false);
    }
}

void Airplane::UpdateDiveBomber(float dt) {
    if (m_diveState == DiveWaiting) {
        m_releaseTimer -= dt;
        if (m_releaseTimer <= 0) {
            m_diveState = DiveArmed;
            m_flightMode = Dive;
            m_releaseTimer = 0;
        }
    } else if (m_diveState == DiveArmed && m_releaseTimer > 0) {
        m_releaseTimer -= dt;
        if (m_diveSound.IsSounding() && !m_diveSound.channel->IsActive()) {
            m_diveSoundDelay -= dt;
            if (m_diveSoundDelay <= 0)
                m_diveSound.channel->Start();
        }
        if (m_releaseTimer <= 0) {
            m_diveState = DiveReleased;
            m_instance->ShowNode(m_type->bombNode, false);
            if (g_bulletManager && m_type->diveBombBullet)
                g_bulletManager->FireNoSpin(m_type->diveBombBullet,
                                            NodeWorldPosition(m_instance, m_type->bombNode), m_velocity,
                                            m_type->goodGuy, false);
        }
    } else if (m_diveState == DiveReleased) {
        if (m_flightMode == FollowPath && m_position.z >= m_type->altitudeMin) {
            m_flightMode = Leave;
            if (m_path)
                m_path->Values().enforceMaxRange = 0;
        }
    }
}

bool Airplane::OnPathEnd() {
    if (!m_path)
        return false;
    if (m_flightMode == FollowPath || m_path->LastPointFailures() > 0)
        return m_path->AddForwardStep(true, true);
    switch (m_flightMode) {
    case Leave:
    case Overfly: {
        const bool away = (m_flightMode == Leave) != m_type->goodGuy;
        const Vec3 direction(0, away ? 1.0f : -1.0f, 0);
        return m_path->AddStepToward(direction, kPi, true, true, false);
    }
    case Dive:
        return PlanDive(false);
    case KamikazeDive:
        return PlanDive(true);
    case Dogfight:
        return PlanDogfightStep();
    case Straight:
        if (m_path->GetCount() == 0)
            return false;
        return m_path->AddControlPoint(m_path->PointFromEnd(0), false);
    default:
        return false;
    }
}

bool Airplane::PlanDive(bool kamikaze) {
    SplinePath& path = *m_path;
    const int remembered = path.GetCount();
    PlayerLink* players = GetPlayerLink();
    m_aimPoint = players ? players->PickEnemyAimPoint() : Vec3{};

    PathValues& limits = path.Values();
    limits.minRange = m_type->diveRange.min;
    limits.maxRange = m_type->diveRange.max;
    limits.minAltitude = m_type->diveAltitude.min;
    limits.maxAltitude = m_type->diveAltitude.max;
    bool entered = false;
    for (int i = 0; i < kDiveSteps && !entered; ++i)
        entered = path.AddForwardStep(true, true) && path.IsWithinLimits(path.PointFromEnd(0));
    limits.minRange = m_type->rangeMin;
    limits.maxRange = m_type->rangeMax;
    limits.minAltitude = m_type->altitudeMin;
    limits.maxAltitude = m_type->altitudeMax;
    if (!entered) {
        path.Truncate(remembered);
        return false;
    }

    if (m_type->kind == DIVE_BOMBER)
        m_diveSoundDelay = 1.0f - path.GetFraction() + static_cast<float>(path.GetCount() - 4);

    for (int i = 0; i < kDiveSteps; ++i) {
        const Vec3 last = path.PointFromEnd(0);
        if (platform::Length(last - m_aimPoint) < m_type->diveCloseRange || last.z < m_aimPoint.z) {
            path.Truncate(path.GetCount() - 1);
            break;
        }
        if (!path.AddStepTowardPoint(m_aimPoint, m_type->diveYawRange, false, true, false)) {
            path.Truncate(remembered);
            return false;
        }
    }

    if (kamikaze) {
        // Straight on along the dive's last step, its descent included (the path's heading is horizontal
        // and would level the airplane out above the aim point).
        Vec3 onward = path.LastDirection();
        if (path.GetCount() >= 2) {
            const Vec3 step = path.PointFromEnd(0) - path.PointFromEnd(1);
            if (platform::LengthSq(step) > 0)
                onward = platform::Normalized(step);
        }
        for (int i = 0; i < kDiveSteps && path.PointFromEnd(0).z >= kKamikazeFloor; ++i) {
            if (!path.AddStepToward(onward, m_type->diveYawRange, false, true, false)) {
                path.Truncate(remembered);
                return false;
            }
        }
        m_flightMode = Straight;
    } else {
        m_flightMode = FollowPath;
    }
    if (m_type->kind == DIVE_BOMBER)
        m_releaseTimer = 1.0f - path.GetFraction() + static_cast<float>(path.GetCount() - 6);
    return true;
}

bool Airplane::PlanDogfightStep() {
    if (m_retargetWait > 0) {
        --m_retargetWait;
        return false;
    }
    if (m_dogfightTarget && !m_dogfightTarget->m_alive)
        m_dogfightTarget = nullptr;
    if (!m_dogfightTarget && g_airplaneManager) {
        // A candidate must fly and have a path with a point to aim at (one on a carrier deck has none).
        const std::vector<Airplane*>& all = g_airplaneManager->GetAirplanes();
        for (size_t i = 0; i < all.size(); ++i) {
            const Airplane* other = all[i];
            if (other->m_alive && other->m_type->goodGuy != m_type->goodGuy && other->IsActive() &&
                other->m_airborne && other->m_path && other->m_path->GetCount() > 0)
                RandomPicker::Add(static_cast<int>(i));
        }
        const int picked = RandomPicker::PickAndClear();
        if (picked >= 0)
            m_dogfightTarget = all[static_cast<size_t>(picked)];
    }
    Airplane* target = m_dogfightTarget;
    if (!target || !target->m_path || target->m_path->GetCount() == 0)
        return false;

    SplinePath& own = *m_path;
    SplinePath& theirs = *target->m_path;
    if (own.GetCount() == 0)
        return false;
    const float ownSegment = own.Values().segmentTime;
    const float theirSegment = theirs.Values().segmentTime;
    const float t1 = static_cast<float>(own.GetCount() - 1) * ownSegment;
    const float t2 = static_cast<float>(theirs.GetCount() - 1) * theirSegment;
    Vec3 aim;
    if (t1 > t2) {
        aim = theirs.PointFromEnd(0) + theirs.LastDirection() * ((t1 - t2) * theirs.Values().speed);
    } else if (t1 == t2) {
        aim = theirs.PointFromEnd(0);
    } else {
        const int ahead = theirSegment > 0 ? static_cast<int>(t1 / theirSegment) + 1 : 0;
        aim = theirs.GetControlPoint(std::min(ahead, theirs.GetCount() - 1));
    }
    if (platform::Length(aim - own.PointFromEnd(0)) < 1.5f * ownSegment * own.Values().speed) {
        m_dogfightTarget = nullptr;
        m_retargetWait = platform::GameRand() % 11 + 5;
    }
    return own.AddStepTowardPoint(aim, kPi, true, true, false);
}
