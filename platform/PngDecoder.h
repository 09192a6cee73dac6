// Decoding PNG pictures from memory with libpng.
#pragma once

#include "platform/DecodedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// True when the bytes begin with the PNG signature.
bool IsPng(const uint8_t* data, size_t size);
// Decodes to 32-bit colours; the file format is A8R8G8B8 when the file has alpha, else R8G8B8.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& error);

} // namespace platform
