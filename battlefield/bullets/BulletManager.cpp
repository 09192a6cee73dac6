// The bullet manager: firing, the table of slots, the flight step with its hit tests, impacts, explosions
// and splash, the ribbons, drawing of model projectiles, and the shot announcement 0x701.
#include "battlefield/bullets/BulletManager.h"

#include "battlefield/bullets/BulletTarget.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/bullets/ChunkExplosionType.h"
#include "battlefield/bullets/ImpactsType.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/environment/SurfaceKind.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/GameRandom.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/TrailStrip.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "engine/render/RenderItem.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "platform/ByteReader.h"
#include "platform/ByteWriter.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <strings.h>

using platform::Matrix;
using platform::Vec3;

BulletManager* g_bulletManager = nullptr;

namespace {
constexpr float kMinHorizontal = 0.0001f;
constexpr int kAnnounceTimeoutMs = 1000;
const Vec3 kNoVelocity{0, 0, 0};
const Vec3 kUpAxis{0, 0, 1};

float HorizontalLength(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

ImpactKind SurfaceImpact(int surface) {
    switch (surface) {
    case kSurfaceWater:
        return kImpactWater;
    case kSurfaceRock:
        return kImpactRock;
    case kSurfaceIsland:
    case 3:
        return kImpactSand;
    default:
        return kImpactNone;
    }
}

// The width axis across a flight direction d in the horizontal plane; (1, 0, 0) for a vertical flight.
Vec3 SideAxis(const Vec3& d) {
    if (HorizontalLength(d) < kMinHorizontal)
        return {1, 0, 0};
    return platform::Normalized(Vec3{d.y, -d.x, 0});
}
} // namespace

BulletManager::BulletManager(SinglePlayerQuery isSinglePlayer)
    : m_isSinglePlayer(isSinglePlayer), m_sendTimer(FLT_MAX) {
    g_bulletManager = this;
}

BulletManager::~BulletManager() {
    if (m_listening && g_netSession)
        g_netSession->RemoveListener(this);
    for (BulletSlot& slot : m_slots) {
        if (!slot.active)
            continue;
        if (slot.drawItem && g_engine)
            g_engine->RemoveRenderItem(slot.drawItem);
        if (slot.trailEffect && g_effectManager)
            g_effectManager->StopEffect(slot.trailEffect);
        slot = BulletSlot{};
    }
    // The ribbons are children; a DeleteNode of the manager has deleted them already. Parked ones are not.
    DeleteChildren();
    for (auto& [type, ribbons] : m_parkedRibbons)
        for (TrailStrip* ribbon : ribbons)
            SceneNode::DeleteNode(ribbon);
    m_parkedRibbons.clear();
    if (g_bulletManager == this)
        g_bulletManager = nullptr;
}

bool BulletManager::Init(TypeDatabase& database) {
    m_database = &database;
    m_defaultImpacts = nullptr;
    for (int i = 0; i < database.GetRecordCount() && !m_defaultImpacts; ++i) {
        TypeInfo* record = database.GetRecord(i);
        if (TypeDatabase::IsCategory(record, ImpactsType::kCategory) &&
            strcasecmp(record->GetName().c_str(), ImpactsType::kDefaultName) == 0)
            m_defaultImpacts = dynamic_cast<ImpactsType*>(record);
    }
    Clear();
    if (g_netSession) {
        g_netSession->RemoveListener(this);
        g_netSession->AddListener(this, 0xFF00, 0x0700, false);
        g_netSession->SetMessageMinLength(MSG_BULLET_FIRED, kBulletFiredSize);
        m_listening = true;
    }
    m_sendTimer = FLT_MAX;
    m_lastSentType = -1;
    return true;
}

void BulletManager::SetTargets(const BulletTargets& targets) {
    m_targets[kTargetAirplanes] = targets.airplanes;
    m_targets[kTargetPlayer] = targets.player;
    m_targets[kTargetInfantry] = targets.infantry;
    m_targets[kTargetTanks] = targets.tanks;
    m_targets[kTargetBoats] = targets.boats;
}

void BulletManager::SetTarget(BulletTargetKind kind, BulletTarget* target) {
    if (kind >= 0 && kind < kBulletTargetKindCount)
        m_targets[kind] = target;
}

const char* BulletManager::MissingLink() const {
    static const char* const kNames[kBulletTargetKindCount] = {
        "airplane target", "player target", "infantry target", "tank target", "boat target"};
    for (int kind = 0; kind < kBulletTargetKindCount; ++kind) {
        if (!m_targets[kind])
            return kNames[kind];
    }
    return nullptr;
}

BulletTarget* BulletManager::GetTarget(BulletTargetKind kind) const {
    return kind >= 0 && kind < kBulletTargetKindCount ? m_targets[kind] : nullptr;
}

int BulletManager::FindFreeSlot() const {
    for (int i = 0; i < kSlotCount; ++i)
        if (!m_slots[i].active)
            return i;
    return -1;
}

int BulletManager::CountActive() const {
    int count = 0;
    for (const BulletSlot& slot : m_slots)
        if (slot.active)
            ++count;
    return count;
}

Matrix BulletManager::FlightMatrix(const Vec3& velocity, float scale, const Vec3& position) {
    Vec3 f = platform::Normalized(velocity);
    if (platform::LengthSq(f) == 0)
        f = {0, 1, 0};
    const Vec3 side = SideAxis(f);
    const Vec3 up = platform::Normalized(platform::Cross(side, f));
    Matrix m;
    const Vec3 rows[3] = {side * scale, f * scale, up * scale};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
        m.m[r][3] = 0;
    }
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    m.m[3][3] = 1;
    return m;
}

void BulletManager::StripCorners(const Vec3& p, const Vec3& velocity, float length, float width,
                                 bool vertical, Vec3 corners[4]) {
    const Vec3 d = platform::Normalized(velocity);
    const Vec3 front = p + d * length;
    const Vec3 w = vertical ? kUpAxis : SideAxis(d);
    corners[0] = front - w * width;
    corners[1] = front + w * width;
    corners[2] = p + w * width;
    corners[3] = p - w * width;
}

void BulletManager::PlaceDrawItem(BulletSlot& slot) {
    RenderItem* item = slot.drawItem;
    if (!item)
        return;
    const Vec3 position = slot.Position();
    item->position = position;
    if (slot.type->visual == kBulletStrip)
        StripCorners(position, slot.velocity, slot.type->length, slot.type->width, slot.verticalStrip,
                     item->corners);
}

bool BulletManager::Fire(BulletType* type, const Vec3& position, const Vec3& velocity, bool firedByPlayer,
                         bool remote, float spinRate, const Vec3& spinAxis) {
    const int index = FindFreeSlot();
    if (index < 0 || !type)
        return false;
    BulletSlot& slot = m_slots[index];
    slot = BulletSlot{};
    slot.active = true;
    slot.type = type;
    slot.firedByPlayer = firedByPlayer;
    slot.previousPosition = position;
    slot.SetPosition(position);
    slot.velocity = velocity;
    if (spinRate != 0)
        slot.matrix = FlightMatrix(velocity, type->scale, position);
    slot.spinRate = spinRate;
    slot.spinAxis = platform::Normalized(spinAxis);
    slot.life = type->life;
    slot.remote = remote;
    slot.verticalStrip = remote;

    if (g_engine) {
        RenderItem* item = g_engine->AddRenderItem(this);
        item->ownerValue = index;
        item->position = position;
        if (type->visual == kBulletModel) {
            item->mode = kRenderTranslucent;
        } else {
            item->mode = kRenderSprite;
            item->texture = type->texture;
            item->colour = 0xFFFFFFFF;
            item->u0 = 0;
            item->v0 = 0;
            item->u1 = 1;
            item->v1 = 1;
            if (type->visual == kBulletSprite) {
                item->size = type->radius;
            } else {
                item->cornerQuad = 1;
            }
        }
        slot.drawItem = item;
        PlaceDrawItem(slot);
    }
    if (type->trailEffect && g_effectManager)
        slot.trailEffect = g_effectManager->StartEffectAt(type->trailEffect, slot.matrix);
    if (type->ribbonTexture)
        slot.ribbon = TakeRibbon(type, position);
    if (remote)
        return true;
    if (firedByPlayer && m_isSinglePlayer && !m_isSinglePlayer()) {
        const int32_t typeIndex = type->GetIndex();
        if (typeIndex != m_lastSentType || m_sendTimer > kResendSeconds) {
            Announce(*type, position, velocity);
            m_sendTimer = 0;
            m_lastSentType = typeIndex;
        }
    }
    return true;
}

TrailStrip* BulletManager::TakeRibbon(BulletType* type, const Vec3& position) {
    TrailStrip* ribbon = nullptr;
    auto parked = m_parkedRibbons.find(type);
    while (!ribbon && parked != m_parkedRibbons.end() && !parked->second.empty()) {
        ribbon = parked->second.back();
        parked->second.pop_back();
        // Made with a texture the type no longer has (it was loaded again): not for reuse.
        if (ribbon->GetTexture() != type->ribbonTexture) {
            SceneNode::DeleteNode(ribbon);
            ribbon = nullptr;
        }
    }
    if (ribbon) {
        ribbon->Restart(position);
    } else {
        ribbon = new TrailStrip(type->ribbonTexture, type->ribbonRed, type->ribbonGreen, type->ribbonBlue,
                                type->ribbonLength, type->ribbonRenderInterval, type->ribbonStartWidth,
                                type->ribbonEndWidth, type->ribbonFaceCamera, type->ribbonFadeAtEnd,
                                type->ribbonUvScrollSpeed);
        ribbon->SetHead(position);
    }
    AddChild(ribbon);
    return ribbon;
}

void BulletManager::ParkRibbon(const BulletType* type, TrailStrip* ribbon) {
    RemoveChild(ribbon);
    ribbon->Park();
    m_parkedRibbons[type].push_back(ribbon);
}

void BulletManager::Announce(const BulletType& type, const Vec3& position, const Vec3& velocity) {
    if (!g_netSession)
        return;
    ByteWriter writer;
    for (int i = 0; i < kNetHeaderSize; ++i)
        writer.WriteU8(0);
    writer.WriteI32(type.GetIndex());
    writer.WriteU8(1);
    writer.WriteF32(position.x);
    writer.WriteF32(position.y);
    writer.WriteF32(position.z);
    writer.WriteF32(velocity.x);
    writer.WriteF32(velocity.y);
    writer.WriteF32(velocity.z);
    std::vector<uint8_t> bytes = writer.Bytes();
    g_netSession->SendToAll(MSG_BULLET_FIRED, bytes.data(), static_cast<int>(bytes.size()),
                            NET_SEND_NO_LOOPBACK, kAnnounceTimeoutMs);
}

bool BulletManager::FireNoSpin(BulletType* type, const Vec3& position, const Vec3& velocity,
                               bool firedByPlayer, bool remote) {
    return Fire(type, position, velocity, firedByPlayer, remote, 0, kUpAxis);
}

bool BulletManager::FireAt(BulletType* type, const Vec3& from, const Vec3& target, float flightTime,
                           bool firedByPlayer, bool remote, float spinRate, const Vec3& spinAxis) {
    const Vec3 velocity = SolveBallisticVelocity(type, from, kNoVelocity, target, kNoVelocity, flightTime);
    return Fire(type, from, velocity, firedByPlayer, remote, spinRate, spinAxis);
}

void BulletManager::ExplodeChunks(ChunkExplosionType* explosion, const Vec3& position,
                                  const Vec3& baseVelocity, bool firedByPlayer, bool remote) {
    if (!explosion)
        return;
    for (BulletType* piece : explosion->chunks) {
        if (FindFreeSlot() < 0)
            break;
        float component[3];
        for (float& c : component)
            c = 0.9f * Random01() + 0.1f;
        for (int i = 0; i < 3; ++i) {
            const bool odd = (platform::GameRand() & 1) != 0;
            if (odd && !(i == 2 && explosion->explodeUp))
                component[i] = -component[i];
        }
        const Vec3 direction = platform::Normalized(Vec3{component[0], component[1], component[2]});
        const float speed = Uniform(explosion->magnitude.min, explosion->magnitude.max);
        const Vec3 velocity = direction * speed + baseVelocity;
        const float ax = Uniform(-1, 1);
        const float ay = Uniform(-1, 1);
        const float az = Uniform(-1, 1);
        const Vec3 axis = platform::Normalized(Vec3{ax, ay, az});
        if (piece)
            Fire(piece, position, velocity, firedByPlayer, remote, std::numbers::pi_v<float>, axis);
    }
}

void BulletManager::SplashDamage(const Vec3& centre, float radius, float damage, bool armorPiercing,
                                 bool firedByPlayer) {
    auto splash = [&](BulletTargetKind kind) {
        if (BulletTarget* target = m_targets[kind])
            target->SplashDamage(centre, radius, damage, armorPiercing, firedByPlayer);
    };
    splash(kTargetAirplanes);
    if (firedByPlayer) {
        splash(kTargetBoats);
        splash(kTargetInfantry);
        splash(kTargetTanks);
    } else {
        splash(kTargetPlayer);
    }
}

void BulletManager::Clear() {
    for (BulletSlot& slot : m_slots) {
        if (!slot.active)
            continue;
        if (!slot.dying && slot.drawItem && g_engine)
            g_engine->RemoveRenderItem(slot.drawItem);
        if (slot.trailEffect && g_effectManager)
            g_effectManager->StopEffect(slot.trailEffect);
        if (slot.ribbon)
            SceneNode::DeleteNode(slot.ribbon);
        slot = BulletSlot{};
    }
}

void BulletManager::LoadDefaultImpacts() {
    if (m_defaultImpacts)
        m_defaultImpacts->Load();
}

void BulletManager::UnloadDefaultImpacts() {
    if (m_defaultImpacts)
        m_defaultImpacts->Unload();
}

int BulletManager::TestHits(BulletSlot& slot, const Vec3& start, const Vec3& end, Vec3& hitPoint) {
    hitPoint = start;
    auto test = [&](BulletTargetKind kind) {
        BulletTarget* target = m_targets[kind];
        if (!target)
            return kImpactNone;
        Vec3 point = start;
        const ImpactKind kindHit = target->HitTest(start, end, slot, &point);
        if (kindHit != kImpactNone)
            hitPoint = point;
        return kindHit;
    };
    ImpactKind kind = test(kTargetAirplanes);
    if (kind == kImpactNone && (start.z < kGroundTestHeight || end.z < kGroundTestHeight)) {
        if (slot.firedByPlayer) {
            for (BulletTargetKind ground : {kTargetInfantry, kTargetTanks, kTargetBoats}) {
                kind = test(ground);
                if (kind != kImpactNone)
                    break;
            }
        } else {
            kind = test(kTargetPlayer);
        }
    }
    if (kind == kImpactNone && (start.z < kSurfaceTestHeight || end.z < kSurfaceTestHeight) && g_ocean) {
        Vec3 point = start;
        int surface = kSurfaceNone;
        if (g_ocean->IntersectSegment(start, end, &point, &surface)) {
            kind = SurfaceImpact(surface);
            if (kind != kImpactNone)
                hitPoint = point;
        }
    }
    return kind;
}

void BulletManager::StepSlot(BulletSlot& slot, float dt) {
    const BulletType& type = *slot.type;
    slot.life -= dt;
    const bool expired = slot.life <= 0;
    const Vec3 start = slot.Position();
    slot.previousPosition = start;

    Vec3& v = slot.velocity;
    if (type.isTorpedo && start.z <= 0) {
        const float sinking = v.z;
        v.z = 0;
        const float s = HorizontalLength(v);
        if (s < type.torpedoSpeed) {
            const float target = std::min(s + type.torpedoAccel * dt, type.torpedoSpeed);
            v = s > 0 ? v * (target / s) : Vec3{};
        }
        v.z = start.z < -type.torpedoDepth ? 0 : sinking;
    } else {
        v.z -= type.gravity * kGravityScale * dt;
        if (type.drag != 0) {
            const float s = HorizontalLength(v);
            if (s > 100) {
                const float scale = std::max(s - type.drag * dt, 0.0f) / s;
                v.x *= scale;
                v.y *= scale;
            }
        }
    }
    const Vec3 end = start + v * dt;
    slot.SetPosition(end);
    if (slot.spinRate != 0)
        slot.matrix = platform::RotationAxis(slot.spinAxis, slot.spinRate * dt) * slot.matrix;
    if (slot.trailEffect && g_effectManager)
        g_effectManager->MoveEffect(slot.trailEffect, slot.matrix, kNoVelocity);
    if (slot.ribbon)
        slot.ribbon->SetHead(end);

    Vec3 hitPoint = start;
    const int kind = TestHits(slot, start, end, hitPoint);

    EffectType* impact = type.impacts ? type.impacts->effects[kind] : nullptr;
    if (!impact && m_defaultImpacts)
        impact = m_defaultImpacts->effects[kind];
    if (impact && g_effectManager)
        g_effectManager->TriggerEffect(impact, hitPoint, kNoVelocity);

    const bool ends = type.isTorpedo ? (kind != kImpactNone && kind != kImpactWater) || expired
                                     : kind != kImpactNone || expired;
    if (!ends) {
        PlaceDrawItem(slot);
        return;
    }
    // A hit before expiry explodes where it hit; a bomb on the water leaves that to its water impact.
    if (kind != kImpactWater && slot.life > 0 && type.explodeEffect && g_effectManager)
        g_effectManager->TriggerEffect(type.explodeEffect, hitPoint, kNoVelocity);
    if (type.splashRadius > 0 && !slot.remote)
        SplashDamage(hitPoint, type.splashRadius, type.splashDamage, type.armorPiercing, slot.firedByPlayer);
    EndSlot(slot);
}

void BulletManager::EndSlot(BulletSlot& slot) {
    if (slot.trailEffect && g_effectManager)
        g_effectManager->StopEffect(slot.trailEffect);
    slot.trailEffect = 0;
    if (slot.drawItem && g_engine)
        g_engine->RemoveRenderItem(slot.drawItem);
    slot.drawItem = nullptr;
    if (slot.ribbon) {
        slot.dying = true;
        slot.life = slot.type->ribbonLength;
    } else {
        slot.active = false;
    }
}

void BulletManager::Update(float dt) {
    m_sendTimer += dt;
    for (BulletSlot& slot : m_slots) {
        if (!slot.active)
            continue;
        if (slot.dying) {
            if (slot.ribbon)
                slot.ribbon->SetHead(slot.Position());
            slot.life -= dt;
            if (slot.life <= 0) {
                ParkRibbon(slot.type, slot.ribbon);
                slot.ribbon = nullptr;
                slot.active = false;
                slot.dying = false;
            }
            continue;
        }
        StepSlot(slot, dt);
    }
    SceneNode::Update(dt);
}

int BulletManager::Render(RenderItem* item) {
    if (!item || item->ownerValue < 0 || item->ownerValue >= kSlotCount)
        return 0;
    const BulletSlot& slot = m_slots[item->ownerValue];
    if (!slot.active || slot.dying || slot.drawItem != item || !slot.type)
        return 0;
    const BulletType& type = *slot.type;
    if (type.visual != kBulletModel || !type.model || type.node < 0)
        return 0;
    if (g_renderStateCache)
        g_renderStateCache->SetStates(1, RenderStateCache::kOpaque, RenderStateCache::kDepthLessEqual, 0,
                                      RenderStateCache::kCullCounterClockwise, RenderStateCache::kFillSolid,
                                      RenderStateCache::kMaterialColours);
    NodeState state;
    state.world = slot.spinRate == 0 ? FlightMatrix(slot.velocity, type.scale, slot.Position()) : slot.matrix;
    state.worldScale = type.scale;
    state.valid = true;
    state.computed = true;
    return type.model->RenderNode(type.node, &state, false);
}

void BulletManager::HandleNetMessage(NetMessage* message) {
    if (!message || message->id != MSG_BULLET_FIRED)
        return;
    if (message->size < kBulletFiredSize) {
        Log("BulletManager: shot message of %d bytes refused (%d expected)", message->size, kBulletFiredSize);
        return;
    }
    ByteReader reader(message->Data() + kNetHeaderSize, static_cast<size_t>(message->size - kNetHeaderSize));
    int32_t index = -1;
    uint8_t firedByPlayer = 0;
    Vec3 position, velocity;
    reader.ReadI32(index);
    reader.ReadU8(firedByPlayer);
    reader.ReadF32(position.x);
    reader.ReadF32(position.y);
    reader.ReadF32(position.z);
    reader.ReadF32(velocity.x);
    reader.ReadF32(velocity.y);
    reader.ReadF32(velocity.z);
    BulletType* type = m_database ? dynamic_cast<BulletType*>(m_database->GetRecord(index)) : nullptr;
    if (!type) {
        Log("BulletManager: shot message refused: record %d is no bullet type", index);
        return;
    }
    if (!IsFinite(position) || !IsFinite(velocity)) {
        Log("BulletManager: shot message refused: position or velocity not finite");
        return;
    }
    if (firedByPlayer != 1) {
        Log("BulletManager: shot message refused: fired-by-player byte %d", firedByPlayer);
        return;
    }
    Fire(type, position, velocity, true, true, 0, kUpAxis);
}

Vec3 SolveBallisticVelocity(const BulletType* type, const Vec3& p0, const Vec3& v0, const Vec3& p1,
                            const Vec3& v1, float t) {
    if (t == 0)
        return {};
    const Vec3 a = p0 + v0 * t;
    const Vec3 b = p1 + v1 * t;
    const Vec3 h{b.x - a.x, b.y - a.y, 0};
    const float d = platform::Length(h);
    const float gravity = type ? type->gravity : 0;
    const float horizontal = d / t;
    const float vertical = (b.z - a.z + 150.0f * gravity * t * t) / t;
    return platform::Normalized(h) * horizontal + Vec3{0, 0, vertical};
}

float FlightTime(const Vec3& a, const Vec3& b, float speed, float factor) {
    if (speed == 0)
        return 0;
    return platform::Length(b - a) / speed * factor;
}
