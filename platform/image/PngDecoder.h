// Decoding PNG pictures from memory with libpng.
#pragma once

#include "platform/image/DecodedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// True when the bytes begin with the PNG signature.
bool IsPng(const uint8_t* data, size_t size);
// Decodes to 32-bit colours; the file format is A8R8G8B8 when the file has alpha, else R8G8B8. False, with
// the reason in error, for a broken file, for sides outside 1 to kMaxImageSide, for compressed data too
// short to fill the declared size (checked before the picture's memory is taken) and when out of memory.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& error);

} // namespace platform
