// The infantry manager: spawning and deploying landing parties, clearing, hits and splash, and the band
// 0x900 of the network.
#include "battlefield/infantry/InfantryManager.h"

#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryMessages.h"
#include "battlefield/infantry/Soldier.h"
#include "battlefield/mission/MissionLink.h"
#include "engine/core/Log.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/GameRandom.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"

#include <cmath>

InfantryManager* g_infantryManager = nullptr;

namespace {
bool FiniteAt(const uint8_t* at, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(NetGetF32(at + 4 * i)))
            return false;
    return true;
}

} // namespace

InfantryManager::InfantryManager() {
    g_infantryManager = this;
}

InfantryManager::~InfantryManager() {
    if (m_registered && g_netSession)
        g_netSession->RemoveListener(this);
    if (g_infantryManager == this)
        g_infantryManager = nullptr;
}

void InfantryManager::RegisterNetHandler() {
    if (!g_netSession)
        return;
    g_netSession->AddListener(this, 0xFF00, kInfantryBand, false);
    g_netSession->SetMessageMinLength(MSG_SOLDIER_NEW, kSoldierNewLength);
    g_netSession->SetMessageMinLength(MSG_SOLDIER_DEPLOY, kSoldierDeployLength);
    g_netSession->SetMessageMinLength(MSG_SOLDIER_HIT, kSoldierHitLength);
    g_netSession->SetMessageMinLength(MSG_SOLDIER_DAMAGE, kSoldierDamageLength);
    // Hits go to the host; everything else of the band is the host's word.
    g_netSession->SetHostOnly({MSG_SOLDIER_NEW, MSG_SOLDIER_DEPLOY, MSG_SOLDIER_DAMAGE});
    m_registered = true;
}

Soldier* InfantryManager::GetSoldier(int index) const {
    if (index < 0 || index >= static_cast<int>(m_soldiers.size()))
        return nullptr;
    return m_soldiers[static_cast<size_t>(index)];
}

Soldier* InfantryManager::SpawnSoldier(InfantryInfo* type, const platform::Vec3& position, int group) {
    if (IsNetHost()) {
        uint8_t buffer[kSoldierNewLength] = {};
        NetPutU32(buffer + 6, static_cast<uint32_t>(type->GetIndex()));
        NetPutU32(buffer + 10, static_cast<uint32_t>(group));
        NetPutF32(buffer + 14, position.x);
        NetPutF32(buffer + 18, position.y);
        NetPutF32(buffer + 22, position.z);
        g_netSession->SendToAll(MSG_SOLDIER_NEW, buffer, kSoldierNewLength, kSoldierNewFlags, 0);
    }
    // One line per soldier made, the host's at landing and a client's from 0x901: the machines' lists match.
    Log("New Soldier: %d %s", static_cast<int>(m_soldiers.size()), type->GetName().c_str());
    Soldier* soldier = new Soldier(type, position, static_cast<int>(m_soldiers.size()), group);
    m_soldiers.push_back(soldier);
    AddChild(soldier);
    return soldier;
}

int InfantryManager::SpawnGroup(int gunGuys, int mortarGuys, const platform::Vec3& centre,
                                const platform::Vec3& direction, float forwardSpread, float sideSpread) {
    platform::Vec3 side{direction.y, -direction.x, 0};
    const float length = std::sqrt(side.x * side.x + side.y * side.y);
    if (length > 0)
        side = side / length;
    InfantryInfo* riflemen = m_mission ? dynamic_cast<InfantryInfo*>(m_mission->GetGunGuys()) : nullptr;
    InfantryInfo* mortarMen = m_mission ? dynamic_cast<InfantryInfo*>(m_mission->GetMortarGuys()) : nullptr;
    const int group = m_nextGroup;
    auto place = [&](InfantryInfo* type) {
        const float s = sideSpread != 0 ? -sideSpread + Random01() * 2 * sideSpread : -sideSpread;
        const float f = forwardSpread != 0 ? forwardSpread * Random01() : 0.0f;
        const platform::Vec3 position = centre + direction * f + side * s;
        if (type)
            SpawnSoldier(type, position, group);
    };
    for (int i = 0; i < gunGuys; ++i)
        place(riflemen);
    for (int i = 0; i < mortarGuys; ++i)
        place(mortarMen);
    ++m_nextGroup;
    return group;
}

void InfantryManager::DeployGroup(int group) {
    if (IsNetHost()) {
        uint8_t buffer[kSoldierDeployLength] = {};
        NetPutU32(buffer + 6, static_cast<uint32_t>(group));
        g_netSession->SendToAll(MSG_SOLDIER_DEPLOY, buffer, kSoldierDeployLength, kSoldierDeployFlags, 0);
    }
    for (Soldier* soldier : m_soldiers)
        if (soldier && soldier->GetGroup() == group)
            soldier->Deploy();
}

void InfantryManager::Clear() {
    // During a walk of the tree (a mission cancelled from an update) the destruction waits for its end.
    for (Soldier* soldier : m_soldiers)
        SceneNode::DeleteNode(soldier);
    m_soldiers.clear();
    m_nextGroup = 0;
}

bool InfantryManager::AllDead() const {
    for (const Soldier* soldier : m_soldiers)
        if (soldier && soldier->IsAlive())
            return false;
    return true;
}

ImpactKind InfantryManager::HitTestShot(const platform::Vec3& stepStart, const platform::Vec3& stepEnd,
                                        float damage, bool remote, platform::Vec3* hitPoint) {
    for (Soldier* soldier : m_soldiers) {
        if (!soldier)
            continue;
        ImpactKind kind = soldier->HitTest(stepStart, stepEnd, damage, remote, hitPoint);
        if (kind != kImpactNone)
            return kind;
    }
    return kImpactNone;
}

ImpactKind InfantryManager::HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd,
                                    const BulletSlot& slot, platform::Vec3* hitPoint) {
    return HitTestShot(stepStart, stepEnd, slot.type ? slot.type->damage : 0.0f, slot.remote, hitPoint);
}

void InfantryManager::SplashDamage(const platform::Vec3& centre, float radius, float damage, bool, bool) {
    for (Soldier* soldier : m_soldiers)
        if (soldier)
            soldier->Splash(centre, radius, damage);
}

void InfantryManager::HandleNetMessage(NetMessage* message) {
    // The session has refused the new-soldier, deploy and damage messages the host did not send; only a
    // client obeys them.
    const uint8_t* data = message->Data();
    switch (message->id) {
    case MSG_SOLDIER_NEW: {
        if (message->size < kSoldierNewLength || !IsNetClient() || !FiniteAt(data + 14, 3)) {
            Log("InfantryManager: refused message 0x%04x from %u (%d bytes)", message->id, message->sender,
                message->size);
            return;
        }
        const int index = static_cast<int32_t>(NetGetU32(data + 6));
        TypeInfo* record = m_database ? m_database->GetRecord(index) : nullptr;
        InfantryInfo* type = dynamic_cast<InfantryInfo*>(record);
        if (!type) {
            // The host made a soldier of that index all the same: the index stays taken, empty, so that the
            // later soldiers keep the host's numbering.
            Log("InfantryManager: refused a soldier of record %d; index %d skipped", index,
                GetSoldierCount());
            m_soldiers.push_back(nullptr);
            return;
        }
        const int group = static_cast<int32_t>(NetGetU32(data + 10));
        SpawnSoldier(type, {NetGetF32(data + 14), NetGetF32(data + 18), NetGetF32(data + 22)}, group);
        return;
    }
    case MSG_SOLDIER_DEPLOY:
        if (message->size < kSoldierDeployLength || !IsNetClient()) {
            Log("InfantryManager: refused message 0x%04x from %u (%d bytes)", message->id, message->sender,
                message->size);
            return;
        }
        DeployGroup(static_cast<int32_t>(NetGetU32(data + 6)));
        return;
    case MSG_SOLDIER_HIT:
    case MSG_SOLDIER_DAMAGE: {
        const int length = message->id == MSG_SOLDIER_HIT ? kSoldierHitLength : kSoldierDamageLength;
        bool allowed = message->size >= length;
        if (allowed && message->id == MSG_SOLDIER_DAMAGE)
            allowed = IsNetClient();
        if (allowed)
            allowed = FiniteAt(data + 10, 4) && FiniteAt(data + 27, 3) && NetGetF32(data + 22) >= 0 &&
                      data[26] <= 1;
        if (!allowed) {
            Log("InfantryManager: refused message 0x%04x from %u (%d bytes)", message->id, message->sender,
                message->size);
            return;
        }
        const int index = static_cast<int32_t>(NetGetU32(data + 6));
        if (Soldier* soldier = GetSoldier(index))
            soldier->HandleNetMessage(message);
        return;
    }
    default:
        return;
    }
}
