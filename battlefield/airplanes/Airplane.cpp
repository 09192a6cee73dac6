// The airplane's life: construction, the frame's steps (start delay, flight and ground contact, the
// model's placement, removal, attack, debris, sounds, the host's path points), activation and the engine
// sounds.
#include "battlefield/airplanes/Airplane.h"

#include "battlefield/airplanes/AirplaneGunType.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneMessages.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/ImpactsType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/PathSync.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/math/GameRandom.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetSession.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "platform/math/VectorMath.h"

#include <cmath>

using platform::Matrix;
using platform::Vec3;

namespace {

ImpactKind ImpactOfSurface(int surface) {
    switch (surface) {
    case kSurfaceWater:
        return kImpactWater;
    case kSurfaceRock:
        return kImpactRock;
    case kSurfaceIsland:
        return kImpactSand;
    default:
        return kImpactNone;
    }
}

} // namespace

Airplane::Airplane(AirplaneType* type, float startDelay) : m_type(type), m_startDelay(startDelay) {
    Log("Adding new airplane '%s'", type->GetName().c_str());
    FatalCondition(type->model != nullptr, "model for %s not loaded, try deleting ExtraData.dat",
                   type->GetName().c_str());
    m_instance = CreateModelInstance(type->model, false);
    AddChild(m_instance);
    m_position = {0, 100000, 50000};

    m_path = g_pathManager ? g_pathManager->CreatePath(type->path) : nullptr;
    if (m_path)
        m_path->Values().speed = PathSpeed();

    m_roll.Init(1.0f, type->rollFactor, type->rollFactor);

    m_engineState = EngineDead;
    MakeEngineChannel(type->engineSound, "engine sound did not set 'engine = true', see %s : %s",
                      m_engineSound);
    MakeEngineChannel(type->rumbleSound, "rumble sound did not set 'engine = true', see %s : %s",
                      m_rumbleSound);
    MakeEngineChannel(type->sputterSound, "sputter sound did not set 'engine = true', see %s : %s",
                      m_sputterSound);
    if (!IsNetClient())
        SetEngineState(EngineRunning);

    m_alive = true;
    m_instance->ClearOverrides();
    m_instance->ResetNodeMatrix(0);
    m_instance->SetSpeed(1.0f);
    m_instance->SetLoop(true);
    m_intact = true;
    m_wreckVisible = true;
    for (int s = 0; s < kAirplaneSectionCount; ++s)
        m_sectionHealth[s] = type->startHealth[s];
    m_debris.clear();
    m_airborne = true;

    if (m_path) {
        // Airplane paths keep no clearance box (no max corner): they are not tested against one another.
        const Vec3 minCorner(type->boundsMin[0], type->boundsMin[1], type->boundsMin[2]);
        m_path->Init(nullptr, minCorner, this, IsNetClient() ? nullptr : PathEndCallback);
        m_path->SetClearanceGroup(kClearanceAirplanes);
    }

    switch (type->kind) {
    case FIGHTER:
        m_flightMode = FollowPath;
        m_specialAttackTime = type->specialAttackTime;
        m_timeTillAttack = Uniform(type->timeTillAttack.min, type->timeTillAttack.max);
        m_gunTimers.assign(static_cast<size_t>(type->gunGroups.Count()), 0.0f);
        m_dogfightTarget = nullptr;
        m_retargetWait = 0;
        break;
    case TRANSPORT:
        m_flightMode = Overfly;
        if (m_path)
            m_path->Values().enforceMaxRange = 0;
        break;
    case BOMBER: {
        m_flightMode = Leave;
        if (m_path)
            m_path->Values().enforceMaxRange = 0;
        m_bombBayState = DoorsClosed;
        m_doorTime = 0;
        m_instance->SetNodeTime(type->bayNode, 0.0f, true);
        const float intervalMax = type->bombBayGun ? type->bombBayGun->interval.max : 0.0f;
        m_dropTimers.clear();
        for (size_t i = 0; i < type->dropPoints.size(); ++i)
            m_dropTimers.push_back(intervalMax != 0 ? Random01() * intervalMax : 0.0f);
        break;
    }
    case DIVE_BOMBER:
        m_flightMode = FollowPath;
        m_diveState = DiveWaiting;
        m_releaseTimer = Uniform(type->timeTillDive.min, type->timeTillDive.max);
        m_diveSoundDelay = 0;
        MakeEngineChannel(type->diveSound, "dive sound did not set 'engine = true', see %s : %s",
                          m_diveSound);
        break;
    case KAMIKAZE:
        m_flightMode = FollowPath;
        m_timeTillKamikaze = Uniform(type->timeTillKamikaze.min, type->timeTillKamikaze.max);
        break;
    case V1:
        m_flightMode = Straight;
        break;
    default:
        break;
    }
    Log("Done adding new airplane '%s'", type->GetName().c_str());
}

Airplane::~Airplane() {
    if (m_path) {
        FreeSplinePath(m_path);
        m_path = nullptr;
    }
    Log("Deleting airplane '%s'", m_type->GetName().c_str());
    SetEngineState(EngineDead);
    m_gunTimers.clear();
    m_dropTimers.clear();
    m_debris.clear();
}

float Airplane::PathSpeed() const {
    return m_type->SpeedFor(AirplaneManager::Difficulty());
}

bool Airplane::PathEndCallback(void* owner) {
    return static_cast<Airplane*>(owner)->OnPathEnd();
}

void Airplane::MakeEngineChannel(SoundEffectType* sound, const char* errorText, HeldChannel& out) {
    out.Clear();
    if (!sound)
        return;
    FatalCondition(sound->engine, errorText, m_type->GetName().c_str(), m_type->GetIniPath());
    if (g_soundManager)
        out = TakeEngineChannel(sound, g_soundManager->GetListenerPosition(), PathSpeed());
}

void Airplane::OnKey(int, bool) {}

void Airplane::SetActive(bool on) {
    if (!on && m_path && m_path->GetCount() > 0) {
        FreeSplinePath(m_path);
        m_path = nullptr;
    }
    if (m_instance)
        m_instance->SetActive(on);
    m_active = on;
}

void Airplane::SetEngineState(EngineState state) {
    if (m_type->planeSputterEffect && m_engineState == EngineRunning && state == EngineSputtering &&
        g_effectManager) {
        // A good guy has no section nodes; its sputter starts at the model's root.
        const AirplaneSectionInfo& fuselage = m_type->sections[kSectionFuselage];
        const int node = fuselage.nodes.empty() ? 0 : fuselage.nodes[0];
        g_effectManager->StartEffectOnNode(m_type->planeSputterEffect, m_velocity, m_instance, node,
                                           {0, 0, 0});
    }
    m_engineState = state;
    if (state != EngineRunning) {
        m_engineSound.Release();
        m_rumbleSound.Release();
    }
    if (state == EngineDead) {
        m_sputterSound.Release();
        m_diveSound.Release();
    }
}

void Airplane::UpdateSounds() {
    auto follow = [this](HeldChannel& held) {
        if (!held.IsSounding())
            return;
        held.channel->Start();
        held.channel->SetPosition(m_position, m_velocity);
    };
    if (m_engineState == EngineRunning) {
        follow(m_engineSound);
        follow(m_rumbleSound);
    } else if (m_engineState == EngineSputtering) {
        follow(m_sputterSound);
    }
    if (m_diveSound.IsSounding() && m_diveSound.channel->IsActive())
        m_diveSound.channel->SetPosition(m_position, m_velocity);
}

void Airplane::Update(float dt) {
    if (m_startDelay > 0) {
        m_startDelay -= dt;
        if (m_startDelay >= 0) {
            SceneNode::Update(dt);
            return;
        }
        m_startDelay = 0;
    }

    Fly(dt);
    if (m_airborne)
        PlaceModel();

    if (!m_intact && !m_wreckVisible && m_debris.empty()) {
        SetActive(false);
        Kill(false);
    } else if ((m_flightMode == Leave || m_flightMode == Overfly) &&
               platform::Dot(m_position, m_velocity) > 0 &&
               platform::LengthSq(m_position) > kEscapeDistanceSq && !IsNetClient() && m_alive) {
        SetActive(false);
        Kill(false);
        if (IsNetHost()) {
            uint8_t message[kAirplaneDestroyedSize] = {};
            NetPutU16(message + 6, static_cast<uint32_t>(m_id));
            g_netSession->SendToAll(MSG_AIRPLANE_DESTROYED, message, kAirplaneDestroyedSize,
                                    kAirplaneDestroyedFlags, kAirplaneDestroyedTimeout);
        }
    }

    if (m_intact) {
        switch (m_type->kind) {
        case FIGHTER:
            UpdateFighter(dt);
            break;
        case BOMBER:
            UpdateBomber(dt);
            break;
        case DIVE_BOMBER:
            UpdateDiveBomber(dt);
            break;
        case KAMIKAZE:
            if (m_timeTillKamikaze > 0) {
                m_timeTillKamikaze -= dt;
                if (m_timeTillKamikaze <= 0)
                    m_flightMode = KamikazeDive;
            }
            break;
        default:
            break;
        }
    }

    UpdateDebris(dt);
    UpdateSounds();
    if (IsNetHost() && m_airborne && m_path)
        SendNewControlPoints();
    SceneNode::Update(dt);
}

void Airplane::Fly(float dt) {
    if (!(m_intact || m_wreckVisible) || !m_airborne || !m_path)
        return;
    const Vec3 previous = m_position;
    float speedNow = 0;
    m_path->Advance(dt, m_position, m_direction, m_bank, m_velocity, speedNow);
    m_bank *= m_roll.Advance(dt);

    Vec3 hit;
    int surface = kSurfaceNone;
    const bool hitGround = g_ocean && g_ocean->IntersectSegment(previous, m_position, &hit, &surface);
    if (!hitGround && m_position.z >= kUnderground)
        return;
    if (!hitGround) {
        hit = m_position;
        surface = kSurfaceNone;
    }
    const bool isV1 = m_type->kind == V1;
    if (hitGround && (!m_intact || isV1)) {
        TriggerImpact(m_type->bigImpacts, surface, hit);
        if (isV1 && g_bulletManager)
            g_bulletManager->SplashDamage(hit, m_type->splashRadius, m_type->splashDamage, true, false);
    }
    // The host ends every airplane that strikes the ground and tells the clients, whose copy may still
    // be intact (a kamikaze) and would otherwise fly on below the ground.
    if (!IsNetClient() || isV1 || !m_intact) {
        Log("Airplane %s went underground", m_type->GetName().c_str());
        m_intact = false;
        m_wreckVisible = false;
        Kill(false);
        SetActive(false);
        if (IsNetHost()) {
            uint8_t message[kAirplaneDestroyedSize] = {};
            NetPutU16(message + 6, static_cast<uint32_t>(m_id));
            g_netSession->SendToAll(MSG_AIRPLANE_DESTROYED, message, kAirplaneDestroyedSize,
                                    kAirplaneDestroyedFlags, kAirplaneDestroyedTimeout);
        }
    }
}

void Airplane::TriggerImpact(ImpactsType* impacts, int surfaceKind, const Vec3& at) {
    if (!g_effectManager)
        return;
    const ImpactKind kind = ImpactOfSurface(surfaceKind);
    EffectType* effect = impacts ? impacts->effects[kind] : nullptr;
    if (!effect) {
        ImpactsType* fallback = g_airplaneManager ? g_airplaneManager->GetDefaultImpacts() : nullptr;
        effect = fallback ? fallback->effects[kind] : nullptr;
    }
    if (effect)
        g_effectManager->TriggerEffect(effect, at, {0, 0, 0});
}

void Airplane::RideCarrier(const Matrix& root, const Vec3& position, const Vec3& direction, float bank,
                           const Vec3& velocity) {
    m_instance->SetNodeMatrix(0, root);
    m_position = position;
    m_direction = direction;
    m_bank = bank;
    m_velocity = velocity;
}

void Airplane::PlaceModel() {
    // An airplane that has not moved yet (no direction) faces its side's way in.
    Vec3 forward = m_direction;
    if (platform::LengthSq(forward) < 1e-12f)
        forward = {0, m_type->goodGuy ? 1.0f : -1.0f, 0};
    Vec3 side(forward.y, -forward.x, 0);
    if (platform::LengthSq(side) < 1e-12f)
        side = {1, 0, 0};
    side = platform::Normalized(side);
    const Vec3 up = platform::Cross(side, forward);
    Matrix orientation = Matrix::Identity();
    orientation.m[0][0] = side.x;
    orientation.m[0][1] = side.y;
    orientation.m[0][2] = side.z;
    orientation.m[1][0] = forward.x;
    orientation.m[1][1] = forward.y;
    orientation.m[1][2] = forward.z;
    orientation.m[2][0] = up.x;
    orientation.m[2][1] = up.y;
    orientation.m[2][2] = up.z;
    const Matrix world = platform::RotationY(m_bank) * orientation *
                         platform::Translation(m_position.x, m_position.y, m_position.z);
    m_instance->SetNodeMatrix(0, world);
}

void Airplane::UpdateDebris(float dt) {
    for (size_t i = 0; i < m_debris.size();) {
        DebrisPiece& piece = m_debris[i];
        piece.velocity.z -= 300.0f * dt;
        const float length = platform::Length(piece.velocity);
        if (length > 0) {
            const float newLength = length + piece.acceleration * dt;
            piece.velocity = piece.velocity * (newLength / length);
        }
        Matrix m;
        m_instance->GetNodeMatrix(piece.node, m);
        const Vec3 before(m.m[3][0], m.m[3][1], m.m[3][2]);
        m = platform::RotationYawPitchRoll(piece.spin[0] * dt, piece.spin[1] * dt, piece.spin[2] * dt) * m;
        m.m[3][0] += piece.velocity.x * dt;
        m.m[3][1] += piece.velocity.y * dt;
        m.m[3][2] += piece.velocity.z * dt;
        m_instance->SetNodeMatrix(piece.node, m);
        const Vec3 after(m.m[3][0], m.m[3][1], m.m[3][2]);

        Vec3 hit;
        int surface = kSurfaceNone;
        const bool hitGround = g_ocean && g_ocean->IntersectSegment(before, after, &hit, &surface);
        if (hitGround)
            TriggerImpact(m_type->smallImpacts, surface, hit);
        if (hitGround || after.z < kUnderground) {
            m_instance->ShowNode(piece.node, false);
            m_debris.erase(m_debris.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void Airplane::SendNewControlPoints() {
    PathSync sync;
    while (sync.TakeNext(*m_path, m_id, kAirplaneSyncWindow)) {
        uint8_t message[kAirplaneSyncSize] = {};
        sync.Write(message, kAirplanePathSync);
        g_netSession->SendToAll(MSG_AIRPLANE_SYNC, message, kAirplaneSyncSize, kAirplaneSyncFlags,
                                kAirplaneSyncTimeout);
    }
}
