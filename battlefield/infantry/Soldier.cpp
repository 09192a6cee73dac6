// The soldier: construction, deployment, the animation clock, the behaviour of each kind, walking, the
// body's fall, hits, splash, damage, the kill and the hit messages.
#include "battlefield/infantry/Soldier.h"

#include "battlefield/bullets/BulletManager.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/infantry/InfantryAnimInfo.h"
#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/infantry/InfantryMessages.h"
#include "battlefield/mission/HitSender.h"
#include "battlefield/mission/MissionLink.h"
#include "battlefield/mission/PlayerLink.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/math/GameRandom.h"
#include "engine/math/MathUtil.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "engine/render/RenderItem.h"
#include "engine/render/SpriteBatcher.h"
#include "platform/system/Random.h"

#include <cmath>
#include <cstring>

namespace {
constexpr float kHalfPi = 1.5707964f;
constexpr float kQuarterPi = 0.7853982f;
constexpr float kCullRadiusFactor = 1.4142f;

float Length(const platform::Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

platform::Vec3 Normalised(const platform::Vec3& v) {
    float length = Length(v);
    return length > 0 ? v / length : platform::Vec3{};
}

platform::Vec3 Cross(const platform::Vec3& a, const platform::Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Uniform(const FloatRange& range) {
    return ::Uniform(range.min, range.max);
}

platform::Vec3 GetVector(const uint8_t* at) {
    return {NetGetF32(at), NetGetF32(at + 4), NetGetF32(at + 8)};
}
} // namespace

Soldier::Soldier(InfantryInfo* type, const platform::Vec3& position, int index, int group)
    : m_type(type), m_index(index), m_group(group), m_position(position) {
    m_position.z = Ground(m_position.x, m_position.y);
    EnterState(kSoldierIdle);
    m_frame = 0;
    m_animTime = 0;
    m_innerRange = Uniform(type->range);
    m_outerRange = m_innerRange + (type->range.max - type->range.min);
    m_health = type->health;
    if (g_engine) {
        m_drawItem = g_engine->AddRenderItem(this);
        m_drawItem->mode = kRenderSprite;
        m_drawItem->size = type->size;
        m_drawItem->rotation = 0;
        m_drawItem->colour = 0xFFFFFFFF;
        m_drawItem->hasScale = 1;
        m_drawItem->additive = 0;
        m_drawItem->cullType = kCullSphere;
        SelectWalkStrip();
    }
}

Soldier::~Soldier() {
    if (m_drawItem && g_engine)
        g_engine->RemoveRenderItem(m_drawItem);
    m_drawItem = nullptr;
}

int Soldier::Render(RenderItem*) {
    return 0;
}

float Soldier::Ground(float x, float y) const {
    return g_ocean ? g_ocean->SurfaceHeight(x, y, nullptr) : 0.0f;
}

const StripChoice* Soldier::Entry(int state, int choice) const {
    const std::vector<StripChoice>& list = m_type->GetStrips(state);
    if (list.empty())
        return nullptr;
    // A list shorter than the entry number in use (the walking lists share one) wraps around.
    return &list[static_cast<size_t>(choice) % list.size()];
}

void Soldier::EnterState(int state) {
    const std::vector<StripChoice>& list = m_type->GetStrips(state);
    int choice = list.empty() ? 0 : platform::GameRand() % static_cast<int>(list.size());
    EnterStateWithChoice(state, choice);
}

void Soldier::EnterStateWithChoice(int state, int choice) {
    m_state = state;
    m_choice = choice;
    const StripChoice* entry = Entry(state, choice);
    m_strip = entry ? entry->strip : -1;
}

const InfantryStrip* Soldier::CurrentStrip() const {
    const InfantryAnimInfo* table = m_type->GetAnimInfo();
    return table ? table->GetStrip(m_strip) : nullptr;
}

int Soldier::CurrentFrameCount() const {
    const InfantryStrip* strip = CurrentStrip();
    return strip ? strip->frameCount : 0;
}

const StripFrame* Soldier::CurrentFrame() const {
    const InfantryStrip* strip = CurrentStrip();
    if (!strip || m_frame < 0 || m_frame >= strip->frameCount)
        return nullptr;
    return &strip->frames[static_cast<size_t>(m_frame)];
}

void Soldier::Deploy() {
    if (m_health <= 0)
        return;
    m_heading = {0, 1, 0};
    m_speed = m_type->walkSpeed;
    EnterState(kSoldierWalkingLeft);
    m_frame = 0;
    m_animTime = 0;
    m_wander.Init(1.0f, -kHalfPi, kHalfPi);
    for (int i = 0; i < 4; ++i)
        m_wander.Push(0);
    m_side = 0;
    // A grenade can come before the first aim: it goes to a point picked now.
    m_aimPoint = PickAimPoint();
    if (m_type->kind == GUN_GUY) {
        m_ready = false;
        m_activityTimer = m_type->inactiveTime.max != 0 ? Random01() * m_type->inactiveTime.max : 0.0f;
        m_grenadeTimer = Uniform(m_type->timeTillGrenade);
    } else {
        m_setupTimer = Uniform(m_type->timeTillSetup);
        m_shellFired = false;
    }
}

void Soldier::AdvanceAnimation(float dt) {
    m_animDone = false;
    const int count = CurrentFrameCount();
    if (m_state == kSoldierIdle) {
        m_frame = 0;
        m_animDone = true;
        return;
    }
    if (count <= 0) {
        // No frames to show (refused data): the strip counts as over at once, so no cycle waits on it.
        m_frame = 0;
        m_animTime = 0;
        m_animDone = true;
        return;
    }
    const float loopTime = static_cast<float>(count) / kFramesPerSecond;
    if (!IsDyingState(m_state)) {
        m_animTime += dt;
        while (static_cast<int>(m_animTime * kFramesPerSecond) >= count) {
            m_animDone = true;
            m_animTime -= loopTime;
        }
        if (m_animTime < 0)
            m_animTime = 0;
        m_frame = static_cast<int>(m_animTime * kFramesPerSecond);
        return;
    }
    m_frame = static_cast<int>(m_animTime * kFramesPerSecond);
    if (m_frame < count - 1) {
        m_animTime += dt;
        m_frame = static_cast<int>(m_animTime * kFramesPerSecond);
        if (m_frame >= count - 1) {
            m_animDone = true;
            m_frame = count - 1;
            m_animTime = static_cast<float>(count - 1) / kFramesPerSecond;
        }
    } else {
        m_frame = count - 1;
    }
}

void Soldier::Update(float dt) {
    AdvanceAnimation(dt);
    platform::Vec3 toCentre{-m_position.x, -m_position.y, 0};
    const float distance = Length(toCentre);
    m_towardCentre = distance > 0 ? toCentre / distance : platform::Vec3{};
    bool walking = IsWalkingState(m_state);
    if (m_health > 0) {
        if (m_type->kind == GUN_GUY)
            UpdateRifleman(dt, distance, walking);
        else if (m_type->kind == MORTAR_GUY)
            UpdateMortarMan(dt, distance, walking);
        if (walking)
            Walk(dt, distance);
    } else {
        UpdateBody(dt);
    }
    SelectWalkStrip();
    SceneNode::Update(dt);
}

void Soldier::ResumeWalking() {
    if (m_side != 0)
        m_side = (platform::GameRand() % 2 == 0) ? -1.0f : 1.0f;
    m_wander.Reset();
    EnterState(kSoldierWalkingLeft);
    AdvanceAnimation(0);
}

void Soldier::UpdateRifleman(float dt, float distance, bool& walking) {
    const InfantryInfo& type = *m_type;
    if (!m_ready) {
        m_activityTimer -= dt;
        if (m_activityTimer <= 0)
            m_ready = true;
    }
    if (m_ready && walking && m_animDone && distance <= m_outerRange) {
        EnterState(kSoldierAiming);
        AdvanceAnimation(0);
        m_activityTimer = Uniform(type.activeTime);
        m_aimPoint = PickAimPoint();
    }
    if (m_state == kSoldierAiming && m_animDone) {
        EnterStateWithChoice(kSoldierFiring, m_choice);
        AdvanceAnimation(0);
        m_shotFired = false;
    }
    if (m_state == kSoldierFiring) {
        const size_t choice = static_cast<size_t>(m_choice);
        const int shotFrame = choice < type.shotFrames.size() ? type.shotFrames[choice] : -1;
        if (m_frame == shotFrame && !m_shotFired) {
            m_shotFired = true;
            FireRifle();
        } else if (m_frame != shotFrame && m_shotFired) {
            m_shotFired = false;
        }
        m_activityTimer -= dt;
        if (m_activityTimer <= 0 && m_animDone) {
            EnterStateWithChoice(kSoldierUnaiming, m_choice);
            AdvanceAnimation(0);
            m_shotFired = false;
        }
    }
    if (m_state == kSoldierUnaiming && m_animDone) {
        ResumeWalking();
        walking = true;
        m_ready = false;
        m_activityTimer = Uniform(type.inactiveTime);
    }
    if (!m_ready && m_grenadeTimer > 0)
        m_grenadeTimer -= dt;
    if (!m_ready && m_grenadeTimer <= 0 && m_animDone && walking && distance <= m_outerRange) {
        EnterState(kSoldierThrowingGrenade);
        m_frame = 0;
        m_animTime = 0;
        AdvanceAnimation(0);
        m_grenadeThrown = false;
    }
    if (m_state == kSoldierThrowingGrenade) {
        if (m_frame == type.grenadeFrame && !m_grenadeThrown) {
            m_grenadeThrown = true;
            ThrowGrenade();
        }
        if (m_state == kSoldierThrowingGrenade && m_animDone) {
            ResumeWalking();
            walking = true;
            m_grenadeTimer = Uniform(type.timeTillGrenade);
        }
    }
}

void Soldier::UpdateMortarMan(float dt, float distance, bool walking) {
    const InfantryInfo& type = *m_type;
    if (m_setupTimer > 0)
        m_setupTimer -= dt;
    if (m_setupTimer <= 0 && m_animDone && walking && distance <= m_outerRange) {
        m_aimPoint = PickAimPoint();
        EnterState(kSoldierSettingUpMortar);
        AdvanceAnimation(0);
    }
    if (m_state == kSoldierSettingUpMortar && m_animDone) {
        EnterState(kSoldierReloadingAndFiring);
        AdvanceAnimation(0);
        m_shellFired = false;
    }
    if (m_state == kSoldierReloadingAndFiring) {
        if (m_frame == type.mortarFireFrame && !m_shellFired) {
            m_shellFired = true;
            FireMortar();
        } else if (m_frame != type.mortarFireFrame && m_shellFired) {
            m_shellFired = false;
        }
        if (m_animDone) {
            EnterState(kSoldierIdlingWhileSetup);
            AdvanceAnimation(0);
            m_idleTimer = Uniform(type.timeTillFire);
        }
    }
    if (m_state == kSoldierIdlingWhileSetup) {
        m_idleTimer -= dt;
        if (m_idleTimer > 0) {
            if (m_animDone)
                EnterState(kSoldierIdlingWhileSetup);
        } else if (m_animDone) {
            EnterState(kSoldierReloadingAndFiring);
            AdvanceAnimation(0);
            m_shellFired = false;
        }
    }
}

void Soldier::Walk(float dt, float distance) {
    if (distance <= m_outerRange) {
        float t = 0;
        if (m_outerRange != m_innerRange)
            t = std::fmin((m_outerRange - distance) / (m_outerRange - m_innerRange), 1.0f);
        if (m_side == 0)
            m_side = m_wander.Advance(0) < 0 ? -1.0f : 1.0f;
        if (m_side > 0)
            m_wander.SetRange(t * kHalfPi, kHalfPi);
        else
            m_wander.SetRange(-kHalfPi, -t * kHalfPi);
    }
    const float angle = m_wander.Advance(dt);
    m_heading = m_towardCentre;
    RotateVectorZ(m_heading, angle);
    m_position += m_heading * (m_speed * dt);
    m_position.z = Ground(m_position.x, m_position.y);
}

void Soldier::UpdateBody(float dt) {
    if (!m_thrown) {
        if (m_fallTime > 0) {
            m_fallTime -= dt;
            if (m_fallTime <= 0)
                PlaySound(m_type->softThudSoundEffect, m_position);
        }
        return;
    }
    m_heading.z -= dt * kThrowGravity;
    m_position += m_heading * dt;
    const float ground = Ground(m_position.x, m_position.y);
    if (m_position.z <= ground) {
        // The landing is the body's one thud: the fall clock of a shot body must not play the soft one
        // after it.
        m_thrown = false;
        m_fallTime = 0;
        m_position.z = ground;
        PlaySound(m_type->hardThudSoundEffect, m_position);
    }
}

void Soldier::SelectWalkStrip() {
    if (IsWalkingState(m_state)) {
        const float angle = AngleBetween(m_heading, m_towardCentre);
        const float k = m_heading.x * m_towardCentre.y - m_heading.y * m_towardCentre.x;
        int state;
        if (k > 0)
            state = angle < kQuarterPi ? kSoldierWalkingLeft : kSoldierWalkingFastLeft;
        else
            state = angle < kQuarterPi ? kSoldierWalkingRight : kSoldierWalkingFastRight;
        EnterStateWithChoice(state, m_choice);
    }
    if (m_frame >= CurrentFrameCount())
        m_frame = 0;
    if (!m_drawItem)
        return;
    const float size = m_type->size;
    m_drawItem->position = {m_position.x, m_position.y, m_position.z + m_type->offsetZ * size};
    m_drawItem->radius = size * kCullRadiusFactor;
    const StripFrame* frame = CurrentFrame();
    const InfantryAnimInfo* table = m_type->GetAnimInfo();
    if (!frame || !table) {
        m_drawItem->texture = nullptr;
        return;
    }
    m_drawItem->texture = table->GetTexture(frame->texture);
    m_drawItem->scaleX = frame->sizeX;
    m_drawItem->scaleY = frame->sizeY;
    m_drawItem->pivotX = frame->offsetX;
    m_drawItem->pivotY = frame->offsetY;
    m_drawItem->u0 = frame->u0;
    m_drawItem->v0 = frame->v0;
    m_drawItem->u1 = frame->u1;
    m_drawItem->v1 = frame->v1;
}

platform::Vec3 Soldier::MuzzlePoint(float offsetX, float offsetY) const {
    Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
    const float size = m_type->size;
    if (!camera)
        return {m_position.x, m_position.y, m_position.z + (offsetY + m_type->offsetZ) * size};
    const platform::Vec3 forward = Normalised(camera->GetAt() - camera->GetEye());
    const platform::Vec3& up = camera->GetUp();
    const platform::Vec3 right = Normalised(Cross(forward, up));
    return m_position + right * (offsetX * size) + up * ((offsetY + m_type->offsetZ) * size);
}

void Soldier::Flash(const platform::Vec3& muzzle) {
    Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
    if (!g_effectManager || !m_type->fireEffect)
        return;
    platform::Vec3 forward;
    if (camera)
        forward = Normalised(camera->GetAt() - camera->GetEye());
    g_effectManager->TriggerEffect(m_type->fireEffect, muzzle - forward * kFlashLift, {0, 0, 0});
}

void Soldier::FireRifle() {
    const size_t choice = static_cast<size_t>(m_choice);
    const float x = choice < m_type->shotOffsetsX.size() ? m_type->shotOffsetsX[choice] : 0.0f;
    const float y = choice < m_type->shotOffsetsY.size() ? m_type->shotOffsetsY[choice] : 0.0f;
    const platform::Vec3 muzzle = MuzzlePoint(x, y);
    Launch(m_type->shotBulletType, muzzle, kRifleFlightTime, 0, {0, 0, 1});
    Flash(muzzle);
}

void Soldier::ThrowGrenade() {
    const platform::Vec3 muzzle = MuzzlePoint(m_type->grenadeOffsetX, m_type->grenadeOffsetY);
    const float flightTime = Uniform(m_type->grenadeAirTime);
    const float spin = Uniform(m_type->grenadeSpinRate);
    Launch(m_type->grenadeBulletType, muzzle, flightTime, spin, {-1, 0, 0});
}

void Soldier::FireMortar() {
    const platform::Vec3 muzzle = MuzzlePoint(m_type->mortarOffsetX, m_type->mortarOffsetY);
    const float flightTime = Uniform(m_type->mortarAirTime);
    Launch(m_type->mortarBulletType, muzzle, flightTime, 0, {0, 0, 1});
    Flash(muzzle);
}

void Soldier::PlaySound(SoundEffectType* sound, const platform::Vec3& at) {
    if (g_effectManager && sound)
        g_effectManager->PlaySound(sound, at, 0, 0);
}

platform::Vec3 Soldier::PickAimPoint() const {
    PlayerLink* players = GetPlayerLink();
    return players ? players->PickEnemyAimPoint() : m_aimPoint;
}

ImpactKind Soldier::HitTest(const platform::Vec3& start, const platform::Vec3& end, float damage, bool remote,
                            platform::Vec3* hitPoint) {
    const StripFrame* frame = CurrentFrame();
    const float size = m_type->size;
    platform::Vec3 hit;
    if (!IntersectSegmentSprite(start, end, m_position.x, m_position.y, m_position.z + m_type->offsetZ * size,
                                size, 0, &hit, frame ? frame->sizeX : 1, frame ? frame->sizeY : 1,
                                frame ? frame->offsetX : 0, frame ? frame->offsetY : 0))
        return kImpactNone;
    if (hitPoint)
        *hitPoint = hit;
    // Another machine's shot: that machine reports its own hits.
    if (remote)
        return kImpactFlesh;
    if (IsNetworked())
        ReportHit(hit, damage, false, {0, 0, 0});
    TakeDamage(hit, damage, false, {0, 0, 0});
    return kImpactFlesh;
}

void Soldier::Splash(const platform::Vec3& centre, float radius, float damage) {
    const StripFrame* frame = CurrentFrame();
    const float size = m_type->size;
    platform::Vec3 contact;
    float factor = 0;
    if (!IntersectSphereSprite(centre, radius, m_position.x, m_position.y,
                               m_position.z + m_type->offsetZ * size, size, 0, &contact, &factor,
                               frame ? frame->sizeX : 1, frame ? frame->sizeY : 1, frame ? frame->offsetX : 0,
                               frame ? frame->offsetY : 0))
        return;
    const float amount = factor * damage;
    const platform::Vec3 direction = contact - centre;
    if (IsNetworked())
        ReportHit(contact, amount, true, direction);
    else
        TakeDamage(contact, amount, true, direction);
}

void Soldier::ReportHit(const platform::Vec3& point, float damage, bool byExplosion,
                        const platform::Vec3& direction) {
    uint8_t buffer[kSoldierHitLength] = {};
    NetPutU32(buffer + 6, static_cast<uint32_t>(m_index));
    NetPutF32(buffer + 10, point.x);
    NetPutF32(buffer + 14, point.y);
    NetPutF32(buffer + 18, point.z);
    NetPutF32(buffer + 22, damage);
    buffer[26] = byExplosion ? 1 : 0;
    NetPutF32(buffer + 27, direction.x);
    NetPutF32(buffer + 31, direction.y);
    NetPutF32(buffer + 35, direction.z);
    g_netSession->SendToHost(MSG_SOLDIER_HIT, buffer, kSoldierHitLength, kSoldierHitFlags,
                             kSoldierHitTimeoutMs);
}

bool Soldier::TakeDamage(const platform::Vec3& point, float damage, bool byExplosion,
                         const platform::Vec3& direction) {
    if (m_health <= 0)
        return false;
    m_health -= damage;
    if (m_health > 0)
        return false;
    Kill();
    const bool setUp = IsSetUpState(m_state);
    int state;
    if (m_type->kind == GUN_GUY) {
        if (byExplosion)
            state = kSoldierDyingFromExplosion;
        else if (m_state == kSoldierWalkingLeft || m_state == kSoldierWalkingFastLeft)
            state = kSoldierDyingFromShotLeft;
        else if (m_state == kSoldierWalkingRight || m_state == kSoldierWalkingFastRight)
            state = kSoldierDyingFromShotRight;
        else
            state = kSoldierDyingFromShot;
    } else if (m_type->kind == MORTAR_GUY) {
        if (byExplosion)
            state = setUp ? kSoldierDyingWhileSetupFromExplosion : kSoldierDyingWhileStandingFromExplosion;
        else
            state = setUp ? kSoldierDyingWhileSetupFromShot : kSoldierDyingWhileStandingFromShot;
    } else {
        FatalError("Invalid Infantry Type");
        return true;
    }
    EnterState(state);
    m_frame = 0;
    m_animTime = 0;
    const StripChoice* entry = Entry(state, m_choice);
    m_fallTime = static_cast<float>(entry ? entry->thudFrame : InfantryInfo::kDefaultThudFrame) * 0.06666667f;
    if (byExplosion) {
        m_thrown = true;
        platform::Vec3 away = Normalised({direction.x, direction.y, 0});
        if (away.x == 0 && away.y == 0)
            away = {0, 0, 1};
        m_heading = away * kThrowSpeed;
        m_heading.z = m_fallTime * kThrowRise;
        m_position.z += kThrowLift;
    }
    PlaySound(m_type->screamSoundEffect, point);
    return true;
}

void Soldier::Kill() {
    if (!m_alive)
        return;
    if (!g_netSession || !g_netSession->IsClient())
        if (PlayerLink* players = GetPlayerLink())
            players->CreditKill(m_type->scoringGroup, g_hitSender);
    m_alive = false;
    Log("Soldier %d %s killed", m_index, m_type->GetName().c_str());
    InfantryManager* manager = dynamic_cast<InfantryManager*>(GetParent());
    if (MissionLink* mission = manager ? manager->GetMissionLink() : nullptr)
        mission->OnUnitKilled(m_type, true, false, 1);
}

void Soldier::HandleNetMessage(NetMessage* message) {
    const uint8_t* data = message->Data();
    const platform::Vec3 point = GetVector(data + 10);
    const float damage = NetGetF32(data + 22);
    const uint8_t byExplosion = data[26];
    const platform::Vec3 direction = GetVector(data + 27);
    if (message->id == MSG_SOLDIER_HIT) {
        if (!g_netSession || !g_netSession->IsHost())
            return;
        g_hitSender = message->sender;
        TakeDamage(point, damage, byExplosion != 0, direction);
        uint8_t buffer[kSoldierDamageLength] = {};
        std::memcpy(buffer + 6, data + 6, kSoldierHitLength - 6);
        NetPutU32(buffer + kSoldierHitLength, 0);
        g_netSession->SendToAll(MSG_SOLDIER_DAMAGE, buffer, kSoldierDamageLength, kSoldierDamageFlags,
                                kSoldierDamageTimeoutMs);
        g_hitSender = 0;
    } else if (message->id == MSG_SOLDIER_DAMAGE) {
        TakeDamage(point, damage, byExplosion != 0, direction);
    }
}

void Soldier::Launch(BulletType* bullet, const platform::Vec3& from, float flightTime, float spinRate,
                     const platform::Vec3& spinAxis) {
    // The enemy's shots are never announced: every machine's soldiers fire their own.
    if (!g_bulletManager || !bullet)
        return;
    if (!m_hasFired) {
        m_hasFired = true;
        Log("Soldier %d %s opens fire: %s", m_index, m_type->GetName().c_str(), bullet->GetName().c_str());
    }
    g_bulletManager->FireAt(bullet, from, m_aimPoint, flightTime, false, false, spinRate, spinAxis);
}
