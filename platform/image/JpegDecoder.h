// Decoding JPEG pictures (baseline and progressive; greyscale, YCbCr and RGB, CMYK and YCCK) from memory
// with libjpeg. CMYK is converted to RGB: stored as ink amounts, or inverted where the file carries Adobe's
// marker (as Adobe's programs write it).
#pragma once

#include "platform/image/DecodedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Pixels as rows of red, green, blue bytes, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Decodes a JPEG file's bytes. Returns false, with a reason in error, for anything that is not a
// decodable JPEG picture; never reads outside the given bytes. The declared size is checked before any
// picture memory is taken: sides of 1 to kMaxImageSide, and (Huffman-coded files) at least one bit of data
// per block group (MCU), so a short file cannot ask for a large picture. A file whose data ends early keeps
// what it has, the rest grey, as libjpeg reads it. Out of memory is a refusal too.
bool DecodeJpeg(const uint8_t* data, size_t size, RgbImage& image, std::string& error);
// The same into 32-bit opaque colours; the file format is R8G8B8.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image, std::string& error);

} // namespace platform
