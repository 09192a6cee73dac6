// A tank's hits and damage: the projectile and splash tests, the damage zones, the kill, and the hit and
// damage messages.
#include "battlefield/bullets/ImpactKind.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/mission/HitSender.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/mission/MissionLink.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathSync.h"
#include "battlefield/paths/SplinePath.h"
#include "battlefield/tanks/LandingCraftLink.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankMessages.h"
#include "battlefield/tanks/TankType.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "engine/sound/SoundChannel.h"
#include "platform/math/VectorMath.h"

#include <cmath>

using platform::Matrix;
using platform::Vec3;

namespace {

// The fields shared by the hit and damage messages; false for a packet that would do harm: too short, a
// zone outside 0-3, a point or damage that is not finite, a negative damage (it would heal).
struct TankHitFields {
    int zone = 0;
    Vec3 point;
    float damage = 0;
    bool armorPiercing = false;

    bool Read(const NetMessage& message, int length) {
        if (message.size < length)
            return false;
        const uint8_t* data = message.Data();
        zone = static_cast<int32_t>(NetGetU32(data + kTankZoneOffset));
        point = {NetGetF32(data + kTankPointOffset), NetGetF32(data + kTankPointOffset + 4),
                 NetGetF32(data + kTankPointOffset + 8)};
        damage = NetGetF32(data + kTankDamageValueOffset);
        armorPiercing = data[kTankArmorOffset] != 0;
        return zone >= kTankZoneBase && zone <= kTankZoneNone && std::isfinite(point.x) &&
               std::isfinite(point.y) && std::isfinite(point.z) && std::isfinite(damage) && damage >= 0.0f;
    }
    void Write(uint8_t* packet, int index) const {
        NetPutU16(packet + kTankIndexOffset, static_cast<uint32_t>(index));
        NetPutU32(packet + kTankZoneOffset, static_cast<uint32_t>(zone));
        NetPutF32(packet + kTankPointOffset, point.x);
        NetPutF32(packet + kTankPointOffset + 4, point.y);
        NetPutF32(packet + kTankPointOffset + 8, point.z);
        NetPutF32(packet + kTankDamageValueOffset, damage);
        packet[kTankArmorOffset] = armorPiercing ? 1 : 0;
    }
};

} // namespace

int Tank::HitTest(const Vec3& start, const Vec3& end, float damage, bool armorPiercing, bool remote,
                  Vec3* hitPoint) {
    if (!IsActive())
        return kImpactNone;
    int node = -1;
    Vec3 local;
    if (!m_instance->IntersectSegment(start.x, start.y, start.z, end.x, end.y, end.z, &node, &local))
        return kImpactNone;
    int zone = kTankZoneNone;
    for (int z = 0; z < kTankZoneCount; ++z)
        if (node == m_type->zones[z].collisionNode) {
            zone = z;
            break;
        }
    // The node's world matrix first: single play applies the damage at once, which may hide the node.
    Matrix world;
    m_instance->GetNodeWorldMatrix(node, world);
    if (IsNetworked()) {
        if (!remote)
            Report(zone, local, damage, armorPiercing);
    } else {
        TakeDamage(zone, local, damage, armorPiercing);
    }
    if (hitPoint)
        *hitPoint = platform::TransformPoint(local, world);
    return kImpactTank;
}

void Tank::Splash(const Vec3& centre, float radius, float damage, bool armorPiercing, bool) {
    for (int zone = 0; zone < kTankZoneCount; ++zone) {
        Vec3 contact;
        float factor = 0;
        if (!m_instance->IntersectSphere(m_type->zones[zone].node, centre, radius, &contact, &factor))
            continue;
        if (IsNetworked())
            Report(zone, contact, factor * damage, armorPiercing);
        else
            TakeDamage(zone, contact, factor * damage, armorPiercing);
    }
}

void Tank::Report(int zone, const Vec3& point, float damage, bool armorPiercing) {
    if (!g_netSession)
        return;
    uint8_t packet[kTankHitLength] = {};
    TankHitFields fields{zone, point, damage, armorPiercing};
    fields.Write(packet, m_index);
    g_netSession->SendToAll(MSG_TANK_HIT, packet, kTankHitLength, kTankHitFlags, kTankHitTimeoutMs);
}

void Tank::SendDamage(int zone, const Vec3& point, float damage, bool armorPiercing, uint32_t killer) {
    if (!g_netSession)
        return;
    uint8_t packet[kTankDamageLength] = {};
    TankHitFields fields{zone, point, damage, armorPiercing};
    fields.Write(packet, m_index);
    NetPutU32(packet + kTankKillerOffset, killer);
    g_netSession->SendToAll(MSG_TANK_DAMAGE, packet, kTankDamageLength, kTankDamageFlags,
                            kTankDamageTimeoutMs);
}

bool Tank::TakeDamage(int zone, const Vec3&, float damage, bool armorPiercing) {
    if (!armorPiercing)
        damage = 0;
    const bool wasAlive = m_alive;
    bool baseDestroyed = false;
    bool turretDestroyed = false;
    if (zone == kTankZoneBase) {
        if (m_baseHealth > 0) {
            m_baseHealth -= damage;
            baseDestroyed = m_baseHealth <= 0;
        }
    } else if (zone == kTankZoneTurret || zone == kTankZoneBarrel) {
        if (m_turretHealth > 0) {
            m_turretHealth -= damage;
            turretDestroyed = m_turretHealth <= 0;
        }
    }
    if (!baseDestroyed && !turretDestroyed)
        return false;

    bool complete = false;
    if (!m_onLand) {
        m_onLand = true;
        complete = true;
    } else if (LandingCraftLink* craft = m_manager.GetLandingCraftLink()) {
        complete = craft->IsLandingCraftNear(m_position, kCraftBlastDistanceSquared);
    }
    if (complete) {
        Kill(true);
        SetActive(false);
        if (m_type->totallyExplodeEffect && g_effectManager)
            g_effectManager->TriggerEffect(m_type->totallyExplodeEffect, m_position, m_velocity);
    } else {
        KnockOut(baseDestroyed);
    }
    return wasAlive && !m_alive;
}

void Tank::KnockOut(bool baseDestroyed) {
    Kill(true);
    m_driving = false;
    if (!IsNetClient() && m_path) {
        m_path->Truncate(6);
        m_pathMode = kPathStopping;
        m_path->Generate(false);
    }
    m_turretWorking = false;
    const TankZoneNodes* zones = m_type->zones;
    EffectType* effect = m_type->baseExplodeEffect;
    int effectNode = zones[kTankZoneBase].node;
    if (!baseDestroyed) {
        for (int zone : {kTankZoneTurret, kTankZoneBarrel}) {
            m_instance->ShowNode(zones[zone].node, false);
            m_instance->SetNodeCollidable(zones[zone].collisionNode, false);
        }
        effect = m_type->turretExplodeEffect;
        effectNode = zones[kTankZoneTurret].node;
    }
    if (effect && g_effectManager)
        g_effectManager->StartEffectOnNode(effect, m_velocity, m_instance, effectNode, {0, 0, 0});
    if (m_type->normalTexture && m_type->charredTexture)
        m_instance->ReplaceTexture(m_type->normalTexture, m_type->charredTexture);
}

bool Tank::Kill(bool credited) {
    if (!m_alive)
        return false;
    if (credited && !IsNetClient())
        if (PlayerLink* players = GetPlayerLink())
            players->CreditKill(m_type->scoringGroup, g_hitSender);
    m_alive = false;
    if (m_engineChannel.channel) {
        m_engineChannel.Release();
        if (m_type->engineDying && g_effectManager)
            g_effectManager->StartEffectOnNode(m_type->engineDying, m_velocity, m_instance, 0, {0, 0, 0});
    }
    m_idleChannel.Release();
    // Only a destroyed tank counts for the mission. One removed without credit (lost with its craft, or
    // far out on a client, where the host's copy drives on) is not reported: a client would otherwise
    // count a tank the host never counts.
    if (MissionLink* mission = m_manager.GetMissionLink(); mission && credited)
        mission->OnUnitKilled(m_type, true, false, 1);
    return true;
}

void Tank::HandleNetMessage(NetMessage* message) {
    const bool client = IsNetClient();
    const bool host = IsNetHost();
    switch (message->id) {
    case MSG_TANK_SYNC: {
        PathSync sync;
        if (!client || !m_path || !sync.Read(message->Data(), message->size, kTankPathSync))
            return;
        if (sync.ApplyTo(*m_path))
            m_onLand = true;
        return;
    }
    case MSG_TANK_HIT: {
        TankHitFields fields;
        if (!host || !fields.Read(*message, kTankHitLength))
            return;
        g_hitSender = message->sender;
        const bool died = TakeDamage(fields.zone, fields.point, fields.damage, fields.armorPiercing);
        if (died)
            ShowKillLine(message->sender, m_type->GetName().c_str());
        SendDamage(fields.zone, fields.point, fields.damage, fields.armorPiercing,
                   died ? message->sender : 0);
        g_hitSender = 0;
        return;
    }
    case MSG_TANK_DAMAGE: {
        TankHitFields fields;
        if (!fields.Read(*message, kTankDamageLength))
            return;
        TakeDamage(fields.zone, fields.point, fields.damage, fields.armorPiercing);
        const uint32_t killer = NetGetU32(message->Data() + kTankKillerOffset);
        if (killer != 0)
            ShowKillLine(killer, m_type->GetName().c_str());
        return;
    }
    default:
        return;
    }
}
