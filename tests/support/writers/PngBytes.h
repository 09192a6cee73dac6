// Writes PNG files in memory with libpng's simplified writer for tests: grey, grey with alpha, RGB, RGBA,
// and their colour-mapped forms.
#pragma once

#include <cstdint>
#include <cstring>
#include <png.h>
#include <vector>

namespace png_bytes {

// pixels: width x height samples in format (PNG_FORMAT_RGB, PNG_FORMAT_RGBA, PNG_FORMAT_GRAY, ...), top
// row first; for a colour-mapped format one index a pixel and colourMap holds the entries in the format's
// channels. Empty when libpng refuses to write.
inline std::vector<uint8_t> Encode(int width, int height, png_uint_32 format,
                                   const std::vector<uint8_t>& pixels,
                                   const std::vector<uint8_t>& colourMap = {}, int colourMapEntries = 0) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colourMapEntries);
    const void* map = colourMap.empty() ? nullptr : colourMap.data();
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, map))
        return {};
    bytes.resize(size);
    return bytes;
}

} // namespace png_bytes
