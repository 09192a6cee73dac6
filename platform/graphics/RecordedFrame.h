// One frame's drawing kept as plain data: every draw call with the device states, transforms, material,
// vertices and indices it drew with, and the pictures of the textures it used. FrameRecorder writes it
// from a running program; a bare OpenGL program replays it (the frame-rate benchmark's yardstick). Saved
// and loaded as a little-endian file of counted fields; Load checks every count against the file's size.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/math/MathTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A texture's mip chain as 32-bit pixels (bytes blue, green, red, alpha), rows top first.
struct RecordedTexture {
    struct Level {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bgra;
    };
    std::vector<Level> levels;
};

struct RecordedDraw {
    PrimitiveType type = PrimitiveType::TriangleList;
    uint32_t primitiveCount = 0;
    VertexFormat format;
    // The vertices the draw reads, in the format's layout; indices (empty for a non-indexed draw) count
    // from the first of them.
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // Index into RecordedFrame::textures of stage 0's texture, -1 for none. Later stages are not kept.
    int texture = -1;
    std::array<uint32_t, static_cast<int>(RenderState::Count)> renderStates{};
    std::array<uint32_t, static_cast<int>(TextureStageState::Count)> stageStates{};
    Matrix world, view, projection, texture0;
    Material material;
    // The device's draw exclusion (empty: none).
    Rect exclusion;
};

struct RecordedFrame {
    int width = 0;
    int height = 0;
    bool cleared = false;
    Argb clearColour = 0;
    Light light;
    bool lightEnabled = false;
    std::vector<RecordedTexture> textures;
    std::vector<RecordedDraw> draws;

    // Writes the frame to path; false when the file cannot be written.
    bool Save(const std::string& path) const;
    // Reads a frame Save wrote; false (error says why) for a missing, cut or damaged file.
    bool Load(const std::string& path, std::string* error = nullptr);
};

} // namespace platform
