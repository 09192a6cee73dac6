// Our own reader of Truevision TGA pictures: image types 1, 2, 3 (plain) and 9, 10, 11 (run-length coded),
// pixel depths 8, 15, 16, 24 and 32 (greyscale: 8, or 16 for grey with alpha), colour maps of 15-, 16-, 24-
// and 32-bit entries, both origins.
#pragma once

#include "platform/image/DecodedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Decodes a TGA file's bytes. False, with the reason in error, for anything malformed; never reads outside
// the bytes given. The pixel data must be long enough for the declared size (at its best compression)
// before the picture's memory is taken; a picture that does not fit in memory is refused too.
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& image, std::string& error);

} // namespace platform
