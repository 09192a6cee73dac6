// TGA files built in memory for tests.
#include "tests/support/writers/TgaBytes.h"

namespace tga_bytes {

void Put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

std::string Pixel(const Spec& spec, uint32_t c) {
    std::string p;
    int bytes = (spec.depth + 7) / 8;
    bool grey = spec.type == 3 || spec.type == 11;
    if (grey && bytes == 2) {
        p += static_cast<char>(c & 0xFF);
        p += static_cast<char>(c >> 24);
    } else if (bytes == 1) {
        p += static_cast<char>(c & 0xFF);
    } else if (bytes == 2) {
        unsigned v = ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31) | ((c >> 31) << 15);
        Put16(p, static_cast<int>(v));
    } else {
        p += static_cast<char>(c & 0xFF);
        p += static_cast<char>((c >> 8) & 0xFF);
        p += static_cast<char>((c >> 16) & 0xFF);
        if (bytes == 4)
            p += static_cast<char>(c >> 24);
    }
    return p;
}

// pixels: width x height, top row first (the writer stores them in the file's row order).
std::string Build(const Spec& spec, const std::vector<uint32_t>& pixels) {
    std::string s;
    s += static_cast<char>(spec.imageId.size());
    bool mapped = spec.type == 1 || spec.type == 9;
    s += static_cast<char>(mapped ? 1 : 0);
    s += static_cast<char>(spec.type);
    Put16(s, 0);
    Put16(s, mapped ? static_cast<int>(spec.colourMap.size()) : 0);
    s += static_cast<char>(mapped ? spec.mapEntryBits : 0);
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, spec.width);
    Put16(s, spec.height);
    s += static_cast<char>(spec.depth);
    s += static_cast<char>((spec.alphaBits & 0x0F) | (spec.topOrigin ? 0x20 : 0));
    s += spec.imageId;
    if (mapped) {
        Spec entry = spec;
        entry.depth = spec.mapEntryBits;
        for (uint32_t c : spec.colourMap)
            s += Pixel(entry, c);
    }
    std::vector<uint32_t> ordered;
    for (int row = 0; row < spec.height; ++row) {
        int y = spec.topOrigin ? row : spec.height - 1 - row;
        for (int x = 0; x < spec.width; ++x)
            ordered.push_back(pixels[static_cast<size_t>(y * spec.width + x)]);
    }
    bool rle = spec.type >= 9;
    if (!rle) {
        for (uint32_t c : ordered)
            s += Pixel(spec, c);
        return s;
    }
    // Runs of equal pixels become run packets, everything else raw packets of one pixel.
    for (size_t i = 0; i < ordered.size();) {
        size_t n = 1;
        while (i + n < ordered.size() && n < 128 && ordered[i + n] == ordered[i])
            ++n;
        if (n > 1) {
            s += static_cast<char>(0x80 | (n - 1));
            s += Pixel(spec, ordered[i]);
        } else {
            s += static_cast<char>(0);
            s += Pixel(spec, ordered[i]);
        }
        i += n;
    }
    return s;
}

// A width x height picture of one colour, run-length coded (small even when large).
std::string Solid(int width, int height, int depth, uint32_t colour) {
    Spec spec;
    spec.type = depth == 8 ? 11 : 10;
    spec.width = width;
    spec.height = height;
    spec.depth = depth;
    std::string out;
    out += static_cast<char>(0);
    out += static_cast<char>(0);
    out += static_cast<char>(spec.type);
    Put16(out, 0);
    Put16(out, 0);
    out += static_cast<char>(0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out += static_cast<char>(depth);
    out += static_cast<char>(depth == 32 ? 8 : 0);
    size_t left = static_cast<size_t>(width) * static_cast<size_t>(height);
    while (left > 0) {
        size_t n = left < 128 ? left : 128;
        out += static_cast<char>(0x80 | (n - 1));
        out += Pixel(spec, colour);
        left -= n;
    }
    return out;
}

} // namespace tga_bytes
