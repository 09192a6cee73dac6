// The TGA reader: header, optional colour map, plain or run-length pixels, origin fix-up.
#include "platform/image/TgaDecoder.h"

#include "platform/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

namespace {

uint8_t Expand5(unsigned v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}

// One stored colour of Bytes bytes (2, 3 or 4) to 0xAARRGGBB. 16-bit colours take their top bit as alpha
// only when the file says it has an alpha bit.
template <int Bytes> Argb ReadColourOf(const uint8_t* p, bool alphaBit) {
    if constexpr (Bytes == 2) {
        unsigned v = static_cast<unsigned>(p[0] | p[1] << 8);
        Argb a = (!alphaBit || (v & 0x8000)) ? 0xFF000000u : 0;
        return a | Argb(Expand5((v >> 10) & 31)) << 16 | Argb(Expand5((v >> 5) & 31)) << 8 | Expand5(v & 31);
    } else if constexpr (Bytes == 3) {
        return 0xFF000000u | Argb(p[2]) << 16 | Argb(p[1]) << 8 | p[0];
    } else {
        return Argb(p[3]) << 24 | Argb(p[2]) << 16 | Argb(p[1]) << 8 | p[0];
    }
}

Argb ReadColour(const uint8_t* p, int bytes, bool alphaBit) {
    switch (bytes) {
    case 2:
        return ReadColourOf<2>(p, alphaBit);
    case 3:
        return ReadColourOf<3>(p, alphaBit);
    case 4:
        return ReadColourOf<4>(p, alphaBit);
    }
    return 0;
}

// Puts the pixels of the file's rows (bytes each, in file order) where they belong in out, top row first,
// through value (a stored pixel to what out holds).
template <typename T, typename Value>
void PlaceRows(const uint8_t* pixels, int width, int height, size_t bytes, bool rightToLeft, bool topToBottom,
               T* out, Value value) {
    const size_t w = static_cast<size_t>(width);
    for (int fy = 0; fy < height; ++fy) {
        const uint8_t* source = pixels + static_cast<size_t>(fy) * w * bytes;
        T* row = out + static_cast<size_t>(topToBottom ? fy : height - 1 - fy) * w;
        if (rightToLeft)
            for (size_t fx = 0; fx < w; ++fx)
                row[w - 1 - fx] = value(source + fx * bytes);
        else
            for (size_t fx = 0; fx < w; ++fx)
                row[fx] = value(source + fx * bytes);
    }
}

} // namespace

bool InspectTga(const uint8_t* data, size_t size, TgaLayout& layout, std::string& error) {
    layout = TgaLayout{};
    ByteReader r(data, size);
    uint8_t idLength = 0, mapType = 0, type = 0, mapEntryBits = 0, depthBits = 0, descriptor = 0;
    uint16_t mapFirst = 0, mapLength = 0, xOrigin = 0, yOrigin = 0, widthPixels = 0, heightPixels = 0;
    if (!(r.ReadU8(idLength) && r.ReadU8(mapType) && r.ReadU8(type) && r.ReadU16(mapFirst) &&
          r.ReadU16(mapLength) && r.ReadU8(mapEntryBits) && r.ReadU16(xOrigin) && r.ReadU16(yOrigin) &&
          r.ReadU16(widthPixels) && r.ReadU16(heightPixels) && r.ReadU8(depthBits) && r.ReadU8(descriptor))) {
        error = "shorter than a TGA header";
        return false;
    }
    int width = widthPixels;
    int height = heightPixels;
    int depth = depthBits;
    bool rle = type >= 9;
    int baseType = rle ? type - 8 : type;
    if (baseType < 1 || baseType > 3 || (type > 3 && type < 9) || type > 11) {
        error = "unsupported image type " + std::to_string(type);
        return false;
    }
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        error = "declared size " + std::to_string(width) + "x" + std::to_string(height) +
                " is outside 1 to " + std::to_string(kMaxImageSide) + " on a side";
        return false;
    }
    if (!r.ReadBytes(idLength)) {
        error = "truncated image id";
        return false;
    }
    bool alphaBit = (descriptor & 0x0F) != 0;

    // Colour map.
    if (mapType != 0) {
        int entryBytes = (mapEntryBits + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4) {
            error = "unsupported colour map entry size";
            return false;
        }
        const uint8_t* entries =
            r.ReadBytes(static_cast<size_t>(mapLength) * static_cast<size_t>(entryBytes));
        if (!entries) {
            error = "truncated colour map";
            return false;
        }
        layout.map.resize(mapLength);
        for (size_t i = 0; i < layout.map.size(); ++i)
            layout.map[i] = ReadColour(entries + i * static_cast<size_t>(entryBytes), entryBytes,
                                       mapEntryBits == 16 && alphaBit);
    }

    int pixelBytes;
    if (baseType == 1) {
        if (mapType == 0 || (depth != 8 && depth != 16)) {
            error = "colour-mapped image without a usable map";
            return false;
        }
        pixelBytes = depth / 8;
    } else if (baseType == 3) {
        // 16 bits: a grey level, then an alpha byte (as image editors write grey with alpha).
        if (depth != 8 && depth != 16) {
            error = "greyscale depth " + std::to_string(depth);
            return false;
        }
        pixelBytes = depth / 8;
    } else {
        if (depth != 15 && depth != 16 && depth != 24 && depth != 32) {
            error = "true-colour depth " + std::to_string(depth);
            return false;
        }
        pixelBytes = (depth + 7) / 8;
    }

    // The data must be able to fill the declared size before the picture's memory is taken: a run packet
    // of one pixel covers at most 128 pixels.
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t least = rle ? (count + 127) / 128 * (1 + static_cast<size_t>(pixelBytes))
                       : count * static_cast<size_t>(pixelBytes);
    if (r.Remaining() < least) {
        error = std::string(rle ? "truncated run" : "truncated pixels") + ": " + std::to_string(width) + "x" +
                std::to_string(height) + " needs at least " + std::to_string(least) +
                " bytes of pixel data, " + std::to_string(r.Remaining()) + " follow the header";
        return false;
    }
    layout.width = width;
    layout.height = height;
    layout.baseType = baseType;
    layout.rle = rle;
    layout.depth = depth;
    layout.pixelBytes = pixelBytes;
    layout.alphaBit = alphaBit;
    layout.rightToLeft = (descriptor & 0x10) != 0;
    layout.topToBottom = (descriptor & 0x20) != 0;
    layout.mapFirst = mapFirst;
    layout.pixelOffset = r.Position();

    // A colour-mapped file whose index falls outside its map is refused, once its data is known whole.
    const size_t bytes = static_cast<size_t>(pixelBytes);
    const bool checkIndices = baseType == 1;
    bool outsideMap = false;
    auto checkIndex = [&](const uint8_t* p) {
        unsigned index = bytes == 2 ? unsigned(p[0] | p[1] << 8) : unsigned(p[0]);
        if (index < mapFirst || index >= mapFirst + layout.map.size())
            outsideMap = true;
    };
    if (rle) {
        // The runs are walked once: each must lie within the data and within the picture.
        size_t done = 0;
        while (done < count) {
            uint8_t packet = 0;
            if (!r.ReadU8(packet)) {
                error = "truncated run";
                return false;
            }
            size_t n = static_cast<size_t>(packet & 0x7F) + 1;
            if (n > count - done) {
                error = "run past the end of the picture";
                return false;
            }
            size_t stored = packet & 0x80 ? 1 : n;
            const uint8_t* source = r.ReadBytes(stored * bytes);
            if (!source) {
                error = "truncated run";
                return false;
            }
            if (checkIndices)
                for (size_t i = 0; i < stored; ++i)
                    checkIndex(source + i * bytes);
            done += n;
        }
    } else if (checkIndices) {
        const uint8_t* raw = data + layout.pixelOffset;
        for (size_t i = 0; i < count && !outsideMap; ++i)
            checkIndex(raw + i * bytes);
    }
    if (outsideMap) {
        error = "colour index outside the map";
        return false;
    }
    return true;
}

bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& image, std::string& error) try {
    TgaLayout layout;
    ClearImage(image);
    return InspectTga(data, size, layout, error) && PlaceTgaPixels(data, layout, image, error);
} catch (const std::bad_alloc&) {
    ClearImage(image);
    error = "out of memory for a picture of that size";
    return false;
}

bool PlaceTgaPixels(const uint8_t* data, const TgaLayout& layout, DecodedImage& image,
                    std::string& error) try {
    ClearImage(image);
    const int width = layout.width, height = layout.height, depth = layout.depth;
    const int baseType = layout.baseType, pixelBytes = layout.pixelBytes;
    const bool alphaBit = layout.alphaBit, rightToLeft = layout.rightToLeft, topToBottom = layout.topToBottom;
    const std::vector<Argb>& map = layout.map;
    const unsigned mapFirst = layout.mapFirst;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t bytes = static_cast<size_t>(pixelBytes);

    // A plain file's pixels are read where they lie; a run-length coded one (its runs already checked) is
    // unpacked first.
    std::vector<uint8_t> unpacked;
    const uint8_t* raw = data + layout.pixelOffset;
    if (layout.rle) {
        unpacked.resize(count * bytes);
        const uint8_t* at = raw;
        size_t done = 0;
        while (done < count) {
            uint8_t packet = *at++;
            size_t n = static_cast<size_t>(packet & 0x7F) + 1;
            if (packet & 0x80) {
                for (size_t i = 0; i < n; ++i)
                    std::copy(at, at + bytes, unpacked.begin() + static_cast<long>((done + i) * bytes));
                at += bytes;
            } else {
                std::copy(at, at + n * bytes, unpacked.begin() + static_cast<long>(done * bytes));
                at += n * bytes;
            }
            done += n;
        }
        raw = unpacked.data();
    }

    image.width = width;
    image.height = height;
    bool paletted =
        (baseType == 3 && pixelBytes == 1) || (baseType == 1 && depth == 8 && mapFirst + map.size() <= 256);
    if (paletted) {
        image.paletted = true;
        if (baseType == 3) {
            for (int i = 0; i < 256; ++i)
                image.palette[static_cast<size_t>(i)] = 0xFF000000u | Argb(i) << 16 | Argb(i) << 8 | Argb(i);
            image.fileFormat = PixelFormat::L8;
        } else {
            for (size_t i = 0; i < map.size(); ++i)
                image.palette[mapFirst + i] = map[i];
            image.fileFormat = PixelFormat::P8;
        }
        image.indices.resize(count);
        PlaceRows(raw, width, height, bytes, rightToLeft, topToBottom, image.indices.data(),
                  [](const uint8_t* p) { return p[0]; });
        return true;
    }
    if (baseType == 1) {
        // 16-bit indices, or 8-bit ones into a map that reaches past entry 255.
        image.fileFormat = PixelFormat::P8;
        auto indexAt = [bytes](const uint8_t* p) {
            return bytes == 2 ? unsigned(p[0] | p[1] << 8) : unsigned(p[0]);
        };
        image.pixels.resize(count);
        PlaceRows(raw, width, height, bytes, rightToLeft, topToBottom, image.pixels.data(),
                  [&](const uint8_t* p) { return map[indexAt(p) - mapFirst]; });
        return true;
    }
    image.pixels.resize(count);
    Argb* pixels = image.pixels.data();
    if (baseType == 3) {
        image.fileFormat = PixelFormat::A8L8;
        PlaceRows(raw, width, height, bytes, rightToLeft, topToBottom, pixels, [alphaBit](const uint8_t* p) {
            Argb grey = p[0];
            Argb alpha = alphaBit ? p[1] : 0xFFu;
            return alpha << 24 | grey << 16 | grey << 8 | grey;
        });
        return true;
    }
    image.fileFormat = TgaFileFormat(layout);
    if (pixelBytes == 2)
        PlaceRows(raw, width, height, bytes, rightToLeft, topToBottom, pixels,
                  [alphaBit](const uint8_t* p) { return ReadColourOf<2>(p, alphaBit); });
    else if (pixelBytes == 3)
        PlaceRows(raw, width, height, bytes, rightToLeft, topToBottom, pixels,
                  [](const uint8_t* p) { return ReadColourOf<3>(p, false); });
    else if (!rightToLeft)
        // A stored 32-bit pixel is the colour's own little-endian bytes: whole rows are copied.
        for (int fy = 0; fy < height; ++fy)
            std::memcpy(pixels + static_cast<size_t>(topToBottom ? fy : height - 1 - fy) *
                                     static_cast<size_t>(width),
                        raw + static_cast<size_t>(fy) * static_cast<size_t>(width) * 4,
                        static_cast<size_t>(width) * 4);
    else
        PlaceRows(raw, width, height, bytes, rightToLeft, topToBottom, pixels,
                  [](const uint8_t* p) { return ReadColourOf<4>(p, false); });
    return true;
} catch (const std::bad_alloc&) {
    ClearImage(image);
    error = "out of memory for a picture of that size";
    return false;
}

PixelFormat TgaFileFormat(const TgaLayout& layout) {
    if (layout.baseType == 1)
        return PixelFormat::P8;
    if (layout.baseType == 3)
        return layout.pixelBytes == 1 ? PixelFormat::L8 : PixelFormat::A8L8;
    return layout.pixelBytes == 2   ? (layout.alphaBit ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5)
           : layout.pixelBytes == 3 ? PixelFormat::R8G8B8
                                    : PixelFormat::A8R8G8B8;
}

void ClearImage(DecodedImage& image) {
    image.width = image.height = 0;
    image.paletted = false;
    image.pixels.clear();
    image.indices.clear();
    image.palette.fill(0);
    image.fileFormat = PixelFormat::Unknown;
}

} // namespace platform
