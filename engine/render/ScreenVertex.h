// The vertex of the screen-space quads that sprites and text draw: already in pixels (x, y, depth and
// reciprocal w), with a colour and one pair of texture coordinates.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/math/MathTypes.h"

#include <cstdint>

struct ScreenVertex {
    float x, y, z, rhw;
    platform::Argb colour;
    float u, v;
};

constexpr uint32_t kScreenVertexBytes = 28;
static_assert(sizeof(ScreenVertex) == kScreenVertexBytes);

// The device's description of ScreenVertex.
inline platform::VertexFormat ScreenVertexFormat() {
    platform::VertexFormat format;
    format.position = platform::VertexPosition::XyzRhw;
    format.diffuse = true;
    format.texCoordSets = 1;
    return format;
}
