// The shared debug sphere mesh and its drawing.
#include "engine/render/DebugSphere.h"

#include "engine/core/ProfileCounter.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"

#include <cmath>
#include <cstring>
#include <memory>

using platform::Vec3;

namespace {

struct SphereMesh {
    Vec3 positions[kSphereVertexCount];
    Vec3 normals[kSphereVertexCount];
    uint16_t indices[kSphereTriangleCount * 3];

    SphereMesh() {
        const double degrees = 3.14159265358979323846 / 180.0;
        positions[0] = {0, 0, 1};
        for (int k = 1; k <= 5; ++k) {
            for (int j = 0; j < 12; ++j) {
                double polar = 30.0 * k * degrees, azimuth = (90.0 + 30.0 * j) * degrees;
                positions[1 + (k - 1) * 12 + j] = {static_cast<float>(std::sin(polar) * std::cos(azimuth)),
                                                   static_cast<float>(std::sin(polar) * std::sin(azimuth)),
                                                   static_cast<float>(std::cos(polar))};
            }
        }
        positions[61] = {0, 0, -1};
        int n = 0;
        auto triangle = [&](int a, int b, int c) {
            indices[n++] = static_cast<uint16_t>(a);
            indices[n++] = static_cast<uint16_t>(b);
            indices[n++] = static_cast<uint16_t>(c);
        };
        for (int j = 0; j <= 10; ++j) {
            triangle(0, j + 2, j + 1);
        }
        triangle(0, 1, 12);
        for (int ring = 0; ring < 4; ++ring) {
            int r = 1 + ring * 12;
            for (int j = 0; j < 12; ++j) {
                int a = r + j, b = r + (j + 1) % 12;
                triangle(a, b + 12, a + 12);
                triangle(a, b, b + 12);
            }
        }
        for (int j = 0; j <= 10; ++j) {
            triangle(61, j + 49, j + 50);
        }
        triangle(61, 60, 49);
        Vec3 sums[kSphereVertexCount];
        for (int t = 0; t < kSphereTriangleCount; ++t) {
            const uint16_t* i = indices + t * 3;
            // The triangles wind clockwise seen from outside (the device's front faces), so this cross
            // product points out of the sphere.
            Vec3 face = platform::Normalized(
                platform::Cross(positions[i[2]] - positions[i[0]], positions[i[1]] - positions[i[0]]));
            for (int c = 0; c < 3; ++c) {
                sums[i[c]] += face;
            }
        }
        for (int v = 0; v < kSphereVertexCount; ++v) {
            normals[v] = platform::Normalized(sums[v]);
        }
    }
};

const SphereMesh& Mesh() {
    static const SphereMesh mesh;
    return mesh;
}

constexpr int kVertexBytes = 24;

platform::VertexFormat SphereVertexFormat() {
    platform::VertexFormat format;
    format.normal = true;
    return format;
}

// Made by SphereInit, released by SphereDestroy.
std::unique_ptr<platform::VertexBuffer> g_sphereVertices;
std::unique_ptr<platform::IndexBuffer> g_sphereIndices;

} // namespace

const Vec3* SphereUnitPositions() {
    return Mesh().positions;
}

const Vec3* SphereUnitNormals() {
    return Mesh().normals;
}

const uint16_t* SphereIndices() {
    return Mesh().indices;
}

bool SphereInit() {
    SphereDestroy();
    if (!g_device) {
        return false;
    }
    g_sphereVertices =
        g_device->CreateVertexBuffer(kSphereVertexCount * kVertexBytes, platform::kUsageWriteOnly,
                                     SphereVertexFormat(), platform::MemoryPool::Managed);
    if (!g_sphereVertices) {
        return false;
    }
    g_sphereIndices = g_device->CreateIndexBuffer(kSphereTriangleCount * 3 * 2, platform::kUsageWriteOnly,
                                                  platform::MemoryPool::Managed);
    void* bytes = g_sphereIndices ? g_sphereIndices->Lock(0, 0, 0) : nullptr;
    if (!bytes) {
        g_sphereIndices.reset();
        g_sphereVertices.reset();
        return false;
    }
    std::memcpy(bytes, Mesh().indices, sizeof Mesh().indices);
    g_sphereIndices->Unlock();
    return true;
}

void SphereDestroy() {
    g_sphereIndices.reset();
    g_sphereVertices.reset();
}

int DrawSphere(float x, float y, float z, float radius, int red, int green, int blue, int alpha) {
    if (!g_device || !g_sphereVertices || !g_sphereIndices) {
        return 0;
    }
    platform::Material material;
    material.diffuse = {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
    material.ambient = material.diffuse;
    g_device->SetMaterial(material);
    if (g_renderStateCache) {
        g_renderStateCache->SetTextureStage(0, nullptr, -1, -1);
        g_renderStateCache->SetTextureStage(1, nullptr, -1, -1);
        g_renderStateCache->SetStates(0, alpha != 255 ? RenderStateCache::kAlpha : RenderStateCache::kOpaque,
                                      RenderStateCache::kDepthLessEqual, 0, RenderStateCache::kCullNone,
                                      RenderStateCache::kFillSolid, RenderStateCache::kMaterialColours);
    }
    auto* out = static_cast<float*>(g_sphereVertices->Lock(0, 0, 0));
    if (!out) {
        return 0;
    }
    const SphereMesh& mesh = Mesh();
    Vec3 centre{x, y, z};
    for (int v = 0; v < kSphereVertexCount; ++v) {
        Vec3 p = centre + mesh.positions[v] * radius;
        const Vec3& n = mesh.normals[v];
        float vertex[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        std::memcpy(out + v * 6, vertex, sizeof vertex);
    }
    g_sphereVertices->Unlock();
    g_device->SetVertexFormat(SphereVertexFormat());
    g_device->SetStreamSource(g_sphereVertices.get(), kVertexBytes);
    g_device->SetIndices(g_sphereIndices.get(), 0);
    g_device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, kSphereVertexCount, 0,
                                   kSphereTriangleCount);
    g_drawCallCounter += 1;
    return kSphereTriangleCount;
}
