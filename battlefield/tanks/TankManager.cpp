// The tank list: spawning for the landing craft and from the host's announcements, the bullets' hit and
// splash tests, and the band 0x800.
#include "battlefield/tanks/TankManager.h"

#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/tanks/LandingCraftLink.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankMessages.h"
#include "battlefield/tanks/TankType.h"
#include "engine/core/Log.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"

TankManager* g_tankManager = nullptr;

TankManager::TankManager() {
    g_tankManager = this;
}

TankManager::~TankManager() {
    if (m_listening && g_netSession)
        g_netSession->RemoveListener(this);
    // The tanks are children: the tree deletes them after this destructor; the list only forgets them.
    m_tanks.clear();
    if (g_tankManager == this)
        g_tankManager = nullptr;
}

void TankManager::RegisterNetHandler() {
    if (!g_netSession)
        return;
    g_netSession->AddListener(this, 0xFF00, kTankMessageBand, false);
    m_listening = true;
    g_netSession->SetMessageMinLength(MSG_TANK_NEW, kTankNewLength);
    g_netSession->SetMessageMinLength(MSG_TANK_SYNC, kTankSyncLength);
    g_netSession->SetMessageMinLength(MSG_TANK_HIT, kTankHitLength);
    g_netSession->SetMessageMinLength(MSG_TANK_DAMAGE, kTankDamageLength);
    // The hit goes to every machine and only the host acts on it; the others are the host's word.
    g_netSession->SetHostOnly({MSG_TANK_NEW, MSG_TANK_SYNC, MSG_TANK_DAMAGE});
}

Tank* TankManager::SpawnTank(TankType* type, int craftIndex) {
    Tank* tank = new Tank(*this, type, static_cast<int>(m_tanks.size()));
    // One line per tank made, the host's at launch and a client's from 0x801: the machines' lists match.
    Log("New Tank: %d %s", static_cast<int>(m_tanks.size()), type->GetName().c_str());
    m_tanks.push_back(tank);
    tank->Launch();
    AddChild(tank);
    if (craftIndex == -1) {
        tank->SetOnLand(true);
    } else {
        tank->SetOnLand(false);
        if (m_craft)
            m_craft->TankArrived(craftIndex, tank);
    }
    if (g_netSession && g_netSession->IsHost()) {
        uint8_t packet[kTankNewLength] = {};
        NetPutU32(packet + kTankNewTypeOffset, static_cast<uint32_t>(type->GetIndex()));
        NetPutU32(packet + kTankNewCraftOffset, static_cast<uint32_t>(craftIndex));
        g_netSession->SendToAll(MSG_TANK_NEW, packet, kTankNewLength, kTankNewFlags, kTankNewTimeoutMs);
    }
    return tank;
}

void TankManager::Clear() {
    for (Tank* tank : m_tanks)
        SceneNode::DeleteNode(tank);
    m_tanks.clear();
}

const char* TankManager::MissingLink() const {
    if (!m_mission)
        return "mission link";
    if (!m_database)
        return "type database";
    return m_craft ? nullptr : "landing craft link";
}

bool TankManager::AllDead() const {
    for (const Tank* tank : m_tanks)
        if (tank && tank->IsAlive())
            return false;
    return true;
}

Tank* TankManager::GetTank(int index) const {
    return index >= 0 && index < GetTankCount() ? m_tanks[static_cast<size_t>(index)] : nullptr;
}

ImpactKind TankManager::HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd,
                                const BulletSlot& slot, platform::Vec3* hitPoint) {
    const float damage = slot.type ? slot.type->damage : 0.0f;
    const bool armorPiercing = slot.type && slot.type->armorPiercing;
    return HitTest(stepStart, stepEnd, damage, armorPiercing, slot.remote, hitPoint);
}

ImpactKind TankManager::HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd, float damage,
                                bool armorPiercing, bool remote, platform::Vec3* hitPoint) {
    for (Tank* tank : m_tanks) {
        if (!tank || !tank->IsActive())
            continue;
        if (int kind = tank->HitTest(stepStart, stepEnd, damage, armorPiercing, remote, hitPoint))
            return static_cast<ImpactKind>(kind);
    }
    return kImpactNone;
}

void TankManager::SplashDamage(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                               bool firedByPlayer) {
    for (Tank* tank : m_tanks)
        if (tank && tank->IsActive())
            tank->Splash(centre, radius, damage, armorPiercing, firedByPlayer);
}

void TankManager::HandleNetMessage(NetMessage* message) {
    // The session has refused the new-tank, path and damage messages the host did not send.
    if (message->id == MSG_TANK_NEW) {
        if (g_netSession && g_netSession->IsClient())
            HandleNewTank(*message);
        return;
    }
    if (message->size < kTankIndexOffset + 2)
        return;
    const int index = static_cast<int16_t>(NetGetU16(message->Data() + kTankIndexOffset));
    if (Tank* tank = GetTank(index))
        tank->HandleNetMessage(message);
}

void TankManager::HandleNewTank(const NetMessage& message) {
    if (message.size < kTankNewLength)
        return;
    const int typeIndex = static_cast<int32_t>(NetGetU32(message.Data() + kTankNewTypeOffset));
    const int craftIndex = static_cast<int32_t>(NetGetU32(message.Data() + kTankNewCraftOffset));
    TankType* type = m_database ? dynamic_cast<TankType*>(m_database->GetRecord(typeIndex)) : nullptr;
    const char* refusal = nullptr;
    if (!type || !type->model)
        refusal = "no loaded tank type";
    else if (craftIndex != -1 && !(m_craft && m_craft->IsLandingCraft(craftIndex)))
        refusal = "aboard no landing craft";
    if (!refusal) {
        SpawnTank(type, craftIndex);
        return;
    }
    // The host made a tank of that index all the same: the index stays taken, empty, so that the later
    // tanks keep the host's numbering.
    Log("TankManager: new tank of record %d for craft %d is %s; index %d skipped", typeIndex, craftIndex,
        refusal, GetTankCount());
    m_tanks.push_back(nullptr);
}
