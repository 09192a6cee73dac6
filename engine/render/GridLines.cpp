// GridLines: the viewer's ground grid.
#include "engine/render/GridLines.h"

#include "engine/core/Engine.h"
#include "engine/core/ProfileCounter.h"
#include "engine/render/RenderItem.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kGridVertexBytes = 16;

platform::VertexFormat GridVertexFormat() {
    platform::VertexFormat format;
    format.diffuse = true;
    return format;
}

} // namespace

GridLines::~GridLines() {
    Release();
}

void GridLines::Release() {
    if (m_item && g_engine) {
        g_engine->RemoveRenderItem(m_item);
    }
    m_item = nullptr;
    m_vertices.reset();
    m_indices.reset();
    m_linesX = m_linesY = m_vertexCount = m_indexCount = 0;
}

bool GridLines::Build(float minX, float maxX, float minY, float maxY, float spacing, platform::Argb colour) {
    Release();
    if (!(maxX >= minX) || !(maxY >= minY) || !(spacing >= 0) || !std::isfinite(spacing) ||
        !std::isfinite(maxX - minX) || !std::isfinite(maxY - minY)) {
        return false;
    }
    // Up to 65536 vertices can be named by 16-bit indices; anything more is refused before the division
    // result is turned into an int.
    constexpr double kMaxLines = 65536 / 2;
    double linesX = spacing == 0 ? 1 : std::trunc((maxX - minX) / spacing + 1);
    double linesY = spacing == 0 ? 1 : std::trunc((maxY - minY) / spacing + 1);
    if (linesX + linesY > kMaxLines || !g_device) {
        return false;
    }
    int nX = static_cast<int>(linesX), nY = static_cast<int>(linesY);
    int vertexCount = 2 * (nX + nY);
    auto vertices = g_device->CreateVertexBuffer(static_cast<uint32_t>(vertexCount * kGridVertexBytes),
                                                 platform::kUsageWriteOnly, GridVertexFormat(),
                                                 platform::MemoryPool::Managed);
    auto indices = g_device->CreateIndexBuffer(static_cast<uint32_t>(vertexCount * 2),
                                               platform::kUsageWriteOnly, platform::MemoryPool::Managed);
    if (!vertices || !indices) {
        return false;
    }
    auto* v = static_cast<uint8_t*>(vertices->Lock(0, 0, 0));
    if (!v) {
        return false;
    }
    int written = 0;
    auto put = [&](float x, float y) {
        float position[3] = {x, y, 0};
        std::memcpy(v + written * kGridVertexBytes, position, 12);
        std::memcpy(v + written * kGridVertexBytes + 12, &colour, 4);
        ++written;
    };
    for (int i = 0; i < nX; ++i) {
        put(minX + i * spacing, maxY);
    }
    for (int i = 0; i < nX; ++i) {
        put(minX + i * spacing, minY);
    }
    for (int i = 0; i < nY; ++i) {
        put(maxX, minY + i * spacing);
    }
    for (int i = 0; i < nY; ++i) {
        put(minX, minY + i * spacing);
    }
    vertices->Unlock();
    auto* index = static_cast<uint16_t*>(indices->Lock(0, 0, 0));
    if (!index) {
        return false;
    }
    int n = 0;
    for (int i = 0; i < nX; ++i) {
        index[n++] = static_cast<uint16_t>(i);
        index[n++] = static_cast<uint16_t>(nX + i);
    }
    for (int i = 0; i < nY; ++i) {
        index[n++] = static_cast<uint16_t>(2 * nX + i);
        index[n++] = static_cast<uint16_t>(2 * nX + nY + i);
    }
    indices->Unlock();

    m_minX = minX;
    m_maxX = maxX;
    m_minY = minY;
    m_maxY = maxY;
    m_spacing = spacing;
    m_linesX = nX;
    m_linesY = nY;
    m_vertexCount = vertexCount;
    m_indexCount = n;
    m_colour = colour;
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    if (g_engine) {
        m_item = g_engine->AddRenderItem(this);
        m_item->mode = kRenderOpaque;
    }
    return true;
}

int GridLines::Render(RenderItem*) {
    if (!g_device || !m_vertices || !m_indices) {
        return 0;
    }
    g_device->SetTransform(platform::TransformKind::World, platform::Matrix{});
    if (g_renderStateCache) {
        g_renderStateCache->SetStates(1, RenderStateCache::kOpaque, RenderStateCache::kDepthLessEqual, 0,
                                      RenderStateCache::kCullCounterClockwise,
                                      RenderStateCache::kFillWireframe, RenderStateCache::kMaterialColours);
        g_renderStateCache->SetTextureStage(0, nullptr, -1, -1);
        g_renderStateCache->SetTextureStage(1, nullptr, -1, -1);
    }
    g_device->SetVertexFormat(GridVertexFormat());
    g_device->SetStreamSource(m_vertices.get(), kGridVertexBytes);
    g_device->SetIndices(m_indices.get(), 0);
    int lines = m_linesX + m_linesY;
    g_device->DrawIndexedPrimitive(platform::PrimitiveType::LineList, 0, static_cast<uint32_t>(m_vertexCount),
                                   0, static_cast<uint32_t>(lines));
    g_drawCallCounter += 1;
    return lines;
}
