// PNG decoding through libpng's simplified reading interface.
#include "platform/image/PngDecoder.h"

#include <png.h>

#include <algorithm>

#include <cstring>
#include <new>

namespace platform {

namespace {

uint32_t Big32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Whether the file's compressed pixel data can fill the size its header declares, before the picture's
// memory is taken. Deflate expands at most 1032 times (two bits per 258-byte match); the filter byte of each
// row counts as data. An interlaced picture holds more than this, so the test never refuses a good file.
bool HoldsEnoughData(const uint8_t* data, size_t size, std::string& error) {
    // A missing or short header, and sides beyond the limit, are libpng's and the size check's to report.
    if (size < 8 + 8 + 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return true;
    const uint8_t* header = data + 16;
    uint64_t width = Big32(header), height = Big32(header + 4);
    if (width > uint64_t(kMaxImageSide) || height > uint64_t(kMaxImageSide))
        return true;
    unsigned bits = header[8], colourType = header[9];
    unsigned channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    uint64_t rowBytes = (width * channels * bits + 7) / 8;
    uint64_t raw = height * (rowBytes + 1);
    uint64_t compressed = 0;
    for (size_t at = 8; at + 8 <= size;) {
        uint64_t length = Big32(data + at);
        bool idat = std::memcmp(data + at + 4, "IDAT", 4) == 0;
        bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        uint64_t present = std::min<uint64_t>(length, size - (at + 8));
        if (idat)
            compressed += present;
        if (end || present < length)
            break;
        at += 8 + static_cast<size_t>(length) + 4;
    }
    if (raw > compressed * 1032 + 1032) {
        error = "declared size " + std::to_string(width) + "x" + std::to_string(height) + " needs at least " +
                std::to_string(raw / 1032) + " bytes of compressed data, the file has " +
                std::to_string(compressed);
        return false;
    }
    return true;
}

} // namespace

bool IsPng(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image, std::string& error) {
    image = DecodedImage{};
    if (!IsPng(data, size)) {
        error = "not a PNG file";
        return false;
    }
    if (!HoldsEnoughData(data, size, error))
        return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide || png.height > kMaxImageSide) {
        error = "declared size " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                " is outside 1 to " + std::to_string(kMaxImageSide) + " on a side";
        png_image_free(&png);
        return false;
    }
    bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
    png.format = PNG_FORMAT_BGRA;
    std::vector<Argb> pixels;
    try {
        pixels.resize(static_cast<size_t>(png.width) * png.height);
    } catch (const std::bad_alloc&) {
        error = "out of memory for a " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                " picture";
        png_image_free(&png);
        return false;
    }
    if (!png_image_finish_read(&png, nullptr, pixels.data(), static_cast<png_int_32>(png.width * 4),
                               nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels = std::move(pixels);
    image.fileFormat = hasAlpha ? PixelFormat::A8R8G8B8 : PixelFormat::R8G8B8;
    return true;
}

} // namespace platform
