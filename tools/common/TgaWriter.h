// The tools' TGA writer: 32-bit uncompressed true colour with eight alpha bits, rows stored bottom first,
// the format the data set's textures and pictures use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The file's bytes for width x height pixels given as 0xAARRGGBB, top row first.
std::vector<uint8_t> EncodeTga(int width, int height, const std::vector<uint32_t>& pixels);
// EncodeTga into a file; false when it cannot be written.
bool WriteTga(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
// The same without alpha: 24-bit true colour, each pixel's alpha byte dropped.
std::vector<uint8_t> EncodeTga24(int width, int height, const std::vector<uint32_t>& pixels);
bool WriteTga24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

} // namespace tools
