// A picture decoded from a file, before it becomes a texture: either 32-bit colours or palette indices
// with their palette, plus the pixel format the file itself stores.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/math/MathTypes.h"

#include <array>
#include <vector>

namespace platform {

struct DecodedImage {
    int width = 0;
    int height = 0;
    // Paletted pictures (colour-mapped and greyscale files) keep indices; the others keep pixels.
    bool paletted = false;
    std::vector<Argb> pixels;     // width x height, top row first
    std::vector<uint8_t> indices; // width x height, top row first
    std::array<Argb, 256> palette{};
    // The format the file stores its pixels in (R8G8B8, A8R8G8B8, X1R5G5B5, A1R5G5B5, P8, L8).
    PixelFormat fileFormat = PixelFormat::Unknown;
    // The colour at a pixel, whichever way it is stored.
    Argb At(int x, int y) const {
        size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        return paletted ? palette[indices[i]] : pixels[i];
    }
};

// Largest side a decoder accepts.
constexpr int kMaxImageSide = 16384;

} // namespace platform
