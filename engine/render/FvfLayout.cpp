// Vertex layouts from vertex-format words.
#include "engine/render/FvfLayout.h"

VertexLayout FvfLayout(uint32_t format) {
    VertexLayout layout;
    layout.format = format;
    int offset = 12;
    if (format & kFvfNormal) {
        layout.normalOffset = offset;
        offset += 12;
    }
    if (format & kFvfDiffuse) {
        layout.colorOffset = offset;
        offset += 4;
    }
    if (format & kFvfSpecular) {
        layout.specularOffset = offset;
        offset += 4;
    }
    int sets = static_cast<int>((format & kFvfTexCountMask) >> kFvfTexCountShift);
    if (sets > 8)
        sets = 8;
    layout.texSetCount = sets;
    for (int i = 0; i < sets; ++i) {
        uint32_t code = (format >> (16 + i * 2)) & 3;
        int floats = code == 0 ? 2 : code == 1 ? 3 : code == 2 ? 4 : 1;
        layout.texOffset[i] = offset;
        layout.texFloats[i] = floats;
        offset += floats * 4;
    }
    layout.stride = offset;
    return layout;
}
