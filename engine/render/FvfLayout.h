// Offsets and sizes of the parts of a vertex, computed from a vertex-format word.
#pragma once

#include <cstdint>

// Vertex-format bits: a three-float position, a normal, a diffuse and a specular colour, and 0 to 8
// texture coordinate sets whose float counts sit in two bits per set from bit 16 on.
constexpr uint32_t kFvfPosition = 0x002;
constexpr uint32_t kFvfNormal = 0x010;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfSpecular = 0x080;
constexpr uint32_t kFvfTexCountShift = 8;
constexpr uint32_t kFvfTexCountMask = 0xF00;
constexpr uint32_t FvfTexCount(uint32_t count) {
    return count << kFvfTexCountShift;
}
// Size code of one set: 0 two floats, 1 three, 2 four (3 one float, which no format here uses).
constexpr uint32_t FvfTexSize(uint32_t set, uint32_t code) {
    return code << (16 + set * 2);
}

// The drawn mesh vertex: position, normal, colour, two copies of u, v and the position as a third set.
constexpr uint32_t kModelVertexFormat =
    kFvfPosition | kFvfNormal | kFvfDiffuse | FvfTexCount(3) | FvfTexSize(2, 1);
// The collision mesh vertex: position only.
constexpr uint32_t kCollisionVertexFormat = kFvfPosition;

struct VertexLayout {
    uint32_t format = 0;
    int normalOffset = -1;
    int colorOffset = -1;
    int specularOffset = -1;
    int texSetCount = 0;
    int texOffset[8] = {};
    int texFloats[8] = {};
    int stride = 12;
};

// The layout of a vertex of the given format, the position assumed at offset 0 with three floats. A set
// count above 8 in the word is taken as 8.
VertexLayout FvfLayout(uint32_t format);
