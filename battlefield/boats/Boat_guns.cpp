// A boat's guns: picking targets, turning within their arcs, firing periods and pauses, and the rounds.
#include "battlefield/boats/Boat.h"

#include "battlefield/boats/BoatAirLink.h"
#include "battlefield/boats/BoatGunType.h"
#include "battlefield/boats/BoatGunnery.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/mission/PlayerLink.h"
#include "engine/core/Log.h"
#include "engine/math/GameRandom.h"
#include "engine/math/MathUtil.h"
#include "engine/math/RandomPicker.h"
#include "engine/model/ModelInstance.h"
#include "platform/math/VectorMath.h"

#include <cmath>
#include <numbers>

using platform::Matrix;
using platform::Vec3;

namespace {

float HorizontalDistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

Vec3 Boat::NodeWorldPosition(int node) {
    Vec3 position;
    m_model->GetNodePosition(node, position);
    return position;
}

void Boat::UpdateGuns(float dt) {
    const bool wasSlow = m_slowEnough;
    m_slowEnough = m_speed < m_type->speedThresholdForGuns;
    if (m_slowEnough && !wasSlow)
        if (PlayerLink* players = GetPlayerLink())
            m_aimPoint = players->PickEnemyAimPoint();
    m_gunsAlive = false;
    for (int i = 0; i < m_type->gunMounts.Count(); ++i) {
        if (m_guns[static_cast<size_t>(i)].health <= 0)
            continue;
        m_gunsAlive = true;
        UpdateGun(i, dt);
    }
}

void Boat::UpdateGun(int i, float dt) {
    const BoatGunMount& mount = *m_type->gunMounts.Get(i);
    BoatGunState& gun = m_guns[static_cast<size_t>(i)];
    const BoatGunType* gunType = mount.gunType;
    if (!gunType)
        return;
    if (m_manager && m_manager->IsTurretDebug())
        SetGunAngles(i, mount.allowedYaw.RandomAngle(), 0.0f);

    // Target.
    Vec3 target, targetVelocity;
    const Vec3 gunPosition = NodeWorldPosition(mount.gunNode);
    if (gunType->kind == ANTI_AIRCRAFT) {
        BoatAirLink* air = m_manager ? m_manager->GetAirLink() : nullptr;
        if (!air)
            return;
        std::vector<BoatAirTarget> planes;
        air->GetFriendlyPlanes(planes);
        const float rangeSq = gunType->range * gunType->range;
        const BoatAirTarget* current = nullptr;
        for (const BoatAirTarget& plane : planes)
            if (plane.plane == gun.target && HorizontalDistanceSq(plane.position, gunPosition) <= rangeSq)
                current = &plane;
        if (!current) {
            gun.target = nullptr;
            for (size_t k = 0; k < planes.size(); ++k)
                if (HorizontalDistanceSq(planes[k].position, gunPosition) <= rangeSq)
                    RandomPicker::Add(static_cast<int>(k));
            const int picked = RandomPicker::PickAndClear();
            if (picked < 0)
                return;
            current = &planes[static_cast<size_t>(picked)];
            gun.target = current->plane;
            gun.aimState = Turning;
        }
        target = current->position;
        targetVelocity = current->velocity;
    } else {
        if (!m_slowEnough) {
            gun.aimState = Turning;
            return;
        }
        target = m_aimPoint;
    }

    // Aim.
    BoatGunnery* gunnery = m_manager ? m_manager->GetGunnery() : nullptr;
    if (!gunnery)
        return;
    const float t = gunnery->FlightTime(gunPosition, target, gunType->muzzleSpeed, 1.0f);
    const Vec3 v = gunnery->SolveBallisticVelocity(gunType->bulletType, gunPosition, m_velocity, target,
                                                   targetVelocity, t);
    Matrix root;
    m_model->GetNodeWorldMatrix(0, root);
    const Vec3 w = platform::TransformDirection(platform::Normalized(v), platform::Transposed(root));
    const float wantedYaw = mount.allowedYaw.Normalize(std::atan2(-w.x, w.y));
    const float wantedPitch = mount.pitchArc.Normalize(std::asin(std::fmax(-1.0f, std::fmin(1.0f, w.z))));
    if (!mount.allowedYaw.Contains(wantedYaw)) {
        gun.aimState = Turning;
        return;
    }

    // Turning.
    if (gun.aimState == Turning) {
        const float step = dt * gunType->turnRate;
        const float yaw = mount.allowedYaw.TurnTowards(wantedYaw, gun.yaw, step);
        const float pitch = mount.pitchArc.TurnTowards(wantedPitch, gun.pitch, step);
        SetGunAngles(i, yaw, pitch);
        if (std::fabs(mount.allowedYaw.Normalize(yaw) - wantedYaw) < 0.00001f &&
            std::fabs(mount.pitchArc.Normalize(pitch) - wantedPitch) < 0.00001f)
            gun.aimState = OnTarget;
    } else {
        SetGunAngles(i, wantedYaw, wantedPitch);
    }
    if (gun.aimState != OnTarget)
        return;

    // Firing periods and pauses.
    if (!gun.active) {
        gun.activityTimer -= dt;
        if (gun.activityTimer > 0)
            return;
        gun.active = true;
        gun.activityTimer = Uniform(gunType->activeTime.min, gunType->activeTime.max);
    }
    gun.activityTimer -= dt;
    if (gun.activityTimer <= 0) {
        gun.active = false;
        gun.activityTimer = Uniform(gunType->inactiveTime.min, gunType->inactiveTime.max);
        return;
    }
    gun.fireTimer -= dt;
    if (gun.fireTimer > 0)
        return;
    gun.fireTimer = Uniform(gunType->rateOfFire.min, gunType->rateOfFire.max);
    bool fired = false;
    for (int muzzleNode : mount.muzzleNodes) {
        const Vec3 muzzle = NodeWorldPosition(muzzleNode);
        if (SegmentBlocked(muzzle, target))
            continue;
        const float flight = gunnery->FlightTime(muzzle, target, gunType->muzzleSpeed, 1.0f);
        const Vec3 velocity = gunnery->SolveBallisticVelocity(gunType->bulletType, muzzle, m_velocity, target,
                                                              targetVelocity, flight) +
                              m_velocity;
        gunnery->Fire(gunType->bulletType, muzzle, velocity);
        fired = true;
        if (g_effectManager && gunType->fireEffect)
            g_effectManager->StartEffectOnNode(gunType->fireEffect, m_velocity, m_model, muzzleNode,
                                               {0, 0, 0});
    }
    if (fired && !gun.hasFired) {
        gun.hasFired = true;
        constexpr float kDegrees = 180 / std::numbers::pi_v<float>;
        const float turned = std::fabs(AngleDifference(gun.yaw * kDegrees, gun.restYaw * kDegrees));
        Log("Boat %d %s gun %d opens fire: %s, turned %.0f degrees from its rest, the boat at %.0f, %.0f",
            m_index, m_type->GetName().c_str(), i,
            gunType->bulletType ? gunType->bulletType->GetName().c_str() : "", turned, m_position.x,
            m_position.y);
    }
}

bool Boat::SegmentBlocked(const Vec3& from, const Vec3& to) {
    if (g_ocean) {
        Vec3 hit;
        int kind = 0;
        if (g_ocean->IntersectSegment(from, to, &hit, &kind))
            return true;
    }
    if (!m_manager)
        return false;
    for (int i = 0; i < m_manager->GetBoatCount(); ++i) {
        Boat* other = m_manager->GetBoat(i);
        if (!other || other == this)
            continue;
        int node = -1;
        Vec3 point;
        if (other->GetModel()->IntersectSegment(from.x, from.y, from.z, to.x, to.y, to.z, &node, &point))
            return true;
    }
    return false;
}
