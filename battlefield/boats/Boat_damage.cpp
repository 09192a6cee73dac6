// A boat's damage: hit tests and explosions, the health of hull, stern and guns, destruction, sinking at
// sea or off the beach, leaving play with the kill credit, and the boat messages 0x202-0x205.
#include "battlefield/boats/Boat.h"

#include "battlefield/boats/BoatAirLink.h"
#include "battlefield/boats/BoatCargoLink.h"
#include "battlefield/boats/BoatGunType.h"
#include "battlefield/boats/BoatGunnery.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatMessages.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/mission/HitSender.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/mission/MissionLink.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathSync.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/Log.h"
#include "engine/math/GameRandom.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "engine/sound/SoundChannel.h"
#include "platform/math/VectorMath.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using platform::Matrix;
using platform::Vec3;

namespace {

void PutI16(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

uint32_t GetU32(const uint8_t* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

void PutF32(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(at, bits);
}

float GetF32(const uint8_t* at) {
    const uint32_t bits = GetU32(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The 0x203 fields, which 0x204 repeats at the same offsets.
void WriteHit(uint8_t* packet, int index, int node, const Vec3& point, float damage, bool armorPiercing) {
    PutI16(packet + 6, index);
    PutU32(packet + 8, static_cast<uint32_t>(node));
    PutF32(packet + 12, point.x);
    PutF32(packet + 16, point.y);
    PutF32(packet + 20, point.z);
    PutF32(packet + 24, damage);
    packet[28] = armorPiercing ? 1 : 0;
}

} // namespace

int Boat::HitTest(const Vec3& from, const Vec3& to, const BulletSlot& slot, Vec3* hitPoint) {
    int node = -1;
    Vec3 point;
    if (!m_model->IntersectSegmentNearest(from.x, from.y, from.z, to.x, to.y, to.z, &node, &point))
        return 0;
    BoatGunnery* gunnery = m_manager ? m_manager->GetGunnery() : nullptr;
    const float damage = gunnery ? gunnery->DirectDamage(slot) : 0.0f;
    if (damage > 0) {
        Log("boat %d %s damaged: node %d took %0.1f", m_index, m_type->GetName().c_str(), node,
            static_cast<double>(damage));
        const bool armorPiercing = gunnery->IsArmorPiercing(slot);
        if (!IsNetworked())
            TakeDamage(node, point, damage, armorPiercing);
        else if (!gunnery->IsRemote(slot))
            SendHitReport(node, point, damage, armorPiercing);
    }
    if (hitPoint) {
        Matrix world;
        m_model->GetNodeWorldMatrix(node, world);
        *hitPoint = platform::TransformPoint(point, world);
    }
    return (m_type->kind == PATROL_BOAT || m_type->kind == HIGGINS) ? 6 : 7;
}

void Boat::SendHitReport(int node, const Vec3& point, float damage, bool armorPiercing) {
    if (!g_netSession)
        return;
    uint8_t packet[kBoatHitSize] = {};
    WriteHit(packet, m_index, node, point, damage, armorPiercing);
    g_netSession->SendToHost(MSG_BOAT_HIT, packet, kBoatHitSize, 2, 2000);
}

void Boat::Splash(const Vec3& centre, float radius, float damage, bool armorPiercing, bool) {
    std::vector<int> nodes{m_type->hullCollisionNode, m_type->sternCollisionNode};
    for (int i = 0; i < m_type->gunMounts.Count(); ++i)
        nodes.push_back(m_type->gunMounts.Get(i)->collisionNode);
    for (int node : nodes) {
        if (node < 0)
            continue;
        Vec3 point;
        float factor = 0;
        if (!m_model->IntersectSphere(node, centre, radius, &point, &factor))
            continue;
        // The node takes its share of the damage, reported or applied alike.
        if (IsNetworked())
            SendHitReport(node, point, factor * damage, armorPiercing);
        else
            TakeDamage(node, point, factor * damage, armorPiercing);
    }
}

bool Boat::TakeDamage(int node, const Vec3& point, float damage, bool armorPiercing) {
    (void)point;
    const BoatType& type = *m_type;
    Log("boat %d %s node %d took %0.1f damage", m_index, type.GetName().c_str(), node,
        static_cast<double>(damage));
    const bool wasInPlay = m_alive;

    // The guns.
    bool gunNode = false;
    for (int i = 0; i < type.gunMounts.Count(); ++i) {
        const BoatGunMount& mount = *type.gunMounts.Get(i);
        if (mount.collisionNode != node)
            continue;
        gunNode = true;
        BoatGunState& gun = m_guns[static_cast<size_t>(i)];
        if (gun.health > 0) {
            gun.health -= damage;
            if (gun.health <= 0) {
                if (g_effectManager && mount.gunType && mount.gunType->explodeEffect)
                    g_effectManager->StartEffectOnNode(mount.gunType->explodeEffect, m_velocity, m_model,
                                                       mount.gunNode, {0, 0, 0});
                m_model->ShowNode(mount.gunNode, false);
                m_model->ShowNode(mount.barrelNode, false);
                m_model->SetNodeCollidable(mount.collisionNode, false);
            }
        }
        break;
    }

    // The hull and stern; only armour-piercing rounds harm the armoured kinds.
    const bool armoured = type.kind != PATROL_BOAT && type.kind != HIGGINS;
    if ((armorPiercing || !armoured) && IsAlive()) {
        if (node >= 0 && node == type.sternCollisionNode)
            m_sternHealth -= damage;
        else if (node == type.hullCollisionNode || !gunNode)
            m_hullHealth -= damage;
    }

    // The host decides the kill; a client applies the same tests so that its copy matches, but only the
    // host credits.
    const float fraction = type.health != 0 ? Health() / type.health : 0.0f;
    if (!IsNetClient()) {
        if (type.specialDeathHealthFraction == 0 && Health() <= 0) {
            Destroyed(false);
        } else {
            if (m_alive && fraction <= type.specialDeathHealthFraction)
                Remove(true);
            m_hullHealth = std::fmax(m_hullHealth, 0.1f);
            m_sternHealth = std::fmax(m_sternHealth, 0.1f);
        }
    } else {
        if (type.specialDeathHealthFraction == 0 && Health() <= 0) {
            Remove(true);
            // The sinking waits for the host's path.
            m_sinkTimer = FLT_MAX;
        } else if (type.specialDeathHealthFraction != 0) {
            if (m_alive && fraction <= type.specialDeathHealthFraction)
                Remove(true);
            m_hullHealth = std::fmax(m_hullHealth, 0.1f);
            m_sternHealth = std::fmax(m_sternHealth, 0.1f);
        }
    }
    return wasInPlay && !m_alive;
}

void Boat::StopEngine(bool withEffect) {
    if (!m_engine.channel)
        return;
    m_engine.Release();
    if (withEffect && g_effectManager && m_type->engineDying)
        g_effectManager->StartEffectOnNode(m_type->engineDying, m_velocity, m_model, 0, {0, 0, 0});
}

void Boat::Destroyed(bool beached) {
    Log("Boat %d %s destroyed", m_index, m_type->GetName().c_str());
    if (!m_path)
        return;
    if (m_alive) {
        StopEngine(true);
        Remove(true);
    }
    // A landing boat hit on the beach before its ramp is down lets its party go at once: they are ashore
    // already, and the sinking craft never lowers its ramp.
    if (m_landed && m_type->kind == HIGGINS && m_troopGroup >= 0 && !m_troopsDeployed) {
        if (BoatCargoLink* cargo = m_manager ? m_manager->GetCargoLink() : nullptr)
            cargo->DeployGroup(m_troopGroup);
        m_troopsDeployed = true;
    }
    const float segment = m_path->Values().segmentTime;
    m_sinkTimer = (1.0f - m_path->GetFraction()) * segment + 4.0f * segment;
    const bool host = !IsNetClient();
    const bool shore = host ? (m_state == BoatState::LandingRun && 6.0f * segment > m_landingTimer) : beached;
    m_state = BoatState::Sinking;
    if (shore) {
        m_path->Truncate(6);
        const float speed = m_path->Values().speed;
        m_path->Values().speed = m_type->driftSpeed;
        m_path->SetLastSegmentDirection(-m_path->LastDirection());
        m_path->SetDirection(-m_path->GetDirection());
        m_driftingBack = true;
        if (host)
            for (int i = 0; i < 3; ++i)
                m_path->AddTurnStep(0, 0, true, false, false);
        m_path->Values().speed = speed;
        m_sinkTimer += 3.0f * segment;
        m_path->Generate(true);
        m_sinkKind = SinkingAtShore;
    } else {
        if (host) {
            m_path->Truncate(6);
            m_path->Generate(true);
        }
        m_sinkKind = SinkingAtSea;
    }
}

void Boat::Remove(bool credited) {
    if (!m_alive)
        return;
    const BoatType& type = *m_type;
    const bool decides = !IsNetClient();
    PlayerLink* players = GetPlayerLink();
    MissionLink* mission = m_manager ? m_manager->GetMissionLink() : nullptr;
    if (decides && credited && players)
        players->CreditKill(type.scoringGroup, g_hitSender);
    m_alive = false;
    if (mission)
        mission->OnUnitKilled(m_type, credited, type.kind == CARGO_BOAT, 1);
    if (type.kind == HIGGINS && credited && mission) {
        TypeInfo* gunGuys = mission->GetGunGuys();
        mission->OnUnitKilled(gunGuys, credited, false, type.numTroops);
        BoatCargoLink* cargo = m_manager->GetCargoLink();
        if (decides && players && cargo) {
            const int g = static_cast<int>(static_cast<float>(type.numTroops) *
                                           Uniform(type.gunGuyFraction.min, type.gunGuyFraction.max));
            ScoringGroup* gunGroup = cargo->GetScoringGroup(gunGuys);
            ScoringGroup* mortarGroup = cargo->GetScoringGroup(mission->GetMortarGuys());
            for (int i = 0; i < g; ++i)
                players->CreditKill(gunGroup, g_hitSender);
            for (int i = g; i < type.numTroops; ++i)
                players->CreditKill(mortarGroup, g_hitSender);
        }
    }
    if (type.kind == CARRIER) {
        const int n = m_planesPerWave * m_wavesLeft;
        if (n > 0) {
            if (mission)
                mission->OnUnitKilled(m_planeType, credited, false, n);
            BoatAirLink* air = m_manager ? m_manager->GetAirLink() : nullptr;
            if (credited && decides && players && air) {
                ScoringGroup* group = air->GetScoringGroup(m_planeType);
                for (int i = 0; i < n; ++i)
                    players->CreditKill(group, g_hitSender);
            }
        }
        m_wavesLeft = 0;
    }
    if (type.kind == LCT && credited) {
        if (BoatCargoLink* cargo = m_manager ? m_manager->GetCargoLink() : nullptr)
            for (Tank* tank : m_tanks)
                cargo->Kill(tank, true);
        m_tanks.clear();
    }
    if (type.kind == CARRIER) {
        if (BoatAirLink* air = m_manager ? m_manager->GetAirLink() : nullptr)
            for (Airplane* plane : m_carrierPlanes)
                air->Kill(plane, credited);
        m_carrierPlanes.clear();
    }
}

void Boat::UpdateSinkAnimation(float dt) {
    if (m_model->GetAnimation() != 0)
        return;
    m_sinkTimer -= dt;
    const bool atStart = m_model->IsAtAnimationStart();
    const bool atEnd = m_model->IsAtAnimationEnd();
    if (m_sinkTimer > m_type->timeBeforeStopToStartSinking || !(atStart || atEnd))
        return;
    const BoatType& type = *m_type;
    const Model* model = type.model;
    const bool rampLength = model && model->GetAnimationEnd(0) > model->GetAnimationStart(0);
    int animation = -1;
    if (type.SinkAnimation(kSinkShore) >= 0 && rampLength && atEnd) {
        animation = type.SinkAnimation(kSinkShore);
    } else {
        const bool left = platform::Cross(m_direction, m_position).z < 0;
        if (m_hullHealth <= 0)
            animation = type.SinkAnimation(left ? kSinkHullLeft : kSinkHullRight);
        else
            animation = type.SinkAnimation(left ? kSinkSternLeft : kSinkSternRight);
    }
    if (animation < 1)
        return;
    m_model->SetAnimation(animation);
    m_model->SetLoop(false);
    m_model->SetSpeed(Uniform(type.sinkRate.min, type.sinkRate.max));
    if (g_effectManager && type.bubblySound)
        g_effectManager->PlayCreak(type.bubblySound, m_position, m_model->GetAnimationDuration());
}

void Boat::ApplyHitReport(NetMessage* message, bool host) {
    const uint8_t* d = message->Data();
    const int node = static_cast<int32_t>(GetU32(d + 8));
    const Vec3 point{GetF32(d + 12), GetF32(d + 16), GetF32(d + 20)};
    const float damage = GetF32(d + 24);
    const bool armorPiercing = d[28] != 0;
    // Damage that heals, is not a number, or names a node the model does not have is refused.
    if (!std::isfinite(damage) || damage < 0 || node < 0 || node >= m_model->GetNodeCount())
        return;
    if (host) {
        g_hitSender = message->sender;
        const bool killed = TakeDamage(node, point, damage, armorPiercing);
        if (killed)
            ShowKillLine(message->sender, m_type->GetName().c_str());
        uint8_t packet[kBoatDamageSize] = {};
        WriteHit(packet, m_index, node, point, damage, armorPiercing);
        PutU32(packet + 29, killed ? message->sender : 0);
        if (g_netSession)
            g_netSession->SendToAll(MSG_BOAT_DAMAGE, packet, kBoatDamageSize, 11, 0);
        g_hitSender = 0;
    } else {
        TakeDamage(node, point, damage, armorPiercing);
        const uint32_t killer = GetU32(d + 29);
        if (killer != 0)
            ShowKillLine(killer, m_type->GetName().c_str());
    }
}

void Boat::HandleNetMessage(NetMessage* message) {
    // The session has refused the path, damage and landing messages the host did not send.
    const uint8_t* d = message->Data();
    const bool host = IsNetHost();
    const bool client = IsNetClient();
    switch (message->id) {
    case MSG_BOAT_SYNC: {
        if (!client || message->size < kBoatSyncSize || !m_path)
            return;
        const uint8_t sinkKind = d[18];
        if (sinkKind > SinkingAtShore)
            return;
        PathSync sync;
        if (!sync.Read(d, message->size, kBoatPathSync))
            return;
        if (sync.ApplyTo(*m_path))
            SetActive(true);
        if (sinkKind != m_sinkKind && m_sinkKind == NotSinking)
            Destroyed(sinkKind == SinkingAtShore);
        break;
    }
    case MSG_BOAT_HIT:
        if (host && message->size >= kBoatHitSize)
            ApplyHitReport(message, true);
        break;
    case MSG_BOAT_DAMAGE:
        if (client && message->size >= kBoatDamageSize)
            ApplyHitReport(message, false);
        break;
    case MSG_BOAT_LANDED:
        if (client && message->size >= kBoatLandedSize)
            Land();
        break;
    default:
        break;
    }
}
