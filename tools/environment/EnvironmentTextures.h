// The environment's textures: the islands', rocks', fort's and sea's, the sky's sun, moon and clouds, and
// each sky preset's tinted island and water textures.
#pragma once

#include "tools/environment/SkyLook.h"

#include <cstdint>
#include <string>
#include <vector>

namespace environment {

// An uncompressed TGA, rows stored bottom first. pixels hold 3 (B, G, R) or 4 (B, G, R, A) bytes per pixel,
// top row first; the count decides the depth (24 or 32 bits). False when it cannot be written.
bool WriteTga(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);

// Writes every texture into the game folder (and its "SkyNN" folders); false, with a message on stderr, when
// one cannot be written.
bool WriteEnvironmentTextures(const std::string& folder);

} // namespace environment
