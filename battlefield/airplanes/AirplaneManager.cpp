// The airplane manager's list: making and deleting airplanes, the bullets' hit tests and splashes, the
// mission's question and the messages of the band 0x100-0x1FF.
#include "battlefield/airplanes/AirplaneManager.h"

#include "battlefield/airplanes/Airplane.h"
#include "battlefield/airplanes/AirplaneMessages.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/ImpactsType.h"
#include "battlefield/mission/PlayerLink.h"
#include "engine/core/Log.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/GameRandom.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"

#include <cstdint>

using platform::Vec3;

AirplaneManager* g_airplaneManager = nullptr;

AirplaneManager::AirplaneManager() {
    g_airplaneManager = this;
}

AirplaneManager::~AirplaneManager() {
    if (g_netSession)
        g_netSession->RemoveListener(this);
    if (g_bulletManager && g_bulletManager->GetTarget(kTargetAirplanes) == this)
        g_bulletManager->SetTarget(kTargetAirplanes, nullptr);
    m_airplanes.clear();
    if (g_airplaneManager == this)
        g_airplaneManager = nullptr;
}

bool AirplaneManager::RegisterNetHandler() {
    if (!g_netSession)
        return true;
    g_netSession->AddListener(this, 0xFF00, 0x100, false);
    g_netSession->SetMessageMinLength(MSG_AIRPLANE_NEW, kAirplaneNewSize);
    g_netSession->SetMessageMinLength(MSG_AIRPLANE_SYNC, kAirplaneSyncSize);
    g_netSession->SetMessageMinLength(MSG_AIRPLANE_HIT, kAirplaneHitSize);
    g_netSession->SetMessageMinLength(MSG_AIRPLANE_DAMAGE, kAirplaneDamageSize);
    g_netSession->SetMessageMinLength(MSG_AIRPLANE_DESTROYED, kAirplaneDestroyedSize);
    // Hits go to the host; everything else of the band is the host's word.
    g_netSession->SetHostOnly(
        {MSG_AIRPLANE_NEW, MSG_AIRPLANE_SYNC, MSG_AIRPLANE_DAMAGE, MSG_AIRPLANE_DESTROYED});
    return true;
}

void AirplaneManager::SetTypeDatabase(TypeDatabase* database) {
    m_database = database;
    m_defaultImpacts = nullptr;
    if (database)
        m_defaultImpacts = dynamic_cast<ImpactsType*>(
            database->Find(ImpactsType::kDefaultName, ImpactsType::kCategory, false));
}

int AirplaneManager::Difficulty() {
    PlayerLink* players = GetPlayerLink();
    return players ? players->GetDifficulty() : 1;
}

Airplane* AirplaneManager::GetAirplane(int index) const {
    return index >= 0 && index < GetAirplaneCount() ? m_airplanes[static_cast<size_t>(index)] : nullptr;
}

Airplane* AirplaneManager::CreateAirplane(AirplaneType* type, float startDelay, int carrierSlot) {
    Airplane* airplane = new Airplane(type, startDelay);
    m_airplanes.push_back(airplane);
    airplane->SetId(m_nextId++);
    // One line per airplane made, the host's at spawn and a client's from 0x101: the machines' lists match.
    Log("New Airplane: %d %s", airplane->GetId(), type->GetName().c_str());
    AddChild(airplane);
    airplane->SetAirborne(carrierSlot < 0);
    if (IsNetHost()) {
        uint8_t message[kAirplaneNewSize] = {};
        NetPutU32(message + 6, static_cast<uint32_t>(type->GetIndex()));
        g_netSession->SendToAll(MSG_AIRPLANE_NEW, message, kAirplaneNewSize, kAirplaneNewFlags,
                                kAirplaneNewTimeout);
    } else if (IsNetClient()) {
        airplane->SetActive(false);
    }
    return airplane;
}

Airplane* AirplaneManager::CreateCarrierPlane(TypeInfo* planeType, int carrierIndex) {
    auto* type = dynamic_cast<AirplaneType*>(planeType);
    if (!type || !type->model) {
        Log("AirplaneManager: carrier %d's airplane %s is no airplane type loaded for play", carrierIndex,
            planeType ? planeType->GetName().c_str() : "(none)");
        return nullptr;
    }
    return CreateAirplane(type, 0.0f, carrierIndex < 0 ? 0 : carrierIndex);
}

bool AirplaneManager::IsAlive(Airplane* plane) {
    return plane && plane->IsAlive();
}

bool AirplaneManager::IsFlying(Airplane* plane) {
    return plane && plane->IsAirborne();
}

void AirplaneManager::SetFlying(Airplane* plane) {
    if (plane)
        plane->SetAirborne(true);
}

void AirplaneManager::Kill(Airplane* plane, bool credited) {
    if (!plane)
        return;
    plane->Kill(credited);
    // Left on the deck it would hang in the air where its carrier was.
    if (!plane->IsAirborne())
        plane->SetActive(false);
}

void AirplaneManager::Deactivate(Airplane* plane) {
    if (plane)
        plane->SetActive(false);
}

SplinePath* AirplaneManager::GetPath(Airplane* plane) {
    return plane ? plane->GetPath() : nullptr;
}

void AirplaneManager::Ride(Airplane* plane, const platform::Matrix& root, const Vec3& position,
                           const Vec3& direction, float bank, const Vec3& velocity, float) {
    if (plane)
        plane->RideCarrier(root, position, direction, bank, velocity);
}

void AirplaneManager::GetFriendlyPlanes(std::vector<BoatAirTarget>& out) {
    out.clear();
    for (Airplane* plane : m_airplanes)
        if (plane->IsAlive() && plane->GetType()->goodGuy)
            out.push_back({plane, plane->GetPosition(), plane->GetVelocity()});
}

ScoringGroup* AirplaneManager::GetScoringGroup(TypeInfo* planeType) {
    const auto* type = dynamic_cast<const AirplaneType*>(planeType);
    return type ? type->scoringGroup : nullptr;
}

void AirplaneManager::DeleteLast(const std::vector<Airplane*>& group) {
    for (Airplane* airplane : group) {
        for (size_t i = 0; i < m_airplanes.size(); ++i)
            if (m_airplanes[i] == airplane) {
                m_airplanes.erase(m_airplanes.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        SceneNode::DeleteNode(airplane);
        --m_nextId;
    }
}

void AirplaneManager::DeleteAll() {
    for (Airplane* airplane : m_airplanes)
        SceneNode::DeleteNode(airplane);
    m_airplanes.clear();
    m_nextId = 0;
}

bool AirplaneManager::AllHostilesGone() const {
    for (const Airplane* airplane : m_airplanes)
        if (airplane->IsAlive() && airplane->GetType()->kind != TRANSPORT && !airplane->GetType()->goodGuy)
            return false;
    return true;
}

ImpactKind AirplaneManager::HitTest(const Vec3& stepStart, const Vec3& stepEnd, const BulletSlot& slot,
                                    Vec3* hitPoint) {
    for (Airplane* airplane : m_airplanes) {
        if (!airplane->IsActive() || airplane->GetType()->goodGuy == slot.firedByPlayer)
            continue;
        const ImpactKind kind = airplane->HitTest(stepStart, stepEnd, slot, hitPoint);
        if (kind != kImpactNone)
            return kind;
    }
    return kImpactNone;
}

void AirplaneManager::SplashDamage(const Vec3& centre, float radius, float damage, bool armorPiercing,
                                   bool firedByPlayer) {
    for (Airplane* airplane : m_airplanes)
        if (airplane->IsActive() && airplane->GetType()->goodGuy != firedByPlayer)
            airplane->Splash(centre, radius, damage, armorPiercing, firedByPlayer);
}

Airplane* AirplaneManager::FindById(int id) const {
    for (Airplane* airplane : m_airplanes)
        if (airplane->GetId() == id)
            return airplane;
    return nullptr;
}

void AirplaneManager::HandleNetMessage(NetMessage* message) {
    if (message->id == MSG_AIRPLANE_NEW) {
        HandleNewAirplane(*message);
        return;
    }
    if (message->id < 0x100 || message->id > 0x1FF || message->size < 8)
        return;
    const int id = static_cast<int16_t>(NetGetU16(message->Data() + 6));
    if (Airplane* airplane = FindById(id))
        airplane->HandleNetMessage(message);
}

void AirplaneManager::HandleNewAirplane(const NetMessage& message) {
    // Only a client obeys (the session refuses the announcements of anyone but the host). A refused
    // announcement of the host still takes its id, so that the airplanes announced after it keep the
    // host's ids.
    if (!g_netSession || !g_netSession->IsClient() || message.size < kAirplaneNewSize) {
        Log("AirplaneManager: refused new-airplane message from %u (%d bytes)", message.sender, message.size);
        return;
    }
    const int index = static_cast<int32_t>(NetGetU32(message.Data() + 6));
    TypeInfo* record = m_database ? m_database->GetRecord(index) : nullptr;
    auto* type = dynamic_cast<AirplaneType*>(record);
    if (!type || !TypeDatabase::IsCategory(record, AirplaneType::kCategory) || !type->model) {
        Log("AirplaneManager: new airplane of record %d is no loaded airplane type; id %d skipped", index,
            m_nextId);
        ++m_nextId;
        return;
    }
    CreateAirplane(type, Random01(), -1);
}
