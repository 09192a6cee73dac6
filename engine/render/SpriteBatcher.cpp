// The sprite batcher: camera-facing quads in batches of 256 per draw call.
#include "engine/render/SpriteBatcher.h"

#include "engine/core/Engine.h"
#include "engine/core/ProfileCounter.h"
#include "engine/math/Geometry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"

#include <cstring>
#include <memory>

using platform::Vec3;

namespace {

constexpr int kSpriteVertexBytes = 24;

// Batch state: alive from SpriteInit to SpriteDestroy.
std::unique_ptr<platform::VertexBuffer> g_spriteVertices;
std::unique_ptr<platform::IndexBuffer> g_spriteIndices;
Vec3 g_spriteUp{0, 0, 1};
Vec3 g_spriteLeft{-1, 0, 0};
int g_spriteCount = -1;
bool g_spriteCorners = false;
// Set while the open batch has no camera to face: its quads are dropped.
bool g_spriteNoCamera = false;

platform::VertexFormat SpriteVertexFormat() {
    platform::VertexFormat format;
    format.diffuse = true;
    format.texCoordSets = 1;
    return format;
}

Vec3 ViewDirection() {
    Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
    if (camera) {
        return camera->GetAt() - camera->GetEye();
    }
    return platform::Cross(g_spriteLeft, g_spriteUp);
}

void WriteVertex(uint8_t* out, const Vec3& p, platform::Argb colour, float u, float v) {
    float position[3] = {p.x, p.y, p.z};
    std::memcpy(out, position, 12);
    std::memcpy(out + 12, &colour, 4);
    std::memcpy(out + 16, &u, 4);
    std::memcpy(out + 20, &v, 4);
}

// Writes one quad (vertices in buffer order) at the queue's end; flushes at the 256th.
int QueueQuad(const Vec3 corners[4], platform::Argb colour, const float uv[8]) {
    if (g_spriteCount < 0 || g_spriteNoCamera || !g_spriteVertices) {
        return 0;
    }
    auto* bytes = static_cast<uint8_t*>(g_spriteVertices->Lock(0, 0, 0));
    if (!bytes) {
        return 0;
    }
    uint8_t* out = bytes + static_cast<size_t>(g_spriteCount) * 4 * kSpriteVertexBytes;
    for (int i = 0; i < 4; ++i) {
        WriteVertex(out + i * kSpriteVertexBytes, corners[i], colour, uv[i * 2], uv[i * 2 + 1]);
    }
    g_spriteVertices->Unlock();
    ++g_spriteCount;
    if (g_spriteCount == kSpriteBatchQuads) {
        int triangles = FlushSprites();
        g_spriteCount = 0;
        return triangles;
    }
    return 0;
}

} // namespace

bool SpriteInit() {
    SpriteDestroy();
    if (!g_device) {
        return false;
    }
    g_spriteIndices = g_device->CreateIndexBuffer(kSpriteBatchQuads * 6 * 2, platform::kUsageWriteOnly,
                                                  platform::MemoryPool::Managed);
    auto* indices = g_spriteIndices ? static_cast<uint16_t*>(g_spriteIndices->Lock(0, 0, 0)) : nullptr;
    if (!indices) {
        g_spriteIndices.reset();
        return false;
    }
    for (int q = 0; q < kSpriteBatchQuads; ++q) {
        const uint16_t base = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {base,
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 3),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 1)};
        std::memcpy(indices + q * 6, quad, sizeof quad);
    }
    g_spriteIndices->Unlock();
    g_spriteVertices =
        g_device->CreateVertexBuffer(kSpriteBatchQuads * 4 * kSpriteVertexBytes, platform::kUsageWriteOnly,
                                     SpriteVertexFormat(), platform::MemoryPool::Managed);
    g_spriteCount = -1;
    if (!g_spriteVertices) {
        g_spriteIndices.reset();
        return false;
    }
    return true;
}

void SpriteDestroy() {
    g_spriteVertices.reset();
    g_spriteIndices.reset();
    g_spriteCount = -1;
}

int SpriteQueueCount() {
    return g_spriteCount;
}

void BeginSprites(Texture* texture, bool additive) {
    Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
    g_spriteNoCamera = camera == nullptr;
    g_spriteCount = 0;
    g_spriteCorners = false;
    if (!camera) {
        return;
    }
    g_spriteUp = camera->GetUp();
    g_spriteLeft = platform::Normalized(platform::Cross(g_spriteUp, camera->GetAt() - camera->GetEye()));
    if (!g_device || !g_spriteVertices || !g_spriteIndices) {
        return;
    }
    g_device->SetVertexFormat(SpriteVertexFormat());
    g_device->SetStreamSource(g_spriteVertices.get(), kSpriteVertexBytes);
    g_device->SetIndices(g_spriteIndices.get(), 0);
    if (texture && g_renderStateCache) {
        g_renderStateCache->SetTextureStage(0, texture, 1, 1);
        g_renderStateCache->SetTextureStage(1, nullptr, -1, -1);
        g_renderStateCache->SetStates(1, additive ? RenderStateCache::kAdditive : RenderStateCache::kAlpha,
                                      RenderStateCache::kDepthLessEqual, 1,
                                      RenderStateCache::kCullCounterClockwise, -1,
                                      RenderStateCache::kVertexColours);
    }
}

void BuildSpriteCorners(float x, float y, float z, float size, float rotation, float scaleX, float scaleY,
                        float pivotX, float pivotY, Vec3 corners[4]) {
    const Vec3& L = g_spriteLeft;
    const Vec3& U = g_spriteUp;
    float h = size * 0.5f;
    Vec3 e = (L * pivotX + U * pivotY) * -size;
    corners[0] = e + (L * scaleX + U * scaleY) * h;
    corners[1] = e + (L * -scaleX + U * scaleY) * h;
    corners[2] = e + (L * scaleX - U * scaleY) * h;
    corners[3] = e + (L * -scaleX - U * scaleY) * h;
    platform::Matrix m = platform::RotationAxis(ViewDirection(), rotation) * platform::Translation(x, y, z);
    for (int i = 0; i < 4; ++i) {
        corners[i] = platform::TransformPoint(corners[i], m);
    }
}

int DrawSprite(float x, float y, float z, float size, float rotation, platform::Argb colour, float leftU,
               float topV, float rightU, float bottomV, float scaleX, float scaleY, float pivotX,
               float pivotY) {
    if (g_spriteCount < 0 || g_spriteNoCamera) {
        return 0;
    }
    Vec3 corners[4];
    BuildSpriteCorners(x, y, z, size, rotation, scaleX, scaleY, pivotX, pivotY, corners);
    const float uv[8] = {leftU, topV, rightU, topV, leftU, bottomV, rightU, bottomV};
    return QueueQuad(corners, colour, uv);
}

int DrawSpriteQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, platform::Argb colour) {
    if (g_spriteCount < 0 || g_spriteNoCamera) {
        return 0;
    }
    g_spriteCorners = true;
    const Vec3 corners[4] = {a, b, d, c};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    return QueueQuad(corners, colour, uv);
}

int FlushSprites() {
    if (!g_device || g_spriteCount <= 0) {
        return 0;
    }
    int count = g_spriteCount;
    g_device->SetTransform(platform::TransformKind::World, platform::Matrix{});
    g_device->SetRenderState(platform::RenderState::ZBias, 2);
    bool corners = g_spriteCorners;
    if (corners && g_renderStateCache) {
        g_renderStateCache->SetStates(-1, -1, -1, -1, RenderStateCache::kCullNone, -1, -1);
    }
    g_device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, static_cast<uint32_t>(count * 4),
                                   0, static_cast<uint32_t>(count * 2));
    g_device->SetRenderState(platform::RenderState::ZBias, 0);
    if (corners) {
        if (g_renderStateCache) {
            g_renderStateCache->SetStates(-1, -1, -1, -1, RenderStateCache::kCullCounterClockwise, -1, -1);
        }
        g_spriteCorners = false;
    }
    g_drawCallCounter += 1;
    return count * 2;
}

int EndSprites() {
    int triangles = 0;
    if (g_spriteCount > 0 && !g_spriteNoCamera) {
        triangles = FlushSprites();
    }
    g_spriteCount = -1;
    g_spriteNoCamera = false;
    return triangles;
}

bool IntersectSegmentSprite(const Vec3& start, const Vec3& end, float x, float y, float z, float size,
                            float rotation, Vec3* hit, float scaleX, float scaleY, float pivotX,
                            float pivotY) {
    Vec3 v[4];
    BuildSpriteCorners(x, y, z, size, rotation, scaleX, scaleY, pivotX, pivotY, v);
    return SegmentHitsTriangle(start, end, v[0], v[1], v[2], hit) ||
           SegmentHitsTriangle(start, end, v[3], v[2], v[1], hit);
}

bool IntersectSphereSprite(const Vec3& centre, float radius, float x, float y, float z, float size,
                           float rotation, Vec3* contact, float* parameter, float scaleX, float scaleY,
                           float pivotX, float pivotY) {
    Vec3 v[4];
    BuildSpriteCorners(x, y, z, size, rotation, scaleX, scaleY, pivotX, pivotY, v);
    return SphereHitsTriangle(centre, radius, v[0], v[1], v[2], contact, parameter) ||
           SphereHitsTriangle(centre, radius, v[3], v[2], v[1], contact, parameter);
}
