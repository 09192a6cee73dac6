// The TGA file: an 18-byte header, then the pixels as blue, green, red, alpha, bottom row first.
#include "tools/common/TgaWriter.h"

#include "platform/ByteWriter.h"

#include <cstdio>

namespace tools {

namespace {

std::vector<uint8_t> Encode(int width, int height, const std::vector<uint32_t>& pixels, bool alpha) {
    ByteWriter out;
    out.WriteU8(0); // no image id
    out.WriteU8(0); // no colour map
    out.WriteU8(2); // uncompressed true colour
    out.WriteU16(0);
    out.WriteU16(0);
    out.WriteU8(0);
    out.WriteU16(0); // origin
    out.WriteU16(0);
    out.WriteU16(static_cast<uint16_t>(width));
    out.WriteU16(static_cast<uint16_t>(height));
    out.WriteU8(alpha ? 32 : 24);
    out.WriteU8(alpha ? 8 : 0); // alpha bits, rows bottom up
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            if (alpha) {
                out.WriteU32(pixel);
            } else {
                out.WriteU8(static_cast<uint8_t>(pixel));
                out.WriteU8(static_cast<uint8_t>(pixel >> 8));
                out.WriteU8(static_cast<uint8_t>(pixel >> 16));
            }
        }
    return out.Take();
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

std::vector<uint8_t> EncodeTga(int width, int height, const std::vector<uint32_t>& pixels) {
    return Encode(width, height, pixels, true);
}

bool WriteTga(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    return WriteBytes(path, Encode(width, height, pixels, true));
}

std::vector<uint8_t> EncodeTga24(int width, int height, const std::vector<uint32_t>& pixels) {
    return Encode(width, height, pixels, false);
}

bool WriteTga24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    return WriteBytes(path, Encode(width, height, pixels, false));
}

} // namespace tools
