// Writes JPEG files in memory with libjpeg for tests: greyscale, RGB (stored as YCbCr) or CMYK, with or
// without Adobe's marker, and headers that declare any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace jpeg_bytes {

struct Spec {
    int width = 2, height = 2;
    int components = 3; // 1 grey, 3 RGB, 4 CMYK
    // CMYK only: write Adobe's APP14 marker. Files with it store the inks inverted (255 is no ink), as
    // Adobe's programs do; without it the bytes are ink amounts.
    bool adobe = true;
    bool ycck = false; // CMYK stored as YCCK (Adobe's colour transform 2; the marker is always written)
    int quality = 100;
    bool progressive = false;
};

// pixels: width x height x components bytes, top row first, exactly as they are to be stored.
inline std::vector<uint8_t> Encode(const Spec& spec, const std::vector<uint8_t>& pixels) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(spec.width);
    info.image_height = static_cast<JDIMENSION>(spec.height);
    info.input_components = spec.components;
    info.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : spec.components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    if (spec.components == 4) {
        jpeg_set_colorspace(&info, spec.ycck ? JCS_YCCK : JCS_CMYK);
        info.write_Adobe_marker = spec.adobe || spec.ycck ? TRUE : FALSE;
        info.write_JFIF_header = FALSE;
    }
    jpeg_set_quality(&info, spec.quality, TRUE);
    if (spec.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    size_t rowBytes = static_cast<size_t>(spec.width) * static_cast<size_t>(spec.components);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// One colour everywhere.
inline std::vector<uint8_t> Solid(const Spec& spec, const std::vector<uint8_t>& colour) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) * colour.size());
    for (int i = 0; i < spec.width * spec.height; ++i)
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    return Encode(spec, pixels);
}

// Overwrites the size in the frame header (SOF0, SOF1 or SOF2 segment) of a JPEG file, walking the
// segments from the start.
inline void SetDeclaredSize(std::vector<uint8_t>& bytes, int width, int height) {
    for (size_t at = 2; at + 9 < bytes.size() && bytes[at] == 0xFF;) {
        uint8_t marker = bytes[at + 1];
        if (marker >= 0xC0 && marker <= 0xC2) {
            bytes[at + 5] = static_cast<uint8_t>(height >> 8);
            bytes[at + 6] = static_cast<uint8_t>(height);
            bytes[at + 7] = static_cast<uint8_t>(width >> 8);
            bytes[at + 8] = static_cast<uint8_t>(width);
            return;
        }
        at += 2 + (static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
}

} // namespace jpeg_bytes
