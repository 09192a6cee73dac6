// The effect manager's ripples: expanding rings on the water, drawn from one shared four-vertex buffer.
#include "battlefield/effects/EffectManager.h"
#include "battlefield/effects/RippleEffectType.h"
#include "engine/core/Engine.h"
#include "engine/core/ProfileCounter.h"
#include "engine/math/GameRandom.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderItem.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::Vec3;

namespace {

platform::VertexFormat RippleFormat() {
    platform::VertexFormat format;
    format.diffuse = true;
    format.texCoordSets = 1;
    return format;
}

constexpr uint16_t kRippleIndices[6] = {0, 1, 3, 1, 2, 3};

} // namespace

void EffectManager::CreateRippleBuffers() {
    m_rippleVertices.reset();
    m_rippleIndices.reset();
    if (!g_device)
        return;
    m_rippleIndices = g_device->CreateIndexBuffer(sizeof kRippleIndices, platform::kUsageWriteOnly,
                                                  platform::MemoryPool::Managed);
    if (!m_rippleIndices)
        return;
    m_rippleVertices = g_device->CreateVertexBuffer(4 * kRippleVertexBytes, platform::kUsageWriteOnly,
                                                    RippleFormat(), platform::MemoryPool::Managed);
    void* indices = m_rippleIndices->Lock(0, 0, 0);
    if (!indices) {
        m_rippleIndices.reset();
        m_rippleVertices.reset();
        return;
    }
    std::memcpy(indices, kRippleIndices, sizeof kRippleIndices);
    m_rippleIndices->Unlock();
}

void EffectManager::ReturnRippleItem(RippleSlot& ripple) {
    if (ripple.item && g_engine)
        g_engine->RemoveRenderItem(ripple.item);
    ripple.item = nullptr;
}

void EffectManager::StartRipple(RippleEffectType* type, const Vec3& position) {
    if (!type)
        return;
    for (int index = 0; index < kRippleSlots; ++index) {
        RippleSlot& ripple = m_ripples[index];
        if (ripple.active)
            continue;
        ReturnRippleItem(ripple);
        ripple.active = true;
        ripple.type = type;
        ripple.position = position;
        ripple.size = Uniform(type->startSize.min, type->startSize.max);
        ripple.expandRate = Uniform(type->expandRate.min, type->expandRate.max);
        ripple.lifeLeft = Uniform(type->lifeTime.min, type->lifeTime.max);
        ripple.fadeTime = Uniform(type->fadeTime.min, type->fadeTime.max);
        if (RenderItem* item = g_engine ? g_engine->AddRenderItem(this) : nullptr) {
            item->mode = kRenderFlat;
            item->cullType = 0;
            item->texture = nullptr;
            item->ownerValue = index;
            ripple.item = item;
        }
        return;
    }
}

void EffectManager::UpdateRipples(float dt) {
    for (RippleSlot& ripple : m_ripples) {
        if (!ripple.active)
            continue;
        ripple.size += ripple.expandRate * dt;
        ripple.lifeLeft -= dt;
        if (ripple.lifeLeft <= 0) {
            ripple.active = false;
            ReturnRippleItem(ripple);
        }
    }
}

int EffectManager::Render(RenderItem* item) {
    if (!item || item->ownerValue < 0 || item->ownerValue >= kRippleSlots)
        return 0;
    const RippleSlot& ripple = m_ripples[item->ownerValue];
    Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
    if (!ripple.active || ripple.item != item || !camera || !m_rippleVertices || !m_rippleIndices ||
        !g_device || !g_renderStateCache)
        return 0;

    Vec3 lift = camera->GetEye() - ripple.position;
    const float length = platform::Length(lift);
    lift = length > 0.00001f ? lift * (kRippleLift / length) : Vec3{};

    // Fully opaque until the last fade time of its life; a fade time of 0 never fades.
    const float alpha =
        ripple.fadeTime > 0 ? std::clamp(ripple.lifeLeft / ripple.fadeTime, 0.0f, 1.0f) : 1.0f;
    const uint32_t colour = static_cast<uint32_t>(alpha * 255.0f) << 24 | 0xFFFFFFu;

    const float x = ripple.position.x, y = ripple.position.y, s = ripple.size;
    struct Corner {
        float x, y, u, v;
    } corners[4] = {{x - s, y + s, 0, 0}, {x + s, y + s, 1, 0}, {x + s, y - s, 1, 1}, {x - s, y - s, 0, 1}};
    auto* bytes = static_cast<uint8_t*>(m_rippleVertices->Lock(0, 0, platform::kLockDiscard));
    if (!bytes)
        return 0;
    for (int i = 0; i < 4; ++i) {
        const float xyz[3] = {corners[i].x + lift.x, corners[i].y + lift.y, lift.z};
        const float uv[2] = {corners[i].u, corners[i].v};
        uint8_t* vertex = bytes + i * kRippleVertexBytes;
        std::memcpy(vertex, xyz, sizeof xyz);
        std::memcpy(vertex + 12, &colour, sizeof colour);
        std::memcpy(vertex + 16, uv, sizeof uv);
    }
    m_rippleVertices->Unlock();

    g_device->SetTransform(platform::TransformKind::World, platform::Matrix::Identity());
    g_renderStateCache->SetTextureStage(0, ripple.type ? ripple.type->texture : nullptr, 1, 0);
    g_renderStateCache->SetStates(1, RenderStateCache::kAlpha, RenderStateCache::kDepthLessEqual, 1,
                                  RenderStateCache::kCullNone, -1, RenderStateCache::kVertexColours);
    g_device->SetVertexFormat(RippleFormat());
    g_device->SetStreamSource(m_rippleVertices.get(), kRippleVertexBytes);
    g_device->SetIndices(m_rippleIndices.get(), 0);
    g_device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 4, 0, 2);
    g_drawCallCounter.Add(1);
    return 2;
}
