// A boat's life in play: construction and start, the frame update with its behaviour by kind, landing
// craft and carriers, the path generator, and the riders.
#include "battlefield/boats/Boat.h"

#include "battlefield/boats/BoatAirLink.h"
#include "battlefield/boats/BoatCargoLink.h"
#include "battlefield/boats/BoatGunType.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatMessages.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/mission/MissionLink.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/PathSync.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/math/GameRandom.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/TrailStrip.h"
#include "engine/net/NetSession.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::Matrix;
using platform::Vec3;

namespace {

// Boats beyond this squared distance from the origin, moving away, leave play (40000 units).
constexpr float kLeavePlayDistanceSq = 1.6e9f;

Vec3 RowOf(const Matrix& m, int row) {
    return {m.m[row][0], m.m[row][1], m.m[row][2]};
}

} // namespace

Boat::Boat(BoatType* type, int index, BoatManager* manager)
    : m_type(type), m_manager(manager), m_index(index) {
    Log("New Boat: %d %s", index, type->GetName().c_str());
    FatalCondition(type->model != nullptr, "model for %s not loaded, try deleting ExtraData.dat",
                   type->GetName().c_str());
    m_model = CreateModelInstance(type->model, false);
    AddChild(m_model);
    m_lifeTimer = type->lifeTime;
    if (g_pathManager)
        m_path = g_pathManager->CreatePath(type->pathType);
    Texture* wakeTexture = nullptr;
    if (g_engine && g_engine->GetTextureManager())
        wakeTexture = g_engine->GetTextureManager()->LoadTexture("WakeStrip.tga", false);
    m_wake = new TrailStrip(wakeTexture, 255, 255, 255, 3.0f, 0.3f, 450.0f, 1500.0f, false, true, 0.2f);
    if (wakeTexture)
        wakeTexture->Release();
    AddChild(m_wake);
    if (SoundEffectType* sound = type->engineSound) {
        FatalCondition(sound->engine, "engine sound did not set 'engine = true', see %s : %s",
                       type->GetName().c_str(), type->GetIniPath());
        m_engine = TakeEngineChannel(sound, {0, 0, 0}, type->speed);
    }
}

Boat::~Boat() {
    FreeSplinePath(m_path);
    m_path = nullptr;
    StopEngine(false);
    Log("Deleting Boat: %d %s", m_index, m_type->GetName().c_str());
}

void Boat::OnKey(int, bool) {}

void Boat::Start() {
    const BoatType& type = *m_type;
    m_alive = true;
    m_sinkKind = NotSinking;
    m_wake->SetElapsed(0);
    m_model->ClearOverrides();
    m_model->ResetNodeMatrix(0);
    m_model->SetAnimation(0);
    m_model->SetSpeed(0);
    m_model->SetLoop(false);
    m_model->SetTime(0);
    m_driftingBack = false;
    m_landingTimer = 0;
    m_landed = false;
    m_troopGroup = -1;
    m_troopsDeployed = false;
    m_hullHealth = m_sternHealth = type.startHealthFraction * type.health;

    if (m_path) {
        const Vec3 maxCorner{type.boxMax[0], type.boxMax[1], type.boxMax[2]};
        const Vec3 minCorner{type.boxMin[0], type.boxMin[1], type.boxMin[2]};
        m_path->Init(&maxCorner, minCorner, this, IsNetClient() ? nullptr : &Boat::OnPathEndEntry);
        m_path->SetClearanceGroup(kClearanceBoats);
    }

    switch (type.kind) {
    case PATROL_BOAT:
        m_state = BoatState::Cruise;
        m_pauseTimer = Uniform(type.timeTillPause[0], type.timeTillPause[1]);
        m_uTurnTimer = Uniform(type.timeTillUTurn[0], type.timeTillUTurn[1]);
        break;
    case U_BOAT:
        m_state = BoatState::Cruise;
        m_pauseTimer = Uniform(type.timeTillPause[0], type.timeTillPause[1]);
        m_sailHomeTimer = Uniform(type.timeTillSailHome.min, type.timeTillSailHome.max);
        break;
    case HIGGINS:
        m_state = BoatState::LandingRun;
        break;
    case LCT:
        m_state = BoatState::LandingRun;
        m_tanks.clear();
        if (!IsNetClient()) {
            MissionLink* mission = m_manager ? m_manager->GetMissionLink() : nullptr;
            if (mission && m_manager->GetCargoLink())
                RequestTanks(4, mission->GetTanks());
        }
        m_unloadTimer = 0;
        break;
    case BATTLESHIP:
    case CARGO_BOAT:
        m_state = BoatState::BroadsideRun;
        if (m_path)
            m_path->Values().enforceMaxRange = 0;
        break;
    case CARRIER:
        m_state = BoatState::BroadsideRun;
        if (m_path)
            m_path->Values().enforceMaxRange = 0;
        m_carrierPhase = CarrierReady;
        m_carrierPlanes.clear();
        m_wavePlanes.clear();
        m_activeRange = Uniform(type.activeRange.min, type.activeRange.max);
        m_wavesLeft = 0;
        m_planesPerWave = 0;
        m_planeType = nullptr;
        m_planesOut = 0;
        break;
    default:
        IniCheck(false, "invalid boat type");
        break;
    }

    m_gunsAlive = true;
    m_slowEnough = false;

    m_guns.assign(static_cast<size_t>(type.gunMounts.Count()), BoatGunState{});
    for (int i = 0; i < type.gunMounts.Count(); ++i) {
        const BoatGunMount& mount = *type.gunMounts.Get(i);
        BoatGunState& gun = m_guns[static_cast<size_t>(i)];
        const BoatGunType* gunType = mount.gunType;
        gun.active = (platform::GameRand() & 1) != 0;
        if (gunType) {
            gun.activityTimer =
                Uniform(0.0f, gun.active ? gunType->activeTime.max : gunType->inactiveTime.max);
            // The stored interval: a rate of 0 rounds per minute is an interval of 0, not a division by 0.
            gun.fireTimer = Uniform(0.0f, gunType->rateOfFire.max);
            gun.health = gunType->health;
        }
        gun.aimState = Turning;
        gun.target = nullptr;
        m_model->ShowNode(mount.gunNode, true);
        m_model->ShowNode(mount.barrelNode, true);
        SetGunAngles(i, mount.allowedYaw.RandomAngle(), 0.0f);
        gun.restYaw = gun.yaw;
        m_model->SetNodeNoRotation(mount.gunNode, true);
        m_model->SetNodeNoRotation(mount.barrelNode, true);
    }

    m_smallBurnTimer = 0;
    m_bigBurnTimer = 0;
    if (m_engine.IsSounding())
        m_engine.channel->Start();
}

void Boat::SetGunAngles(int i, float yaw, float pitch) {
    const BoatGunMount& mount = *m_type->gunMounts.Get(i);
    BoatGunState& gun = m_guns[static_cast<size_t>(i)];
    gun.yaw = yaw;
    gun.pitch = pitch;
    if (mount.barrelNode >= 0) {
        m_model->SetNodeMatrix(mount.gunNode, platform::RotationZ(yaw));
        m_model->SetNodeMatrix(mount.barrelNode, platform::RotationX(pitch));
    } else {
        m_model->SetNodeMatrix(mount.gunNode, platform::RotationX(pitch) * platform::RotationZ(yaw));
    }
}

void Boat::SetActive(bool active) {
    if (!active) {
        StopEngine(false);
        if (m_path && m_path->GetCount() > 0) {
            FreeSplinePath(m_path);
            m_path = nullptr;
        }
    }
    m_model->SetActive(active);
    SceneNode::SetActive(active);
}

bool Boat::CargoPending() const {
    if (!m_landed || !IsAlive())
        return false;
    // The ramp comes down first.
    if (m_model->GetAnimationDuration() > 0 && !m_model->IsAtAnimationEnd())
        return true;
    if (m_type->kind == HIGGINS)
        return m_troopGroup >= 0 && !m_troopsDeployed;
    if (m_type->kind == LCT)
        return !m_tanks.empty();
    return false;
}

void Boat::Update(float dt) {
    const BoatType& type = *m_type;

    // 1. The fade after leaving play; a landed craft waits until its cargo is ashore.
    if (!m_alive && m_lifeTimer > 0 && !CargoPending()) {
        m_lifeTimer -= dt;
        const float alpha = type.fadeTime != 0 ? m_lifeTimer / type.fadeTime : 0.0f;
        if (alpha < 1)
            m_model->SetAlpha(alpha);
        if (alpha <= 0) {
            SetActive(false);
            SceneNode::Update(dt);
            return;
        }
    }

    // 2.-5. Motion from the path.
    if (m_path)
        m_path->Advance(dt, m_position, m_direction, m_bank, m_velocity, m_speed);
    if (m_driftingBack)
        m_direction = platform::Normalized(-m_position);
    m_direction.z = type.speed != 0 ? std::tan((m_speed / type.speed) * type.maxPitch) : 0.0f;
    m_direction = platform::Normalized(m_direction);
    m_bank *= type.rollFactor;
    if (type.kind == U_BOAT) {
        const float span = type.speed - type.pauseSpeed;
        const float dive = span != 0 ? std::max(0.0f, (m_speed - type.pauseSpeed) / span) : 0.0f;
        m_position.z = -type.depth * dive;
    }

    // 6. The model's root: built facing -Y.
    Matrix orientation;
    const Vec3 yAxis = -m_direction;
    const Vec3 xAxis = platform::Normalized(Vec3{-m_direction.y, m_direction.x, 0});
    const Vec3 zAxis = platform::Cross(xAxis, yAxis);
    const Vec3 axes[4] = {xAxis, yAxis, zAxis, m_position};
    for (int r = 0; r < 4; ++r) {
        orientation.m[r][0] = axes[r].x;
        orientation.m[r][1] = axes[r].y;
        orientation.m[r][2] = axes[r].z;
        orientation.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    const Matrix root = platform::RotationY(-m_bank) * orientation;
    m_model->SetNodeMatrix(0, root);

    // 7. Leaving play.
    const bool sinkOver = Health() <= 0 && m_model->GetAnimation() >= 1 && m_model->IsAtAnimationEnd();
    const bool sailedAway = (m_state == BoatState::BroadsideRun || m_state == BoatState::SailHome) &&
                            platform::Dot(m_position, m_velocity) > 0 &&
                            platform::LengthSq(m_position) >= kLeavePlayDistanceSq;
    if (sinkOver || sailedAway) {
        BoatCargoLink* cargo = m_manager ? m_manager->GetCargoLink() : nullptr;
        BoatAirLink* air = m_manager ? m_manager->GetAirLink() : nullptr;
        if (type.kind == LCT && cargo) {
            for (Tank* tank : m_tanks)
                if (!cargo->IsOnLand(tank)) {
                    cargo->Kill(tank, false);
                    cargo->Deactivate(tank);
                }
            m_tanks.clear();
        }
        if (type.kind == CARRIER && air) {
            for (Airplane* plane : m_carrierPlanes)
                if (!air->IsFlying(plane)) {
                    air->Kill(plane, false);
                    air->Deactivate(plane);
                }
            m_carrierPlanes.clear();
        }
        m_wake->SetElapsed(0);
        SetActive(false);
        Remove(false);
        return;
    }

    // 8. The sink animation.
    if (Health() <= 0)
        UpdateSinkAnimation(dt);

    // 9. Behaviour.
    if (Health() > 0)
        UpdateBehaviour(dt);

    // 10. Troops and riders.
    UpdateRiders();

    // 11. Guns.
    if (Health() > 0)
        UpdateGuns(dt);

    // 12. Fires.
    UpdateFires(dt);

    // 13. The engine.
    if (m_engine.IsSounding())
        m_engine.channel->SetPosition(m_position, m_velocity);

    // 14. The view from astern when this boat is the current camera.
    if (g_engine && g_engine->GetCamera() == this) {
        ResetView();
        Vec3 eye = platform::TransformPoint({0, 4000, 0}, root);
        eye.z = m_position.z + 2000;
        SetEye(eye);
        SetAt({m_position.x, m_position.y, m_position.z + 1000});
        SetUp({0, 0, 1});
    }

    // 15. The wake.
    m_wake->SetHead(m_position);

    // 16. The host's path points.
    if (IsNetHost() && m_path && m_path->IsDirty()) {
        m_path->ClearDirty();
        SendSync();
    }

    // 17.
    SceneNode::Update(dt);
}

void Boat::SendSync() {
    PathSync sync;
    while (sync.TakeNext(*m_path, m_index, 8)) {
        uint8_t packet[kBoatSyncSize] = {};
        sync.Write(packet, kBoatPathSync);
        packet[18] = m_sinkKind;
        g_netSession->SendToAll(MSG_BOAT_SYNC, packet, kBoatSyncSize, 8, 5000);
    }
}

void Boat::UpdateBehaviour(float dt) {
    const BoatType& type = *m_type;
    switch (type.kind) {
    case PATROL_BOAT:
        if (m_state != BoatState::Cruise)
            break;
        if (!m_gunsAlive) {
            m_state = BoatState::SailHome;
            if (m_path)
                m_path->Values().enforceMaxRange = 0;
            break;
        }
        m_pauseTimer -= dt;
        if (m_pauseTimer <= 0) {
            m_state = BoatState::Pause;
            m_pauseTimer = Uniform(type.timeTillPause[0], type.timeTillPause[1]);
        }
        m_uTurnTimer -= dt;
        if (m_uTurnTimer <= 0) {
            m_state = BoatState::UTurn;
            m_uTurnTimer = Uniform(type.timeTillUTurn[0], type.timeTillUTurn[1]);
        }
        break;
    case U_BOAT:
        if (m_state != BoatState::Cruise)
            break;
        m_sailHomeTimer -= dt;
        if (!m_gunsAlive || m_sailHomeTimer <= 0) {
            m_state = BoatState::SailHome;
            if (m_path)
                m_path->Values().enforceMaxRange = 0;
            break;
        }
        m_pauseTimer -= dt;
        if (m_pauseTimer <= 0) {
            m_state = BoatState::Pause;
            m_pauseTimer = Uniform(type.timeTillPause[0], type.timeTillPause[1]);
        }
        break;
    case HIGGINS:
    case LCT:
        UpdateLandingCraft(dt);
        break;
    case CARRIER:
        if (!IsNetClient())
            UpdateCarrier(dt);
        break;
    default:
        break;
    }
}

void Boat::Land() {
    if (m_landed)
        return;
    m_landed = true;
    Log("Boat %d %s landed", m_index, m_type->GetName().c_str());
    StopEngine(true);
    Remove(false);
    // The ramp: the current animation, forward once.
    m_model->SetSpeed(1.0f);
    m_model->SetLoop(false);
    if (m_type->kind == HIGGINS && !IsNetClient()) {
        const BoatType& type = *m_type;
        const int gunGuys = static_cast<int>(static_cast<float>(type.numTroops) *
                                             Uniform(type.gunGuyFraction.min, type.gunGuyFraction.max));
        const int mortarGuys = type.numTroops - gunGuys;
        BoatCargoLink* cargo = m_manager ? m_manager->GetCargoLink() : nullptr;
        m_troopGroup =
            cargo ? cargo->SpawnGroup(gunGuys, mortarGuys, m_position, m_direction, 300.0f, 40.0f) : -1;
        m_troopsDeployed = false;
    }
    if (IsNetHost()) {
        uint8_t packet[kBoatLandedSize] = {};
        packet[6] = static_cast<uint8_t>(m_index & 0xFF);
        packet[7] = static_cast<uint8_t>((m_index >> 8) & 0xFF);
        // Reliable: a lost landing would leave the client's craft sailing with its ramp shut.
        g_netSession->SendToAll(MSG_BOAT_LANDED, packet, kBoatLandedSize, 11, 2000);
    }
}

void Boat::UpdateLandingCraft(float dt) {
    if (m_landingTimer > 0) {
        m_landingTimer -= dt;
        if (m_landingTimer <= 0 && !IsNetClient())
            Land();
    }
    if (m_type->kind != LCT)
        return;
    BoatCargoLink* cargo = m_manager ? m_manager->GetCargoLink() : nullptr;
    if (!cargo)
        return;
    while (!m_tanks.empty() && cargo->IsOnLand(m_tanks.back()))
        m_tanks.pop_back();
    if (m_model->IsAtAnimationEnd() && !m_tanks.empty()) {
        m_unloadTimer -= dt;
        if (m_unloadTimer <= 0)
            UnloadNextTank();
    }
}

void Boat::UnloadNextTank() {
    BoatCargoLink* cargo = m_manager->GetCargoLink();
    const BoatType& type = *m_type;
    const size_t k = m_tanks.size();
    if (k == 0 || k > type.tankSlotNodes.size())
        return;
    Tank* tank = m_tanks.back();
    Matrix slot, exit;
    m_model->GetNodeWorldMatrix(type.tankSlotNodes[k - 1], slot);
    m_model->GetNodeWorldMatrix(type.tankExitNode, exit);
    const Vec3 p = RowOf(slot, 3);
    const Vec3 f = platform::Normalized(RowOf(slot, 1));
    const Vec3 e = RowOf(exit, 3);
    const Vec3 g = platform::Normalized(RowOf(exit, 1));
    const float d = platform::Dot(e - p, f);
    if (SplinePath* path = cargo->GetPath(tank)) {
        path->Truncate(0);
        for (int i = 0; i < 5; ++i)
            path->AddControlPoint(p, false);
        const Vec3 points[] = {
            p + f * (0.2f * d), p + f * (0.4f * d), e - g * (0.4f * d), e - g * (0.2f * d), e,
            e + g * (0.2f * d), e + g * (0.4f * d)};
        for (const Vec3& point : points)
            path->AddControlPoint(point, false);
        path->SetDirection(f);
        cargo->Disembark(tank, 7.0f * path->Values().segmentTime);
    }
    m_tanks.pop_back();
    m_unloadTimer = cargo->GetTimeBetweenLaunches(tank);
}

void Boat::UpdateCarrier(float dt) {
    const BoatType& type = *m_type;
    BoatAirLink* air = m_manager ? m_manager->GetAirLink() : nullptr;
    switch (m_carrierPhase) {
    case CarrierReady: {
        // The planes of the last wave still in play; losses of other planes do not count.
        m_planesOut = 0;
        if (air)
            for (Airplane* plane : m_wavePlanes)
                if (air->IsAlive(plane))
                    ++m_planesOut;
        if (!air || std::fabs(m_position.y) > m_activeRange || m_wavesLeft <= 0 || m_planesOut > 0)
            break;
        m_carrierPlanes.clear();
        m_wavePlanes.clear();
        for (int i = 0; i < m_planesPerWave; ++i)
            if (Airplane* plane = air->CreateCarrierPlane(m_planeType, m_index)) {
                m_carrierPlanes.push_back(plane);
                m_wavePlanes.push_back(plane);
            }
        m_planesOut = static_cast<int>(m_wavePlanes.size());
        --m_wavesLeft;
        m_carrierPhase = ElevatorRising;
        m_launchTimer = 0;
        m_elevator.Init(type.planeElevatorTime / 3.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i)
            m_elevator.Push(-type.planeElevatorDepth);
        for (int i = 0; i < 3; ++i)
            m_elevator.Push(0.0f);
        break;
    }
    case ElevatorRising:
        if (std::fabs(m_elevator.Advance(dt)) < 0.00001f)
            m_carrierPhase = Launching;
        break;
    case Launching:
        while (!m_carrierPlanes.empty() && air && air->IsFlying(m_carrierPlanes.back()))
            m_carrierPlanes.pop_back();
        if (m_carrierPlanes.empty()) {
            m_carrierPhase = CarrierReady;
            break;
        }
        m_launchTimer -= dt;
        if (m_launchTimer <= 0) {
            m_launchTimer = type.timeBetweenLaunches;
            LaunchNextPlane();
        }
        break;
    }
}

void Boat::LaunchNextPlane() {
    BoatAirLink* air = m_manager->GetAirLink();
    const BoatType& type = *m_type;
    const size_t k = m_carrierPlanes.size();
    if (!air || k == 0 || k > type.launchNodes.size())
        return;
    Airplane* plane = m_carrierPlanes.back();
    Matrix launch;
    m_model->GetNodeWorldMatrix(type.launchNodes[k - 1], launch);
    const Vec3 point = platform::TransformPoint({0, 0, m_elevator.Advance(0.0f)}, launch);
    const Vec3 forward = platform::Normalized(RowOf(launch, 1));
    if (SplinePath* path = air->GetPath(plane)) {
        path->Truncate(0);
        for (int i = 0; i < 5; ++i)
            path->AddControlPoint(point, false);
        const float step = path->Values().segmentTime * path->Values().speed;
        float covered = 0;
        if (step > 0) {
            while (covered < type.deckLength) {
                covered += step;
                path->AddControlPoint(point + forward * covered, false);
            }
            covered += step;
            path->AddControlPoint(point + forward * covered, false);
        }
        path->SetDirection(forward);
    }
    air->SetFlying(plane);
}

void Boat::UpdateRiders() {
    const BoatType& type = *m_type;
    if (type.kind == HIGGINS) {
        BoatCargoLink* cargo = m_manager ? m_manager->GetCargoLink() : nullptr;
        if (m_troopGroup >= 0 && m_model->IsAtAnimationEnd() && !m_troopsDeployed) {
            if (cargo)
                cargo->DeployGroup(m_troopGroup);
            m_troopsDeployed = true;
        }
    } else if (type.kind == LCT) {
        BoatCargoLink* cargo = m_manager ? m_manager->GetCargoLink() : nullptr;
        if (!cargo)
            return;
        for (size_t i = 0; i < m_tanks.size() && i < type.tankSlotNodes.size(); ++i) {
            if (cargo->IsOnLand(m_tanks[i]))
                continue;
            Matrix slot;
            m_model->GetNodeWorldMatrix(type.tankSlotNodes[i], slot);
            cargo->Ride(m_tanks[i], slot, RowOf(slot, 3), m_direction, m_bank, m_velocity, m_speed);
        }
    } else if (type.kind == CARRIER && !IsNetClient()) {
        BoatAirLink* air = m_manager ? m_manager->GetAirLink() : nullptr;
        if (!air)
            return;
        const float lift = m_elevator.Advance(0.0f);
        for (size_t i = 0; i < m_carrierPlanes.size() && i < type.launchNodes.size(); ++i) {
            if (air->IsFlying(m_carrierPlanes[i]))
                continue;
            Matrix node;
            m_model->GetNodeWorldMatrix(type.launchNodes[i], node);
            const Matrix root = platform::Translation(0, 0, lift) * node;
            air->Ride(m_carrierPlanes[i], root, RowOf(root, 3), m_direction, m_bank, m_velocity, m_speed);
        }
    }
}

void Boat::UpdateFires(float dt) {
    const BoatType& type = *m_type;
    if (type.fireNodes.empty() || !g_effectManager)
        return;
    float f = type.health != 0 ? Health() / type.health : 0.0f;
    if (!(f > 0))
        f = 0;
    if (type.smallBurnEffect && f <= type.beginBurnHealthFraction) {
        m_smallBurnTimer -= dt;
        if (m_smallBurnTimer <= 0) {
            const float begin = type.beginBurnHealthFraction;
            const float k = begin != 0 ? (begin - f) / begin : 1.0f;
            const float a =
                type.beginBurnFrequency.min + (type.endBurnFrequency.min - type.beginBurnFrequency.min) * k;
            const float b =
                type.beginBurnFrequency.max + (type.endBurnFrequency.max - type.beginBurnFrequency.max) * k;
            m_smallBurnTimer = Uniform(a, b);
            const int node =
                type.fireNodes[static_cast<size_t>(platform::GameRand()) % type.fireNodes.size()];
            g_effectManager->StartEffectOnNode(type.smallBurnEffect, m_velocity, m_model, node, {0, 0, 0});
        }
    }
    if (type.bigBurnEffect && Health() <= 0) {
        m_bigBurnTimer -= dt;
        if (m_bigBurnTimer <= 0) {
            m_bigBurnTimer = Uniform(type.bigBurnFrequency.min, type.bigBurnFrequency.max);
            const int node =
                type.fireNodes[static_cast<size_t>(platform::GameRand()) % type.fireNodes.size()];
            g_effectManager->StartEffectOnNode(type.bigBurnEffect, m_velocity, m_model, node, {0, 0, 0});
        }
    }
}

void Boat::AddTank(Tank* tank) {
    BoatCargoLink* cargo = m_manager ? m_manager->GetCargoLink() : nullptr;
    Log("Tank has arrived for boat %d %s: %s", m_index, m_type->GetName().c_str(),
        cargo ? cargo->GetTankTypeName(tank) : "");
    m_tanks.push_back(tank);
}

void Boat::RequestTanks(int count, TypeInfo* tankType) {
    BoatCargoLink* cargo = m_manager ? m_manager->GetCargoLink() : nullptr;
    for (int i = 0; cargo && i < count; ++i)
        cargo->SpawnTank(tankType, m_index);
}

void Boat::SetCarrierPayload(int waves, int planesPerWave, TypeInfo* planeType) {
    const int launchNodes = static_cast<int>(m_type->launchNodes.size());
    if (planesPerWave > launchNodes) {
        Log("Boat %d %s: %d planes per wave cut to its %d launch nodes", m_index, m_type->GetName().c_str(),
            planesPerWave, launchNodes);
        planesPerWave = launchNodes;
    }
    m_wavesLeft = waves;
    m_planesPerWave = planesPerWave;
    m_planeType = planeType;
    m_planesOut = 0;
}

void Boat::CarrierPlaneLost(TypeInfo*, int) {}

bool Boat::OnPathEndEntry(void* owner) {
    return static_cast<Boat*>(owner)->OnPathEnd();
}

bool Boat::OnPathEnd() {
    SplinePath& path = *m_path;
    const BoatType& type = *m_type;
    if (type.slowDown && path.GetCount() > 0)
        path.Values().speed =
            std::fabs(path.PointFromEnd(0).y) <= type.slowDownRange ? type.slowDownSpeed : type.speed;
    if (m_state == BoatState::Sinking)
        return path.GetCount() > 0 && path.AddControlPoint(path.PointFromEnd(0), false);
    // A last point that failed its test is left with a forward step first, also by a landing craft, which
    // would otherwise stay on it.
    if (m_state == BoatState::Cruise || path.LastPointFailures() > 0)
        return path.AddForwardStep(true, true);
    switch (m_state) {
    case BoatState::LandingRun:
        return path.GetCount() > 0 && path.AddControlPoint(path.PointFromEnd(0), false);
    case BoatState::BroadsideRun:
        return path.AddStepToward({0, -1, 0}, 0.0f, true, true, true);
    case BoatState::SailHome:
        return path.AddStepToward({0, 1, 0}, 0.0f, true, true, true);
    case BoatState::Pause: {
        if (path.GetCount() == 0 || !path.IsWithinLimits(path.PointFromEnd(0)))
            return false;
        const int before = path.GetCount();
        const float duration = Uniform(type.pauseTime[0], type.pauseTime[1]);
        bool ok = true;
        // The speed in force (the slow-down's near the coast) comes back after the pause.
        const float inForce = path.Values().speed;
        path.Values().speed = type.pauseSpeed;
        for (float covered = 0; ok && covered < duration; covered += type.pathSegmentTime) {
            ok = path.AddTurnStep(0, 0, true, true, true);
            if (type.pathSegmentTime <= 0)
                break;
        }
        path.Values().speed = inForce;
        ok = ok && path.AddTurnStep(0, 0, true, true, true);
        if (!ok) {
            path.Truncate(before);
            return false;
        }
        m_state = BoatState::Cruise;
        m_pauseTimer += duration;
        m_uTurnTimer += duration;
        return true;
    }
    case BoatState::UTurn: {
        if (path.GetCount() < 2 || !path.IsWithinLimits(path.PointFromEnd(0)))
            return false;
        const int before = path.GetCount();
        const float side = platform::Cross(path.PointFromEnd(1), path.PointFromEnd(0)).z > 0 ? -1.0f : 1.0f;
        for (int i = 0; i < 100; ++i) {
            if (!path.AddTurnStep(side, 0, true, true, false)) {
                path.Truncate(before);
                return false;
            }
            const float z = platform::Cross(path.PointFromEnd(1), path.PointFromEnd(0)).z;
            if (z * side > 0)
                break;
        }
        // After 100 steps without the circling turning round, the steps are kept: the boat sails on.
        m_state = BoatState::Cruise;
        return true;
    }
    default:
        return false;
    }
}
