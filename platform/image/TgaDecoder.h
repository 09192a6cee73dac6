// Our own reader of Truevision TGA pictures: image types 1, 2, 3 (plain) and 9, 10, 11 (run-length coded),
// pixel depths 8, 15, 16, 24 and 32 (greyscale: 8, or 16 for grey with alpha), colour maps of 15-, 16-, 24-
// and 32-bit entries, both origins.
#pragma once

#include "platform/image/DecodedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What a TGA file's header, image id and colour map say of its picture, read and checked by InspectTga.
struct TgaLayout {
    int width = 0;
    int height = 0;
    int baseType = 0; // 1 colour-mapped, 2 true colour, 3 greyscale
    bool rle = false;
    int depth = 0; // bits of a stored pixel
    int pixelBytes = 0;
    bool alphaBit = false;
    bool rightToLeft = false;
    bool topToBottom = false;
    unsigned mapFirst = 0;
    std::vector<Argb> map;
    size_t pixelOffset = 0; // where the pixel data (or its first run) starts
};

// Reads and checks everything DecodeTga refuses a file for, except want of memory, without placing a pixel:
// the header, the colour map, the length of the pixel data, each run of a run-length coded file and, for a
// colour-mapped file, every index. A plain true-colour file's pixel bytes are not read at all. False, with
// DecodeTga's reason in error, for a file it would refuse.
bool InspectTga(const uint8_t* data, size_t size, TgaLayout& layout, std::string& error);
// Places the pixels of a file InspectTga accepted (the same bytes) into image. False only for want of
// memory, with the reason in error.
bool PlaceTgaPixels(const uint8_t* data, const TgaLayout& layout, DecodedImage& image, std::string& error);
// The pixel format the file stores (as DecodeTga reports it).
PixelFormat TgaFileFormat(const TgaLayout& layout);
// Empties a picture but keeps the memory of its pixels and indices for the next one.
void ClearImage(DecodedImage& image);

// Decodes a TGA file's bytes (InspectTga, then PlaceTgaPixels), into image's own memory where it is large
// enough. False, with the reason in error, for anything malformed; never reads outside the bytes given. The
// pixel data must be long enough for the declared size (at its best compression) before the picture's
// memory is taken; a picture that does not fit in memory is refused too.
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& image, std::string& error);

} // namespace platform
