// A tank's life: construction with its engine loops, launch, the path generator with its pauses, and the
// frame: driving, the wreck's fade, the client's removal far out, the host's path points.
#include "battlefield/tanks/Tank.h"

#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/PathSync.h"
#include "battlefield/paths/SplinePath.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankMessages.h"
#include "battlefield/tanks/TankType.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/math/GameRandom.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetSession.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "platform/math/VectorMath.h"

#include <algorithm>

using platform::Matrix;
using platform::Vec3;

namespace {

float RandomIn(const FloatRange& range) {
    return Uniform(range.min, range.max);
}

} // namespace

Tank::Tank(TankManager& manager, TankType* type, int index)
    : m_manager(manager), m_index(index), m_type(type) {
    FatalCondition(type && type->model, "model for %s not loaded, try deleting ExtraData.dat",
                   type ? type->GetName().c_str() : "");
    m_instance = CreateModelInstance(type->model, false);
    AddChild(m_instance);
    if (g_pathManager)
        m_path = g_pathManager->CreatePath(type->pathType);
    MakeEngineChannel(type->engineSound, m_engineChannel, "engine");
    MakeEngineChannel(type->idleSound, m_idleChannel, "idle");
    Launch();
}

Tank::~Tank() {
    if (m_path)
        FreeSplinePath(m_path);
    m_path = nullptr;
    m_engineChannel.Release();
    m_idleChannel.Release();
}

void Tank::MakeEngineChannel(SoundEffectType* sound, HeldChannel& channel, const char* what) {
    if (!sound)
        return;
    FatalCondition(sound->engine, "%s sound did not set 'engine = true', see %s : %s", what,
                   m_type->GetName().c_str(), m_type->GetIniPath());
    if (g_soundManager)
        channel = TakeEngineChannel(sound, g_soundManager->GetListenerPosition(), m_type->speed);
}

void Tank::OnKey(int, bool) {}

void Tank::Launch() {
    m_alive = true;
    const TankZoneNodes* zones = m_type->zones;
    m_instance->ClearOverrides();
    m_instance->SetNodeMatrix(0, Matrix::Identity());
    m_instance->SetAnimation(0);
    m_instance->SetTime(0);
    m_instance->SetSpeed(0);
    m_instance->SetLoop(false);
    for (const TankZoneNodes& zone : m_type->zones)
        m_instance->ShowNode(zone.node, true);
    m_instance->SetNodeCollidable(zones[kTankZoneTurret].collisionNode, true);
    m_instance->SetNodeCollidable(zones[kTankZoneBarrel].collisionNode, true);
    m_instance->SetNodeMatrix(zones[kTankZoneTurret].node, platform::RotationZ(0));
    m_instance->SetNodeNoRotation(zones[kTankZoneTurret].node, true);
    m_instance->SetNodeMatrix(zones[kTankZoneBarrel].node, platform::RotationX(0));
    m_instance->SetNodeNoRotation(zones[kTankZoneBarrel].node, true);

    m_driving = true;
    m_turretWorking = true;
    m_baseHealth = zones[kTankZoneBase].health;
    m_turretHealth = zones[kTankZoneTurret].health;
    m_wreckTime = m_type->lifeTime;
    m_onLand = true;
    m_pathMode = kPathDriving;
    m_pauseTimer = RandomIn(m_type->timeTillPause);

    if (m_path) {
        m_path->Init(&m_type->boundsMax, m_type->boundsMin, this, IsNetClient() ? nullptr : &Tank::OnPathEnd);
        m_path->SetClearanceGroup(kClearanceTanks);
    }
    m_slowed = false;
    m_fireTimer = 0;
    m_hasFired = false;
}

void Tank::Disembark(float delay) {
    m_disembarkDelay = delay;
    m_onLand = true;
    m_leavingCraft = true;
    for (HeldChannel* held : {&m_engineChannel, &m_idleChannel})
        if (held->IsSounding())
            held->channel->Start();
}

void Tank::RideAboard(const Matrix& root, const Vec3& position, const Vec3& direction, float bank,
                      const Vec3& velocity, float speed) {
    m_instance->SetNodeMatrix(0, root);
    m_position = position;
    m_direction = direction;
    m_bank = bank;
    m_velocity = velocity;
    m_pathSpeed = speed;
}

bool Tank::OnPathEnd(void* owner) {
    Tank& tank = *static_cast<Tank*>(owner);
    SplinePath& path = *tank.m_path;
    if (tank.m_pathMode == kPathDriving || path.LastPointFailures() > 0)
        return path.AddForwardStep(true, true);
    if (tank.m_pathMode == kPathPauseDue) {
        const int count = path.GetCount();
        const float pause = RandomIn(tank.m_type->pauseTime);
        const float speed = path.Values().speed;
        path.Values().speed = tank.m_type->pauseSpeed;
        bool failed = false;
        // A segment time of 0 would never fill the pause.
        const float step = std::max(tank.m_type->pathSegmentTime, 0.001f);
        for (float elapsed = 0; elapsed < pause; elapsed += step)
            if (!path.AddTurnStep(0, 0, true, true, false)) {
                failed = true;
                break;
            }
        path.Values().speed = speed;
        if (!failed && path.AddTurnStep(0, 0, true, true, false)) {
            tank.m_pathMode = kPathDriving;
            tank.m_pauseTimer += pause;
            return true;
        }
        path.Truncate(count);
        return false;
    }
    if (tank.m_pathMode == kPathStopping)
        return path.AddControlPoint(path.PointFromEnd(0), false);
    return false;
}

void Tank::Update(float dt) {
    if (IsNetClient() && m_alive && m_onLand && platform::Length(m_position) > kClientRemovalDistance) {
        Kill(false);
        SetActive(false);
        SceneNode::Update(dt);
        return;
    }
    if (!m_alive) {
        m_wreckTime -= dt;
        float fade = m_type->fadeTime != 0 ? m_wreckTime / m_type->fadeTime : 0.0f;
        if (fade < 1)
            m_instance->SetAlpha(std::max(fade, 0.0f));
        if (fade <= 0) {
            SetActive(false);
            SceneNode::Update(dt);
            return;
        }
    }
    if (m_onLand && m_path)
        Drive(dt);
    if (m_disembarkDelay > 0)
        m_disembarkDelay -= dt;
    if (m_onLand && m_disembarkDelay <= 0) {
        if (m_driving && m_pathMode == kPathDriving) {
            m_pauseTimer -= dt;
            if (m_pauseTimer <= 0) {
                m_pathMode = kPathPauseDue;
                m_pauseTimer = RandomIn(m_type->timeTillPause);
            }
        }
        if (m_turretWorking) {
            const bool wasSlowed = m_slowed;
            m_slowed = 0.5f * m_type->speed > m_pathSpeed;
            if (m_slowed && !wasSlowed) {
                Log("Tank %d %s pauses at %.0f, %.0f", m_index, m_type->GetName().c_str(), m_position.x,
                    m_position.y);
                PlayerLink* players = GetPlayerLink();
                m_aimPoint = players ? players->PickEnemyAimPoint() : Vec3{};
                m_aimState = kAimTurning;
            }
            // A knocked-out gun neither turns nor fires, though the wreck may still be slowing.
            if (m_slowed)
                AimAndFire(dt);
        }
    }
    for (HeldChannel* held : {&m_engineChannel, &m_idleChannel})
        if (held->IsSounding())
            held->channel->SetPosition(m_position, m_velocity);
    if (IsNetHost() && m_onLand)
        SendSyncs();
    SceneNode::Update(dt);
}

void Tank::Drive(float dt) {
    Vec3 position;
    m_path->Advance(dt, position, m_direction, m_bank, m_velocity, m_pathSpeed);
    const float ground = g_ocean ? g_ocean->SurfaceHeight(position.x, position.y, nullptr) : 0.0f;
    if (m_leavingCraft && ground > position.z)
        m_leavingCraft = false;
    if (!m_leavingCraft)
        position.z = ground;
    m_position = position;
    m_bank = 0;
    const Vec3 side = platform::Normalized(Vec3{m_direction.y, -m_direction.x, 0});
    const Vec3 up = platform::Cross(side, m_direction);
    Matrix root;
    const Vec3 rows[4] = {side, m_direction, up, m_position};
    for (int r = 0; r < 4; ++r) {
        root.m[r][0] = rows[r].x;
        root.m[r][1] = rows[r].y;
        root.m[r][2] = rows[r].z;
        root.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    m_instance->SetNodeMatrix(0, root);
}

void Tank::SendSyncs() {
    if (!m_path || !g_netSession)
        return;
    PathSync sync;
    while (sync.TakeNext(*m_path, m_index, 8)) {
        uint8_t packet[kTankSyncLength] = {};
        sync.Write(packet, kTankPathSync);
        g_netSession->SendToAll(MSG_TANK_SYNC, packet, kTankSyncLength, kTankSyncFlags, kTankSyncTimeoutMs);
    }
}

void Tank::SetActive(bool on) {
    if (!on && m_path && m_path->GetCount() > 0) {
        FreeSplinePath(m_path);
        m_path = nullptr;
    }
    m_instance->SetActive(on);
    SceneNode::SetActive(on);
}
