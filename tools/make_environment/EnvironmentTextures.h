// The environment's textures: the islands', rocks', fort's and sea's, the sky's sun, moon and clouds, and
// each sky preset's tinted island and water textures.
#pragma once

#include "tools/make_environment/SkyLook.h"

#include <cstdint>
#include <string>
#include <vector>

namespace environment {

// Writes every texture into the game folder (and its "SkyNN" folders); false, with a message on stderr, when
// one cannot be written.
bool WriteEnvironmentTextures(const std::string& folder);

} // namespace environment
