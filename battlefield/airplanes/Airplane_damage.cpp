// The airplane's damage: hit tests and splashes against its sections, section destruction with debris and
// the crash path, the one kill report, and the messages 0x102-0x105.
#include "battlefield/airplanes/Airplane.h"

#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneMessages.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/mission/HitSender.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/mission/MissionLink.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathSync.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/Log.h"
#include "engine/math/GameRandom.h"
#include "engine/math/MathUtil.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>

using platform::Matrix;
using platform::Vec3;

namespace {

constexpr int kCrashSteps = 500;
constexpr float kCrashFloor = -2000.0f;

// The fields 6-28 that the hit and the damage message share.
struct HitFields {
    int section = 0;
    Vec3 point;
    float damage = 0;
    bool armorPiercing = false;

    void Write(uint8_t* message, int id) const {
        NetPutU16(message + 6, static_cast<uint32_t>(id));
        NetPutU32(message + 8, static_cast<uint32_t>(section));
        NetPutF32(message + 12, point.x);
        NetPutF32(message + 16, point.y);
        NetPutF32(message + 20, point.z);
        NetPutF32(message + 24, damage);
        message[28] = armorPiercing ? 1 : 0;
    }
    void Read(const uint8_t* message) {
        section = static_cast<int32_t>(NetGetU32(message + 8));
        point = {NetGetF32(message + 12), NetGetF32(message + 16), NetGetF32(message + 20)};
        damage = NetGetF32(message + 24);
        armorPiercing = message[28] != 0;
    }
};

} // namespace

ImpactKind Airplane::HitTest(const Vec3& from, const Vec3& to, const BulletSlot& slot, Vec3* hitPoint) {
    if (!m_active || !m_instance)
        return kImpactNone;
    int node = -1;
    Vec3 local;
    if (!m_instance->IntersectSegment(from.x, from.y, from.z, to.x, to.y, to.z, &node, &local))
        return kImpactNone;
    int section = -1;
    for (int s = 0; s < kAirplaneSectionCount; ++s)
        if (m_type->sections[s].present && m_type->sections[s].collisionNode == node) {
            section = s;
            break;
        }
    if (section >= 0 && slot.type) {
        const float damage = slot.type->damage;
        const bool armorPiercing = slot.type->armorPiercing;
        if (IsNetworked()) {
            if (!slot.remote) {
                uint8_t message[kAirplaneHitSize] = {};
                HitFields{section, local, damage, armorPiercing}.Write(message, m_id);
                g_netSession->SendToHost(MSG_AIRPLANE_HIT, message, kAirplaneHitSize, kAirplaneHitFlags,
                                         kAirplaneHitTimeout);
            }
        } else {
            Log("%s hit on section %d", m_type->GetName().c_str(), section);
            ApplyDamage(section, local, damage, armorPiercing);
        }
    }
    Matrix world;
    m_instance->GetNodeWorldMatrix(node, world);
    if (hitPoint)
        *hitPoint = platform::TransformPoint(local, world);
    return kImpactAirplane;
}

void Airplane::Splash(const Vec3& centre, float radius, float damage, bool armorPiercing, bool) {
    if (!m_active || !m_instance)
        return;
    for (int s = 0; s < kAirplaneSectionCount; ++s) {
        const AirplaneSectionInfo& section = m_type->sections[s];
        if (!section.present || section.collisionNode < 0)
            continue;
        Vec3 point;
        float factor = 0;
        if (!m_instance->IntersectSphere(section.collisionNode, centre, radius, &point, &factor))
            continue;
        Log("%s splashed on section %d", m_type->GetName().c_str(), s);
        TakeHit(s, point, factor * damage, armorPiercing);
    }
}

void Airplane::TakeHit(int section, const Vec3& localPoint, float damage, bool armorPiercing) {
    if (IsNetworked()) {
        uint8_t message[kAirplaneHitSize] = {};
        HitFields{section, localPoint, damage, armorPiercing}.Write(message, m_id);
        g_netSession->SendToHost(MSG_AIRPLANE_HIT, message, kAirplaneHitSize, kAirplaneHitFlags,
                                 kAirplaneHitTimeout);
        return;
    }
    Log("%s hit on section %d", m_type->GetName().c_str(), section);
    ApplyDamage(section, localPoint, damage, armorPiercing);
}

bool Airplane::ApplyDamage(int section, const Vec3& localPoint, float damage, bool) {
    Log("%s applying %0.1f damage on section %d", m_type->GetName().c_str(), static_cast<double>(damage),
        section);
    if (section < 0 || section >= kAirplaneSectionCount)
        return false;
    bool killed = false;
    if (m_sectionHealth[section] > 0) {
        m_sectionHealth[section] -= damage;
        if (m_sectionHealth[section] <= 0)
            killed = DestroySection(section);
    }
    if (m_type->planeSmokeEffect && g_effectManager)
        g_effectManager->StartEffectOnNode(m_type->planeSmokeEffect, m_velocity, m_instance,
                                           m_type->sections[section].collisionNode, localPoint);
    // Only a running engine starts to sputter: a dead one (its channels given back) stays dead.
    if (m_engineState == EngineRunning) {
        static const int kOrder[kAirplaneSectionCount] = {kSectionNose, kSectionFuselage, kSectionRightWing,
                                                          kSectionLeftWing, kSectionTail};
        for (int s : kOrder)
            if (m_sectionHealth[s] < m_type->startHealth[s] * 0.5f) {
                SetEngineState(EngineSputtering);
                break;
            }
    }
    return killed;
}

bool Airplane::DestroySection(int section) {
    const bool killed = Kill(true);
    int s = section;
    if (!m_airborne) {
        m_airborne = true;
        s = kSectionFuselage;
    }
    if (m_intact) {
        Log("%s destroyed (because section %d destroyed)", m_type->GetName().c_str(), s);
        for (int node : m_type->thrustNodes)
            m_instance->ShowNode(node, false);
        for (int part : {kSectionFuselage, kSectionNose, kSectionTail})
            for (int node : m_type->sections[part].nodes)
                m_instance->SetNodeTwoSided(node, true);
        m_flightMode = Straight;
        if (!IsNetClient()) {
            const int k = m_type->goodGuy ? platform::GameRand() % 4 + 1 : s;
            if (k != 0)
                PlanCrash(k);
        }
    }
    m_intact = false;

    if (!m_type->goodGuy) {
        for (int node : m_type->sections[s].nodes) {
            m_instance->SetNodeIdentity(node, true);
            m_instance->DetachNode(node);
            DebrisPiece piece;
            piece.node = node;
            piece.velocity = m_velocity * (0.7f + 0.6f * Random01());
            piece.acceleration = s == kSectionRightWing || s == kSectionLeftWing ? -150.0f : 0.0f;
            for (float& rate : piece.spin)
                rate = Random01() * kPi - kPi * 0.5f;
            m_debris.push_back(piece);
            if (m_type->planeFireEffect && g_effectManager)
                g_effectManager->StartEffectOnNode(m_type->planeFireEffect, m_velocity, m_instance, node,
                                                   {0, 0, 0});
        }
    }
    const bool fuselageStands = m_sectionHealth[kSectionFuselage] > 0;
    if ((s == kSectionFuselage || fuselageStands) && m_type->planeExplodeEffect && g_effectManager)
        g_effectManager->StartEffectOnNode(m_type->planeExplodeEffect, m_velocity, m_instance, 0, {0, 0, 0});
    if (s != kSectionFuselage && fuselageStands && m_type->planeFireEffect && g_effectManager)
        g_effectManager->StartEffectOnNode(m_type->planeFireEffect, m_velocity, m_instance,
                                           m_type->smokeNodes[s], {0, 0, 0});

    if (m_type->goodGuy) {
        SetEngineState(s == kSectionFuselage || s == kSectionNose ? EngineDead : EngineSputtering);
    } else if (s != kSectionFuselage) {
        SetEngineState(s == kSectionNose ? EngineDead : EngineSputtering);
    } else {
        m_wreckVisible = false;
        for (int other = 0; other < kAirplaneSectionCount; ++other) {
            if (other == kSectionFuselage || !m_type->sections[other].present || m_sectionHealth[other] <= 0)
                continue;
            m_sectionHealth[other] = 0;
            DestroySection(other);
        }
        SetEngineState(EngineDead);
    }
    return killed;
}

void Airplane::PlanCrash(int k) {
    if (!m_path)
        return;
    SplinePath& path = *m_path;
    path.Truncate(std::min(path.GetCount(), 6));
    PathValues& values = path.Values();
    const float rollFactor = m_type->rollFactor;
    if (k == 1 || k == 2) {
        const float roll = 7.0f * values.speed * rollFactor;
        m_roll.Init(50.0f, roll, roll);
        for (int i = 0; i < 3; ++i)
            m_roll.Push(rollFactor);
    } else if (k == 3) {
        values.minRange = 0;
        values.maxRange *= 2.0f;
        values.minAltitude = -4000.0f;
        values.maxAltitude = -3000.0f;
    }
    int steps = 0;
    while (steps < kCrashSteps && path.GetCount() > 0 && path.PointFromEnd(0).z >= kCrashFloor) {
        ++steps;
        switch (k) {
        case 1:
        case 2:
            values.speed += std::sin(values.climbLimit) * 600.0f;
            path.AddTurnStep(k == 1 ? -0.3f : 0.3f, -1.0f, true, false, false);
            break;
        case 3:
            path.AddForwardStep(false, true);
            break;
        default:
            values.speed += std::sin(2.0f * values.climbLimit) * 600.0f;
            path.AddTurnStep(0.0f, -2.0f, true, false, false);
            break;
        }
    }
    if (path.GetCount() > 0 && path.PointFromEnd(0).z >= kCrashFloor) {
        Vec3 last = path.PointFromEnd(0);
        last.z = -3000.0f;
        for (int i = 0; i < 10; ++i)
            path.AddControlPoint(last, false);
    }
}

bool Airplane::Kill(bool credited) {
    SetEngineState(EngineDead);
    if (!m_alive)
        return false;
    // Only hostile kills score: a good guy shot down by the enemy credits nobody.
    if (!IsNetClient() && credited && !m_type->goodGuy)
        if (PlayerLink* players = GetPlayerLink())
            players->CreditKill(m_type->scoringGroup, g_hitSender);
    m_alive = false;
    if (MissionLink* mission = g_airplaneManager ? g_airplaneManager->GetMissionLink() : nullptr)
        mission->OnUnitKilled(m_type, credited, m_type->kind == TRANSPORT, 1);
    if (m_type->goodGuy)
        if (PlayerLink* players = GetPlayerLink()) {
            int slot = 3;
            if (m_type->kind == FIGHTER)
                slot = 0;
            else if (m_type->kind == DIVE_BOMBER)
                slot = 1;
            else if (m_type->kind == BOMBER)
                slot = 2;
            players->SpecialAttackPlaneDone(slot, credited);
        }
    return true;
}

void Airplane::HandleNetMessage(NetMessage* message) {
    // The session has refused the path, damage and end messages the host did not send.
    switch (message->id) {
    case MSG_AIRPLANE_SYNC:
        HandleSync(*message);
        break;
    case MSG_AIRPLANE_HIT:
        HandleHit(*message);
        break;
    case MSG_AIRPLANE_DAMAGE:
        HandleDamage(*message);
        break;
    case MSG_AIRPLANE_DESTROYED:
        if (IsNetClient() && message->size >= kAirplaneDestroyedSize) {
            SetActive(false);
            Kill(false);
        } else {
            Log("Airplane %d: refused end message from %u", m_id, message->sender);
        }
        break;
    default:
        break;
    }
}

void Airplane::HandleSync(const NetMessage& message) {
    if (!IsNetClient() || !m_path)
        return;
    PathSync sync;
    if (!sync.Read(message.Data(), message.size, kAirplanePathSync))
        return;
    if (sync.ApplyTo(*m_path)) {
        SetEngineState(EngineRunning);
        SetActive(true);
    }
}

namespace {

// A hit or damage the airplane can take: a present section (the one of a good guy), finite values, no
// negative damage.
bool AcceptableHit(const AirplaneType& type, const HitFields& hit) {
    if (hit.section < 0 || hit.section >= kAirplaneSectionCount || !type.sections[hit.section].present)
        return false;
    return std::isfinite(hit.point.x) && std::isfinite(hit.point.y) && std::isfinite(hit.point.z) &&
           std::isfinite(hit.damage) && hit.damage >= 0;
}

} // namespace

void Airplane::HandleHit(const NetMessage& message) {
    if (!g_netSession || !g_netSession->IsHost() || message.size < kAirplaneHitSize)
        return;
    HitFields hit;
    hit.Read(message.Data());
    if (!AcceptableHit(*m_type, hit)) {
        Log("Airplane %d: refused hit report from %u", m_id, message.sender);
        return;
    }
    g_hitSender = message.sender;
    const bool killed = ApplyDamage(hit.section, hit.point, hit.damage, hit.armorPiercing);
    if (killed)
        ShowKillLine(message.sender, m_type->GetName().c_str());
    uint8_t damage[kAirplaneDamageSize] = {};
    hit.Write(damage, m_id);
    NetPutU32(damage + 29, killed ? message.sender : 0);
    g_netSession->SendToAll(MSG_AIRPLANE_DAMAGE, damage, kAirplaneDamageSize, kAirplaneDamageFlags,
                            kAirplaneDamageTimeout);
    g_hitSender = 0;
}

void Airplane::HandleDamage(const NetMessage& message) {
    if (!IsNetClient() || message.size < kAirplaneDamageSize) {
        Log("Airplane %d: refused damage message from %u", m_id, message.sender);
        return;
    }
    HitFields hit;
    hit.Read(message.Data());
    if (!AcceptableHit(*m_type, hit)) {
        Log("Airplane %d: refused damage message from %u", m_id, message.sender);
        return;
    }
    ApplyDamage(hit.section, hit.point, hit.damage, hit.armorPiercing);
    const uint32_t killer = NetGetU32(message.Data() + 29);
    if (killer != 0)
        ShowKillLine(killer, m_type->GetName().c_str());
}
