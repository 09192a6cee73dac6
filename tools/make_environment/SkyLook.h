// How each of the ten sky presets looks: the fog colour the game sets for it (the dome's horizon must match
// it), the zenith, the sun or moon and the cloud layer's tint.
#pragma once

#include <cstdint>

namespace environment {

constexpr int kSkyPresetCount = 10;

struct SkyLook {
    uint32_t fogColor;    // A8R8G8B8, the colour the frame is cleared to
    uint32_t zenithColor; // the dome at its top
    float sunElevation;   // degrees above the horizon
    float sunAzimuth;     // degrees from +y (the open sea) towards +x
    uint32_t sunColor;    // tints the sun's (or moon's) texture
    bool moon;            // night presets show the moon
    uint32_t cloudColor;  // tints the cloud layer (its alpha fades it out towards the rim)
    float lightness;      // scales the islands' and the sea's tinted textures
};

extern const SkyLook kSkyLooks[kSkyPresetCount];

} // namespace environment
