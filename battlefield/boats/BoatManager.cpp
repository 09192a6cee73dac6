// The boat manager: the boats of the mission, their routes by kind, the hits passed on to them, and the
// boat messages.
#include "battlefield/boats/BoatManager.h"

#include "battlefield/boats/Boat.h"
#include "battlefield/boats/BoatMessages.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/GameRandom.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"

#include <cmath>

using platform::Vec3;

BoatManager* g_boatManager = nullptr;

namespace {

constexpr float kManagerTwoPi = 6.28318531f;
constexpr int kBeachPoints = 30;
constexpr float kFarAway = 40000.0f;

int GetI16(const uint8_t* at) {
    return static_cast<int16_t>(at[0] | (at[1] << 8));
}

} // namespace

BoatManager::BoatManager() {
    g_boatManager = this;
}

const char* BoatManager::MissingLink() const {
    if (!m_mission)
        return "mission link";
    if (!m_database)
        return "type database";
    if (!m_cargo)
        return "cargo link";
    return m_air ? nullptr : "air link";
}

BoatManager::~BoatManager() {
    if (m_listening && g_netSession)
        g_netSession->RemoveListener(this);
    // The boats are children: the node tree deletes them with the manager.
    m_boats.clear();
    if (g_boatManager == this)
        g_boatManager = nullptr;
}

bool BoatManager::Init() {
    if (g_netSession) {
        g_netSession->AddListener(this, 0xFF00, 0x200, false);
        m_listening = true;
        g_netSession->SetMessageMinLength(MSG_BOAT_NEW, kBoatNewSize);
        g_netSession->SetMessageMinLength(MSG_BOAT_SYNC, kBoatSyncSize);
        g_netSession->SetMessageMinLength(MSG_BOAT_HIT, kBoatHitSize);
        g_netSession->SetMessageMinLength(MSG_BOAT_DAMAGE, kBoatDamageSize);
        g_netSession->SetMessageMinLength(MSG_BOAT_LANDED, kBoatLandedSize);
        // Hits go to the host; everything else of the band is the host's word.
        g_netSession->SetHostOnly({MSG_BOAT_NEW, MSG_BOAT_SYNC, MSG_BOAT_DAMAGE, MSG_BOAT_LANDED});
    }
    m_turretDebug = GetSettingInt("", "BoatTurretDebug", SettingDefault("BoatTurretDebug")) != 0;
    return true;
}

Boat* BoatManager::GetBoat(int index) const {
    if (index < 0 || index >= static_cast<int>(m_boats.size()))
        return nullptr;
    return m_boats[static_cast<size_t>(index)];
}

Boat* BoatManager::NewBoat(BoatType* type) {
    const bool host = IsNetHost();
    const bool client = IsNetClient();
    if (host) {
        uint8_t packet[kBoatNewSize] = {};
        const int index = type->GetIndex();
        packet[6] = static_cast<uint8_t>(index & 0xFF);
        packet[7] = static_cast<uint8_t>((index >> 8) & 0xFF);
        g_netSession->SendToAll(MSG_BOAT_NEW, packet, kBoatNewSize, 15, 0);
    }
    Boat* boat = new Boat(type, static_cast<int>(m_boats.size()), this);
    m_boats.push_back(boat);
    boat->Start();
    AddChild(boat);
    if (client)
        boat->SceneNode::SetActive(false);
    return boat;
}

int BoatManager::AddBoats(int count, BoatType* type) {
    Log("Adding boats: %d %s", count, type ? type->GetName().c_str() : "");
    const int first = static_cast<int>(m_boats.size());
    if (count < 1 || !type)
        return -1;
    if (count > 1) {
        for (int i = 0; i < count; ++i)
            AddBoats(1, type);
        return first;
    }
    Boat* boat = NewBoat(type);
    PlanRoute(*boat);
    return first;
}

void BoatManager::PlanRoute(Boat& boat) {
    SplinePath* path = boat.GetPath();
    if (!path)
        return;
    const BoatType& type = *boat.GetType();
    const float step = path->Values().segmentTime * path->Values().speed;
    const float far =
        (type.startDistance != 0 ? type.startDistance : kFarAway) + 2.0f * step + Uniform(0.0f, 10000.0f);
    const float exit = 2.0f * step + kFarAway;
    switch (type.kind) {
    case PATROL_BOAT:
    case U_BOAT:
        PlanPatrol(boat, far);
        break;
    case HIGGINS:
    case LCT:
        PlanLandingRun(boat, far);
        break;
    case BATTLESHIP:
    case CARGO_BOAT:
    case CARRIER:
        PlanBroadsideRun(boat, far, exit);
        break;
    }
}

void BoatManager::PlanPatrol(Boat& boat, float far) {
    SplinePath& path = *boat.GetPath();
    for (int attempt = 0; attempt < 200; ++attempt) {
        path.Truncate(0);
        if (!path.AddControlPoint({Uniform(-5000.0f, 5000.0f), far, 0}, true))
            continue;
        path.SetLastSegmentDirection({0, -1, 0});
        if (path.Generate(false))
            return;
    }
}

void BoatManager::PlanLandingRun(Boat& boat, float far) {
    SplinePath& path = *boat.GetPath();
    const BoatType& type = *boat.GetType();
    for (int attempt = 0; attempt < 200; ++attempt) {
        const float land = Uniform(type.landRange[0], type.landRange[1]);
        const float angle = Uniform(0.0f, kManagerTwoPi);
        const Vec3 landing{-land * std::sin(angle), land * std::cos(angle), 0};
        const Vec3 radial = platform::Normalized(Vec3{landing.x, landing.y, 0});
        const Vec3 start = landing + radial * Uniform(type.rangeMin, type.rangeMax);

        path.Truncate(0);
        for (int i = 0; i < kBeachPoints; ++i)
            path.AddControlPoint(landing, false);
        path.SetLastSegmentDirection(radial);

        bool outward = false;
        for (int k = 0; k < 1000; ++k) {
            path.AddStepToward(radial, 0, false, false, false);
            if (k >= 1 && platform::LengthSq(path.PointFromEnd(0)) > platform::LengthSq(start)) {
                outward = true;
                break;
            }
        }
        if (!outward)
            continue;

        bool done = false;
        for (int k = 0; k < 1000 && !done; ++k) {
            path.AddStepToward({0, 1, 0}, 0, false, false, false);
            const Vec3 last = path.PointFromEnd(0);
            const Vec3 before = path.PointFromEnd(1);
            if (platform::LengthSq(before) > platform::LengthSq(last)) {
                // Heading inward: keep circling the way the boat was going instead.
                path.Truncate(path.GetCount() - 1);
                const Vec3 end = path.PointFromEnd(0);
                const float side = platform::Cross(path.PointFromEnd(1), end).z > 0 ? 1.0f : -1.0f;
                const Vec3 tangent = platform::Normalized(Vec3{-end.y, end.x, 0}) * side;
                path.AddStepToward(tangent, 0, false, false, false);
            }
            if (path.PointFromEnd(0).y > far) {
                if (!path.Reverse())
                    break;
                done = true;
            }
        }
        if (done)
            break;
    }
    boat.SetLandingTimer(static_cast<float>(path.GetCount() - kBeachPoints) * path.Values().segmentTime);
    if (path.GetCount() > 0) {
        const Vec3 beach = path.PointFromEnd(0);
        Log("Boat %d %s: landing run to %0.0f, %0.0f in %0.1f s", boat.GetIndex(), type.GetName().c_str(),
            static_cast<double>(beach.x), static_cast<double>(beach.y),
            static_cast<double>(boat.GetLandingTimer()));
    }
}

void BoatManager::PlanBroadsideRun(Boat& boat, float far, float exit) {
    SplinePath& path = *boat.GetPath();
    const BoatType& type = *boat.GetType();
    float o = 1.0f;
    if (boat.GetState() == BoatState::BroadsideRun && type.sailHome) {
        boat.SetState(BoatState::SailHome);
        o = -1.0f;
    }
    const float startY = o * far;
    float bandMin = type.rangeMin, bandMax = type.rangeMax;
    for (int attempt = 0; attempt < 400; ++attempt) {
        if (attempt > 0 && attempt % 50 == 0) {
            bandMin = bandMax;
            bandMax += 2000.0f;
        }
        path.Truncate(0);
        float x = Uniform(bandMin, bandMax);
        if (platform::GameRand() & 1)
            x = -x;
        if (!path.AddControlPoint({x, startY, 0}, true))
            continue;
        path.SetLastSegmentDirection({0, -o, 0});
        for (int k = 0; k < 1000; ++k) {
            const float before = path.PointFromEnd(0).y;
            if (!boat.OnPathEnd())
                break;
            const float last = path.PointFromEnd(0).y;
            if (o * last < -exit || std::fabs(last - before) < 0.00001f)
                return;
        }
    }
}

void BoatManager::Reset() {
    Log("BoatManager::Reset()");
    for (Boat* boat : m_boats)
        SceneNode::DeleteNode(boat);
    m_boats.clear();
}

bool BoatManager::AllBoatsDone() const {
    for (Boat* boat : m_boats)
        if (boat && boat->IsInPlay() && boat->GetType()->kind != CARGO_BOAT)
            return false;
    return true;
}

bool BoatManager::IsLandingCraft(int boatIndex) const {
    const Boat* boat = GetBoat(boatIndex);
    return boat && boat->GetType()->kind == LCT;
}

bool BoatManager::IsLandingCraftNear(const Vec3& point, float distanceSquared) const {
    for (const Boat* boat : m_boats)
        if (boat && boat->IsActive() && boat->GetType()->kind == LCT &&
            platform::LengthSq(boat->GetPosition() - point) <= distanceSquared)
            return true;
    return false;
}

void BoatManager::TankArrived(int boatIndex, Tank* tank) {
    if (Boat* boat = GetBoat(boatIndex))
        boat->AddTank(tank);
}

void BoatManager::PlaneLost(TypeInfo* planeType, bool, int count) {
    for (Boat* boat : m_boats)
        if (boat)
            boat->CarrierPlaneLost(planeType, count);
}

void BoatManager::SetCarrierPayload(int boatIndex, int waves, int planesPerWave, TypeInfo* planeType) {
    Boat* boat = GetBoat(boatIndex);
    if (boat && boat->GetType()->kind == CARRIER)
        boat->SetCarrierPayload(waves, planesPerWave, planeType);
}

ImpactKind BoatManager::HitTest(const Vec3& stepStart, const Vec3& stepEnd, const BulletSlot& slot,
                                Vec3* hitPoint) {
    for (Boat* boat : m_boats)
        if (boat && boat->IsActive())
            if (int kind = boat->HitTest(stepStart, stepEnd, slot, hitPoint))
                return static_cast<ImpactKind>(kind);
    return kImpactNone;
}

void BoatManager::SplashDamage(const Vec3& centre, float radius, float damage, bool armorPiercing,
                               bool firedByPlayer) {
    for (Boat* boat : m_boats)
        if (boat && boat->IsActive())
            boat->Splash(centre, radius, damage, armorPiercing, firedByPlayer);
}

void BoatManager::HandleNetMessage(NetMessage* message) {
    if (!message || message->size < kBoatNewSize)
        return;
    const uint8_t* d = message->Data();
    if (message->id == MSG_BOAT_NEW) {
        // Only the host announces boats (the session refuses anyone else's), of a "Boat" record.
        if (!g_netSession || !g_netSession->IsClient())
            return;
        TypeDatabase* database = m_database;
        const int index = d[6] | (d[7] << 8);
        auto* type = database ? dynamic_cast<BoatType*>(database->GetRecord(index)) : nullptr;
        if (type && type->model) {
            NewBoat(type);
        } else {
            // The host made a boat of that index all the same: the index stays taken, empty, so that the
            // later boats keep the host's numbering.
            Log("BoatManager: new boat of record %d is no loaded boat type; index %d skipped", index,
                GetBoatCount());
            m_boats.push_back(nullptr);
        }
        return;
    }
    const int index = GetI16(d + 6);
    if (Boat* boat = GetBoat(index))
        boat->HandleNetMessage(message);
}
