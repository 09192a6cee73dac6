// Trail strips: the head's history, the sampled ribbon and its quads.
#include "engine/model/TrailStrip.h"

#include "engine/core/Engine.h"
#include "engine/core/ProfileCounter.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderItem.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::Vec3;

namespace {

// 4 x items + 2 vertices must be reachable by 16-bit indices.
constexpr int kMaxItems = (65536 - 2) / 4;
constexpr int kMaxHistory = 65536;

// The strip's own rule: lengths below 0.00001 leave the vector as it is (zero stays zero).
Vec3 NormaliseLoosely(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length < 0.00001f)
        return v;
    return v / length;
}

Vec3 CrossProduct(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

platform::VertexFormat StripFormat() {
    platform::VertexFormat f;
    f.diffuse = true;
    f.texCoordSets = 1;
    return f;
}

} // namespace

TrailStrip::TrailStrip(Texture* texture, int red, int green, int blue, float length, float segment,
                       float headWidth, float tailWidth, bool cameraFacing, bool fade, float scrollSpeed)
    : m_texture(texture), m_red(static_cast<uint32_t>(red) & 0xFF),
      m_green(static_cast<uint32_t>(green) & 0xFF), m_blue(static_cast<uint32_t>(blue) & 0xFF),
      m_length(length > 0 ? length : 0.0f), m_segment(segment > 0 ? segment : 0.0f), m_headWidth(headWidth),
      m_tailWidth(tailWidth), m_cameraFacing(cameraFacing), m_fade(fade), m_scrollSpeed(scrollSpeed) {
    if (m_texture)
        m_texture->AddRef();
    int items = 3;
    m_step = m_segment;
    if (m_segment > 0) {
        const double wanted = static_cast<double>(m_length) / m_segment + 2;
        items = wanted > kMaxItems ? kMaxItems : static_cast<int>(m_length / m_segment) + 2;
        if (wanted > kMaxItems)
            m_step = m_length / static_cast<float>(kMaxItems - 2);
        const double points = static_cast<double>(m_length) / (m_segment * 0.25) + 1;
        m_capacity =
            points > kMaxHistory ? kMaxHistory : static_cast<int>(m_length / (m_segment * 0.25f)) + 1;
    } else {
        m_capacity = 2;
    }
    m_history.resize(m_capacity);
    m_sampleInterval = m_segment * 0.25f;
    m_items.resize(items, nullptr);
    TakeItems();
    if (g_device) {
        m_indices = g_device->CreateIndexBuffer(static_cast<uint32_t>(items * 6 * sizeof(uint16_t)),
                                                platform::kUsageWriteOnly, platform::MemoryPool::Managed);
        m_vertices = g_device->CreateVertexBuffer(static_cast<uint32_t>((4 * items + 2) * kVertexBytes),
                                                  platform::kUsageWriteOnly, StripFormat(),
                                                  platform::MemoryPool::Managed);
        uint16_t* index = m_indices ? static_cast<uint16_t*>(m_indices->Lock(0, 0, 0)) : nullptr;
        if (index) {
            for (int i = 0; i < items; ++i) {
                const uint16_t b = static_cast<uint16_t>(2 * i);
                const uint16_t quad[6] = {
                    b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), uint16_t(b + 2), uint16_t(b + 1)};
                std::memcpy(index + 6 * i, quad, sizeof quad);
            }
            m_indices->Unlock();
        } else {
            m_indices.reset();
        }
    }
}

TrailStrip::~TrailStrip() {
    Park();
    if (m_texture)
        m_texture->Release();
}

void TrailStrip::TakeItems() {
    for (size_t i = 0; i < m_items.size(); ++i) {
        RenderItem* item = m_items[i] ? m_items[i] : g_engine ? g_engine->AddRenderItem(this) : nullptr;
        if (!item)
            continue;
        item->mode = m_cameraFacing ? kRenderTranslucent : kRenderFlat;
        item->cullType = 0;
        item->texture = m_texture;
        item->ownerValue = static_cast<intptr_t>(i);
        m_items[i] = item;
    }
}

void TrailStrip::Park() {
    for (RenderItem*& item : m_items) {
        if (item && g_engine)
            g_engine->RemoveRenderItem(item);
        item = nullptr;
    }
    m_drawnQuads = 0;
}

void TrailStrip::Restart(const Vec3& head) {
    TakeItems();
    m_head = head;
    m_elapsed = 0;
    std::fill(m_history.begin(), m_history.end(), Point{});
    m_count = 0;
    m_sampleTimer = 0;
    m_drawnQuads = 0;
}

void TrailStrip::Sample(float age, Vec3& out) const {
    if (m_count <= 1) {
        out = m_history[0].position;
        return;
    }
    int i = 1;
    while (i < m_count - 1 && m_history[i].age < age)
        ++i;
    const Point& a = m_history[i - 1];
    const Point& b = m_history[i];
    const float span = b.age - a.age;
    const float f = span != 0 ? (age - a.age) / span : 0.0f;
    out = a.position + (b.position - a.position) * f;
}

void TrailStrip::Update(float dt) {
    if (std::fabs(dt) < 0.00001f || !g_engine || !g_engine->GetCamera())
        return;
    m_elapsed = std::min(m_elapsed + dt, m_length);
    for (int i = 0; i < m_count; ++i)
        m_history[i].age += dt;
    m_sampleTimer += dt;
    if (m_count == 0 || m_sampleTimer > m_sampleInterval) {
        m_sampleTimer = 0;
        if (m_count < m_capacity)
            ++m_count;
        for (int i = m_count - 1; i > 0; --i)
            m_history[i] = m_history[i - 1];
    }
    m_history[0].position = m_head;
    m_history[0].age = 0;

    m_drawnQuads = 0;
    uint8_t* out =
        m_vertices ? static_cast<uint8_t*>(m_vertices->Lock(0, 0, platform::kLockDiscard)) : nullptr;
    const int maxSamples = static_cast<int>(m_items.size());
    const Vec3 eye = g_engine->GetCamera()->GetEye();
    const float gameTime = g_engine->GetGameTime();
    int samples = 0;
    for (float t = 0;;) {
        const float f = m_length > 0 ? (m_length - m_elapsed + t) / m_length : 0.0f;
        Vec3 p, q;
        Sample(t, p);
        Sample(std::min(t + m_segment, m_length), q);
        const Vec3 up = m_cameraFacing ? NormaliseLoosely(p - eye) : Vec3{0, 0, 1};
        const Vec3 along = NormaliseLoosely(q - p);
        const Vec3 side = NormaliseLoosely(CrossProduct(up, along)) *
                          ((m_headWidth + (m_tailWidth - m_headWidth) * f) * 0.5f);
        const uint32_t alpha = m_fade ? static_cast<uint32_t>(255.0f * (1 - f)) & 0xFF : 255;
        const uint32_t colour = alpha << 24 | m_red << 16 | m_green << 8 | m_blue;
        const float v = m_scrollSpeed != 0 ? f - m_scrollSpeed * gameTime : f;
        if (out) {
            const Vec3 corners[2] = {p + side, p - side};
            for (int c = 0; c < 2; ++c) {
                uint8_t* vertex = out + static_cast<size_t>(2 * samples + c) * kVertexBytes;
                const float xyz[3] = {corners[c].x, corners[c].y, corners[c].z};
                const float uv[2] = {c == 0 ? 0.0f : 1.0f, v};
                std::memcpy(vertex, xyz, 12);
                std::memcpy(vertex + 12, &colour, 4);
                std::memcpy(vertex + 16, uv, 8);
            }
        }
        if (samples < static_cast<int>(m_items.size()) && m_items[samples])
            m_items[samples]->position = (p + q) * 0.5f;
        ++samples;
        if (t >= m_elapsed || samples >= maxSamples)
            break;
        t = m_step > 0 ? std::min(t + m_step, m_elapsed) : m_elapsed;
    }
    if (out)
        m_vertices->Unlock();
    m_drawnQuads = samples - 1;
}

int TrailStrip::Render(RenderItem* item) {
    if (!item || item->ownerValue < 0 || item->ownerValue >= m_drawnQuads || !m_vertices || !m_indices ||
        !g_device || !g_renderStateCache)
        return 0;
    const uint32_t quad = static_cast<uint32_t>(item->ownerValue);
    g_device->SetTransform(platform::TransformKind::World, platform::Matrix::Identity());
    g_renderStateCache->SetTextureStage(0, m_texture, 1, 0);
    g_renderStateCache->SetStates(1, RenderStateCache::kAlpha, RenderStateCache::kDepthLessEqual, 1,
                                  RenderStateCache::kCullNone, -1, RenderStateCache::kVertexColours);
    g_device->SetVertexFormat(StripFormat());
    g_device->SetStreamSource(m_vertices.get(), kVertexBytes);
    g_device->SetIndices(m_indices.get(), 0);
    g_device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 2 * quad, 4, 6 * quad, 2);
    g_drawCallCounter.Add(1);
    return 2;
}
