// Decoding JPEG pictures (baseline and progressive) from memory with libjpeg.
#pragma once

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
// decodable JPEG picture; never reads outside the given bytes.
bool DecodeJpeg(const uint8_t* data, size_t size, RgbImage& image, std::string& error);

} // namespace platform
