// Builds TGA files in memory for tests: any type, depth and origin, plain or run-length coded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tga_bytes {

struct Spec {
    int type = 2; // 1, 2, 3, 9, 10, 11
    int width = 2, height = 2;
    int depth = 32;                  // bits per stored pixel (8 for colour-mapped, 8 or 16 for greyscale)
    bool topOrigin = false;          // rows stored top first
    int alphaBits = 8;               // image descriptor bits 0-3
    int mapEntryBits = 24;           // colour-mapped files
    std::vector<uint32_t> colourMap; // 0xAARRGGBB entries
    std::string imageId;
};

void Put16(std::string& s, int v);
// One stored pixel for a 0xAARRGGBB colour (or, for 8-bit files, an index / grey level in the low byte;
// for 16-bit greyscale files the grey level in the low byte and the alpha in the top one).
std::string Pixel(const Spec& spec, uint32_t c);
// pixels: width x height, top row first (the writer stores them in the file's row order).
std::string Build(const Spec& spec, const std::vector<uint32_t>& pixels);
// A width x height picture of one colour, run-length coded (small even when large).
std::string Solid(int width, int height, int depth, uint32_t colour);

} // namespace tga_bytes
