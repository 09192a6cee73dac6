// A tank's gun: turret and barrel swung onto the aim point at the type's turn rate, and the shells fired
// from every muzzle once both are on target.
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankType.h"
#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/model/ModelInstance.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::Matrix;
using platform::Vec3;

namespace {

constexpr float kOnTarget = 0.00001f;

// How far apart two angles are, the shorter way round.
float AngleApart(float a, float b) {
    const float d = WrapAngle(a - b);
    return std::min(d, 2.0f * std::numbers::pi_v<float> - d);
}

float SignedAcos(float cosine, float sine) {
    const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    return sine < 0 ? -angle : angle;
}

// The node's custom matrix (the identity when it has none).
Matrix CustomMatrix(ModelInstance& instance, int node) {
    const NodeOverride* custom = instance.GetNodeOverride(node, false);
    return custom && custom->customMatrixOn ? custom->customMatrix : Matrix::Identity();
}

} // namespace

float Tank::GetTurretYaw() {
    const Matrix m = CustomMatrix(*m_instance, m_type->zones[kTankZoneTurret].node);
    return SignedAcos(m.m[0][0], m.m[0][1]);
}

float Tank::GetBarrelPitch() {
    const Matrix m = CustomMatrix(*m_instance, m_type->zones[kTankZoneBarrel].node);
    return SignedAcos(m.m[2][2], m.m[1][2]);
}

void Tank::AimAndFire(float dt) {
    const TankType& type = *m_type;
    const int turret = type.zones[kTankZoneTurret].node;
    const int barrel = type.zones[kTankZoneBarrel].node;
    Vec3 gun;
    m_instance->GetNodePosition(turret, gun);
    const float flight = FlightTime(gun, m_aimPoint, type.velocity, 1.0f);
    const Vec3 launch =
        SolveBallisticVelocity(type.bulletType, gun, m_velocity, m_aimPoint, {0, 0, 0}, flight);

    Matrix root;
    m_instance->GetNodeWorldMatrix(0, root);
    const Vec3 local = platform::TransformDirection(platform::Normalized(launch), platform::Transposed(root));
    const float yawTarget = type.turretArc.Normalize(std::atan2(-local.x, local.y));
    const float pitchTarget = type.barrelArc.Normalize(std::asin(std::clamp(local.z, -1.0f, 1.0f)));

    float yaw = yawTarget;
    float pitch = pitchTarget;
    if (m_aimState == kAimTurning) {
        // A turn rate of 0 lays the gun at once.
        if (type.turnRate != 0) {
            const float step = dt * type.turnRate;
            yaw = type.turretArc.TurnTowards(yawTarget, GetTurretYaw(), step);
            pitch = type.barrelArc.TurnTowards(pitchTarget, GetBarrelPitch(), step);
        }
        if (AngleApart(yaw, yawTarget) < kOnTarget && AngleApart(pitch, pitchTarget) < kOnTarget)
            m_aimState = kAimOnTarget;
    }
    m_instance->SetNodeMatrix(turret, platform::RotationZ(yaw));
    m_instance->SetNodeMatrix(barrel, platform::RotationX(pitch));

    if (m_aimState != kAimOnTarget)
        return;
    m_fireTimer -= dt;
    if (m_fireTimer > 0)
        return;
    m_fireTimer = type.reloadTime;
    if (!m_hasFired) {
        m_hasFired = true;
        Log("Tank %d %s opens fire: %s, its turret turned %.0f degrees from ahead", m_index,
            type.GetName().c_str(), type.bulletType ? type.bulletType->GetName().c_str() : "no shell",
            AngleApart(yaw, 0) * 180.0f / std::numbers::pi_v<float>);
    }
    for (int muzzle : type.muzzleNodes) {
        if (muzzle < 0)
            continue;
        Vec3 from;
        m_instance->GetNodePosition(muzzle, from);
        if (g_bulletManager)
            g_bulletManager->Fire(type.bulletType, from, launch + m_velocity, false, false, 0, {0, 0, 1});
        if (type.fireEffect && g_effectManager)
            g_effectManager->StartEffectOnNode(type.fireEffect, m_velocity, m_instance, muzzle, {0, 0, 0});
    }
}
