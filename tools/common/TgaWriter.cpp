// The TGA file: an 18-byte header, then the pixels as blue, green, red, alpha, bottom row first.
#include "tools/common/TgaWriter.h"

#include "platform/ByteWriter.h"

#include <cstdio>

namespace tools {

std::vector<uint8_t> EncodeTga(int width, int height, const std::vector<uint32_t>& pixels) {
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
    out.WriteU8(32);
    out.WriteU8(8); // eight alpha bits, rows bottom up
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            out.WriteU32(
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
    return out.Take();
}

bool WriteTga(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> bytes = EncodeTga(width, height, pixels);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace tools
