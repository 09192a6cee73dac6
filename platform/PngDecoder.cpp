// PNG decoding through libpng's simplified reading interface.
#include "platform/PngDecoder.h"

#include <png.h>

#include <cstring>

namespace platform {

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
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide || png.height > kMaxImageSide) {
        error = "bad size";
        png_image_free(&png);
        return false;
    }
    bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
    png.format = PNG_FORMAT_BGRA;
    std::vector<Argb> pixels(static_cast<size_t>(png.width) * png.height);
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
