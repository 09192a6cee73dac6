// Screen sprites: rectangle, rotation, colour, fade and drawing.
#include "engine/text/Sprite.h"

#include "engine/core/Engine.h"
#include "engine/core/ProfileCounter.h"
#include "engine/diag/CheckedMath.h"
#include "engine/render/RenderItem.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ScreenVertex.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoSetup.h"
#include "engine/text/AlphaFade.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kVertexBytes = kScreenVertexBytes;
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

} // namespace

Sprite::Sprite(platform::GraphicsDevice* device) : m_device(device ? device : g_device) {
    m_format = ScreenVertexFormat();
    if (!m_device)
        return;
    m_indices = m_device->CreateIndexBuffer(sizeof kQuadIndices, platform::kUsageWriteOnly,
                                            platform::MemoryPool::Managed);
    if (!m_indices)
        return;
    m_vertices = m_device->CreateVertexBuffer(4 * kVertexBytes, platform::kUsageWriteOnly, m_format,
                                              platform::MemoryPool::Managed);
    if (!m_vertices) {
        m_indices.reset();
        return;
    }
    if (void* bits = m_indices->Lock(0, sizeof kQuadIndices, 0)) {
        std::memcpy(bits, kQuadIndices, sizeof kQuadIndices);
        m_indices->Unlock();
    }
}

Sprite::~Sprite() {
    if (m_item && g_engine)
        g_engine->RemoveRenderItem(m_item);
    m_item = nullptr;
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
}

void Sprite::SetRect(float left, float top, float right, float bottom) {
    m_left = std::floor(left) - 0.5f;
    m_top = std::floor(top) - 0.5f;
    m_right = std::floor(right) - 0.5f;
    m_bottom = std::floor(bottom) - 0.5f;
    m_angle = 0;
    m_dirty = true;
    RefreshOpaqueRect();
}

void Sprite::SetRotation(float centreX, float centreY, float angle) {
    m_centreX = centreX;
    m_centreY = centreY;
    m_angle = angle;
    m_dirty = true;
    RefreshOpaqueRect();
}

void Sprite::SetDepth(float depth) {
    m_depth = depth;
    m_dirty = true;
}

void Sprite::SetTexCoords(float leftU, float topV, float rightU, float bottomV) {
    m_leftU = leftU;
    m_topV = topV;
    m_rightU = rightU;
    m_bottomV = bottomV;
    m_dirty = true;
    m_texelsOpaqueKnown = false;
    RefreshOpaqueRect();
}

void Sprite::SetColor(int red, int green, int blue) {
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_dirty = true;
}

void Sprite::SetAlpha(int alpha, bool cancelFade) {
    m_alpha = alpha;
    m_dirty = true;
    if (cancelFade) {
        m_fadeStart = -1;
        m_fadeEnd = -1;
    }
    RefreshOpaqueRect();
}

void Sprite::SetTexture(Texture* texture) {
    // The new reference comes first: setting the texture the sprite already holds must not free it.
    if (texture)
        texture->AddRef();
    if (m_texture)
        m_texture->Release();
    m_texture = texture;
    m_texelsOpaqueKnown = false;
    RefreshOpaqueRect();
}

void Sprite::FadeAlpha(float start, float end, int from, int to) {
    m_fadeStart = start;
    m_fadeEnd = end;
    m_fadeFrom = from;
    m_fadeTo = to;
    m_fadeClock = 0;
}

void Sprite::Update(float) {
    if (m_fadeStart >= 0) {
        if (g_engine)
            m_fadeClock += g_engine->GetRealDt();
        SetAlpha(AlphaFadeValue(m_fadeClock, m_fadeStart, m_fadeEnd, m_fadeFrom, m_fadeTo), false);
        if (m_fadeClock >= m_fadeEnd) {
            m_fadeStart = -1;
            m_fadeEnd = -1;
        }
    }
    if (!m_item && g_engine)
        m_item = g_engine->AddRenderItem(this);
    if (m_item) {
        m_item->mode = kRenderOverlay;
        m_item->cullType = 0;
        m_item->texture = m_texture;
        m_item->position.z = m_depth;
    }
    RefreshOpaqueRect();
}

void Sprite::RefreshOpaqueRect() {
    if (!m_item)
        return;
    // Alpha blending of an alpha of 1 leaves nothing of what was under the pixel; a texture without a
    // translucent texel (or none: the vertex colour alone) keeps the alpha at 1.
    const bool opaque =
        m_alpha == 255 && !additive && m_angle == 0 && m_device && m_vertices && m_indices && TexelsOpaque();
    // The corners lie on pixel edges: the rectangle covers the pixels from left + 0.5 to right - 0.5.
    platform::Rect covered{static_cast<int>(m_left + 1.5f), static_cast<int>(m_top + 1.5f),
                           static_cast<int>(m_right - 0.5f), static_cast<int>(m_bottom - 0.5f)};
    if (!opaque || covered.left >= covered.right || covered.top >= covered.bottom)
        covered = platform::Rect{};
    m_item->opaqueRect = covered;
}

void Sprite::WriteVertices() {
    auto* v = static_cast<ScreenVertex*>(m_vertices->Lock(0, 4 * kVertexBytes, 0));
    if (!v)
        return;
    float xs[4] = {m_left, m_right, m_left, m_right};
    float ys[4] = {m_top, m_top, m_bottom, m_bottom};
    float us[4] = {m_leftU, m_rightU, m_leftU, m_rightU};
    float vs[4] = {m_topV, m_topV, m_bottomV, m_bottomV};
    platform::Argb colour =
        static_cast<platform::Argb>(m_alpha & 0xFF) << 24 | static_cast<platform::Argb>(m_red & 0xFF) << 16 |
        static_cast<platform::Argb>(m_green & 0xFF) << 8 | static_cast<platform::Argb>(m_blue & 0xFF);
    for (int i = 0; i < 4; ++i) {
        float x = xs[i], y = ys[i];
        if (m_angle != 0) {
            float dx = x - m_centreX, dy = y - m_centreY;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = CheckedAtan2(dy, dx) + m_angle;
            x = m_centreX + r * std::cos(a);
            y = m_centreY + r * std::sin(a);
        }
        v[i] = {x, y, m_depth, 1.0f, colour, us[i], vs[i]};
    }
    m_vertices->Unlock();
    m_dirty = false;
}

bool Sprite::TexelsOpaque() {
    if (!m_texture)
        return true;
    if (!m_texelsOpaqueKnown || m_texelsOpaqueLinear != linearFilter) {
        // Linear filtering reaches a texel further out.
        m_texelsOpaque = m_texture->GetDeviceTexture() &&
                         m_texture->IsOpaqueIn(m_leftU, m_topV, m_rightU, m_bottomV, linearFilter ? 1 : 0);
        m_texelsOpaqueLinear = linearFilter;
        m_texelsOpaqueKnown = true;
    }
    return m_texelsOpaque;
}

int Sprite::Render(RenderItem*) {
    if (m_alpha == 0 || !m_device || !m_vertices || !m_indices)
        return 0;
    if (m_dirty)
        WriteVertices();
    if (g_renderStateCache) {
        g_renderStateCache->SetStates(1, additive ? RenderStateCache::kAdditive : RenderStateCache::kAlpha,
                                      RenderStateCache::kDepthLessEqual, 0,
                                      RenderStateCache::kCullCounterClockwise, -1,
                                      RenderStateCache::kVertexColours);
        g_renderStateCache->SetTextureStage(0, m_texture, linearFilter ? 1 : 0, 1);
        g_renderStateCache->SetTextureStage(1, nullptr, -1, -1);
    }
    m_device->SetTextureStageState(0, platform::TextureStageState::TexCoordIndex, 0);
    m_device->SetTextureStageState(0, platform::TextureStageState::TextureTransformFlags,
                                   static_cast<uint32_t>(platform::TextureTransform::Disable));
    m_device->SetVertexFormat(m_format);
    m_device->SetStreamSource(m_vertices.get(), kVertexBytes);
    m_device->SetIndices(m_indices.get(), 0);
    m_device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 4, 0, 2);
    g_drawCallCounter.Add(1);
    return 2;
}
