// Picture files to device textures: decode, box-filter resize, convert, mip chain.
#include "platform/image/TextureLoader.h"

#include "platform/image/JpegDecoder.h"
#include "platform/image/PngDecoder.h"
#include "platform/image/TgaDecoder.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

namespace {

bool IsJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

unsigned Scale(unsigned c, unsigned max) {
    return (c * max + 127) / 255;
}

} // namespace

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& image, std::string& error) {
    if (IsPng(data, size))
        return DecodePng(data, size, image, error);
    if (IsJpeg(data, size))
        return DecodeJpeg(data, size, image, error);
    return DecodeTga(data, size, image, error);
}

namespace {

// Per channel, the rounded mean of four or of two colours: two channels at a time in the 16-bit lanes of
// 0x00FF00FF, where the sums cannot reach the next lane.
inline Argb MeanOf4(Argb a, Argb b, Argb c, Argb d) {
    constexpr Argb kLanes = 0x00FF00FFu;
    Argb low = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + 0x00020002u;
    Argb high =
        ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes) + 0x00020002u;
    return ((low >> 2) & kLanes) | ((high >> 2) & kLanes) << 8;
}

inline Argb MeanOf2(Argb a, Argb b) {
    constexpr Argb kLanes = 0x00FF00FFu;
    Argb low = (a & kLanes) + (b & kLanes) + 0x00010001u;
    Argb high = ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + 0x00010001u;
    return ((low >> 1) & kLanes) | ((high >> 1) & kLanes) << 8;
}

// The box filter where each target pixel covers exactly 2 x 2, 2 x 1 or 1 x 2 source pixels (every halving
// of the mip chain from an even side or a side of 1): the same means, without the general loop's
// divisions. False when the sizes are not such a halving. Each target pixel lies at or before the first
// source pixel it is made from and the rows go forward, so the target may be the source's own storage.
bool HalveRows(const Argb* source, int sw, int sh, Argb* target, int w, int h) {
    const bool halfX = sw == 2 * w, halfY = sh == 2 * h;
    if (!(halfX || sw == w) || !(halfY || sh == h) || (!halfX && !halfY))
        return false;
    const size_t stride = static_cast<size_t>(sw);
    for (int y = 0; y < h; ++y) {
        const Argb* row = source + static_cast<size_t>(halfY ? 2 * y : y) * stride;
        const Argb* below = row + stride;
        Argb* put = target + static_cast<size_t>(y) * static_cast<size_t>(w);
        if (halfX && halfY)
            for (int x = 0; x < w; ++x)
                put[x] = MeanOf4(row[2 * x], row[2 * x + 1], below[2 * x], below[2 * x + 1]);
        else if (halfX)
            for (int x = 0; x < w; ++x)
                put[x] = MeanOf2(row[2 * x], row[2 * x + 1]);
        else
            for (int x = 0; x < w; ++x)
                put[x] = MeanOf2(row[x], below[x]);
    }
    return true;
}

bool HalveColours(const DecodedImage& image, DecodedImage& out) {
    return HalveRows(image.pixels.data(), image.width, image.height, out.pixels.data(), out.width,
                     out.height);
}

} // namespace

DecodedImage ResizeImage(const DecodedImage& image, int width, int height) {
    DecodedImage out;
    out.width = width;
    out.height = height;
    out.paletted = image.paletted;
    out.palette = image.palette;
    out.fileFormat = image.fileFormat;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (image.paletted)
        out.indices.resize(count);
    else
        out.pixels.resize(count);
    if (!image.paletted && HalveColours(image, out))
        return out;
    const int sw = image.width, sh = image.height;
    // The source columns each target column covers.
    std::vector<int> columnStart(static_cast<size_t>(width)), columnEnd(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        int x0 = static_cast<int>(static_cast<int64_t>(x) * sw / width);
        columnStart[static_cast<size_t>(x)] = x0;
        columnEnd[static_cast<size_t>(x)] =
            std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * sw / width));
    }
    for (int y = 0; y < height; ++y) {
        int y0 = static_cast<int>(static_cast<int64_t>(y) * sh / height);
        int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * sh / height));
        for (int x = 0; x < width; ++x) {
            int x0 = columnStart[static_cast<size_t>(x)], x1 = columnEnd[static_cast<size_t>(x)];
            size_t target = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (image.paletted) {
                out.indices[target] =
                    image
                        .indices[static_cast<size_t>(y0) * static_cast<size_t>(sw) + static_cast<size_t>(x0)];
                continue;
            }
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    Argb c = image.pixels[static_cast<size_t>(sy) * static_cast<size_t>(sw) +
                                          static_cast<size_t>(sx)];
                    sum[0] += c & 0xFF;
                    sum[1] += (c >> 8) & 0xFF;
                    sum[2] += (c >> 16) & 0xFF;
                    sum[3] += c >> 24;
                    ++n;
                }
            out.pixels[target] = Argb((sum[0] + n / 2) / n) | Argb((sum[1] + n / 2) / n) << 8 |
                                 Argb((sum[2] + n / 2) / n) << 16 | Argb((sum[3] + n / 2) / n) << 24;
        }
    }
    return out;
}

void ConvertPixels(const Argb* colours, int count, PixelFormat format, uint8_t* out) {
    // One loop per format, so that no pixel goes through the choice of format.
    auto put16 = [&out](unsigned v) {
        uint16_t word = static_cast<uint16_t>(v);
        std::memcpy(out, &word, 2);
        out += 2;
    };
    switch (format) {
    case PixelFormat::A8R8G8B8:
        std::memcpy(out, colours, static_cast<size_t>(count) * 4);
        break;
    case PixelFormat::X8R8G8B8:
        for (int i = 0; i < count; ++i) {
            Argb v = colours[i] | 0xFF000000u;
            std::memcpy(out + 4 * i, &v, 4);
        }
        break;
    case PixelFormat::R8G8B8:
        for (int i = 0; i < count; ++i) {
            Argb c = colours[i];
            *out++ = static_cast<uint8_t>(c & 0xFF);
            *out++ = static_cast<uint8_t>((c >> 8) & 0xFF);
            *out++ = static_cast<uint8_t>((c >> 16) & 0xFF);
        }
        break;
    case PixelFormat::R5G6B5:
        for (int i = 0; i < count; ++i) {
            Argb c = colours[i];
            put16(Scale((c >> 16) & 0xFF, 31) << 11 | Scale((c >> 8) & 0xFF, 63) << 5 | Scale(c & 0xFF, 31));
        }
        break;
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
        for (int i = 0; i < count; ++i) {
            Argb c = colours[i];
            unsigned top = format == PixelFormat::X1R5G5B5 || (c >> 24) >= 128 ? 1u : 0u;
            put16(top << 15 | Scale((c >> 16) & 0xFF, 31) << 10 | Scale((c >> 8) & 0xFF, 31) << 5 |
                  Scale(c & 0xFF, 31));
        }
        break;
    case PixelFormat::A4R4G4B4:
        for (int i = 0; i < count; ++i) {
            Argb c = colours[i];
            put16(Scale(c >> 24, 15) << 12 | Scale((c >> 16) & 0xFF, 15) << 8 |
                  Scale((c >> 8) & 0xFF, 15) << 4 | Scale(c & 0xFF, 15));
        }
        break;
    case PixelFormat::L8:
        for (int i = 0; i < count; ++i) {
            Argb c = colours[i];
            unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            *out++ = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
        }
        break;
    default:
        break;
    }
}

std::unique_ptr<DeviceTexture> CreateEmptyTexture(GraphicsDevice& device, const DecodedImage& image,
                                                  int width, int height, PixelFormat format,
                                                  std::string& error) try {
    if (width <= 0 || height <= 0) {
        error = "bad size";
        return nullptr;
    }
    if (format == PixelFormat::P8 && !image.paletted) {
        error = "a paletted texture needs a paletted picture";
        return nullptr;
    }
    auto texture = device.CreateTexture(width, height, 0, format, MemoryPool::Managed);
    if (!texture) {
        error = std::string("the device refused a ") + std::to_string(width) + "x" + std::to_string(height) +
                " " + PixelFormatName(format) + " texture";
        return nullptr;
    }
    if (format == PixelFormat::P8)
        texture->SetPalette(image.palette.data());
    return texture;
} catch (const std::bad_alloc&) {
    error = "out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " texture";
    return nullptr;
}

namespace {

// Halves a picture of colours in its own storage: each target pixel lies at or before the first source
// pixel it is made from, so going forward reads every source pixel before it is written over. False when
// the sizes are not such a halving.
bool HalveInPlace(DecodedImage& image, int w, int h) {
    if (image.paletted ||
        !HalveRows(image.pixels.data(), image.width, image.height, image.pixels.data(), w, h))
        return false;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    return true;
}

// Writes one level from a picture of its size in the texture's format.
bool WriteLevelFrom(DeviceTexture& texture, int i, const DecodedImage& level, std::vector<Argb>& colours) {
    const PixelFormat format = texture.Format();
    const int w = texture.Width(i), h = texture.Height(i);
    if (format == PixelFormat::A8R8G8B8 && !level.paletted)
        // The colours are the level's bytes as they are.
        return texture.WriteLevel(i, level.pixels.data(), w * 4);
    LockedRect rect;
    if (!texture.LockLevel(i, rect))
        return false;
    auto* bits = static_cast<uint8_t*>(rect.bits);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(rect.pitch);
        size_t start = static_cast<size_t>(y) * static_cast<size_t>(w);
        if (format == PixelFormat::P8)
            std::memcpy(row, level.indices.data() + start, static_cast<size_t>(w));
        else if (level.paletted) {
            colours.resize(static_cast<size_t>(w));
            for (int x = 0; x < w; ++x)
                colours[static_cast<size_t>(x)] =
                    level.palette[level.indices[start + static_cast<size_t>(x)]];
            ConvertPixels(colours.data(), w, format, row);
        } else
            ConvertPixels(level.pixels.data() + start, w, format, row);
    }
    texture.UnlockLevel(i);
    return true;
}

// Every level of the texture from the picture; with spend, the picture's own storage takes the smaller
// levels as far as each is a halving of the one above it.
bool FillLevels(DeviceTexture& texture, DecodedImage& image, bool spend, std::string& error) try {
    // Each level is made from the one above it; the picture itself is level 0 when it has the size.
    const DecodedImage* level = &image;
    DecodedImage made;
    std::vector<Argb> colours;
    for (int i = 0; i < texture.LevelCount(); ++i) {
        int w = texture.Width(i), h = texture.Height(i);
        if (level->width != w || level->height != h) {
            // A level of our own (or the picture, when it may be spent) is halved where it lies.
            DecodedImage* own = level == &made ? &made : spend ? &image : nullptr;
            if (!own || !HalveInPlace(*own, w, h)) {
                DecodedImage smaller = ResizeImage(*level, w, h);
                made = std::move(smaller);
                own = &made;
            }
            level = own;
        }
        if (!WriteLevelFrom(texture, i, *level, colours)) {
            error = "cannot lock a level";
            return false;
        }
    }
    return true;
} catch (const std::bad_alloc&) {
    error = "out of memory for a " + std::to_string(texture.Width(0)) + "x" +
            std::to_string(texture.Height(0)) + " texture";
    return false;
}

} // namespace

bool FillTextureLevels(DeviceTexture& texture, const DecodedImage& image, std::string& error) {
    return FillLevels(texture, const_cast<DecodedImage&>(image), false, error);
}

bool FillTextureLevelsSpending(DeviceTexture& texture, DecodedImage& image, std::string& error) {
    return FillLevels(texture, image, true, error);
}

bool CreateTextureFromImage(GraphicsDevice& device, const DecodedImage& image, int width, int height,
                            PixelFormat format, TextureFromFile& out, std::string& error) {
    out = TextureFromFile{};
    auto texture = CreateEmptyTexture(device, image, width, height, format, error);
    if (!texture || !FillTextureLevels(*texture, image, error))
        return false;
    out.texture = std::move(texture);
    out.fileFormat = image.fileFormat;
    out.fileWidth = image.width;
    out.fileHeight = image.height;
    return true;
}

bool CreateTextureFromFile(GraphicsDevice& device, const char* path, int width, int height,
                           PixelFormat format, TextureFromFile& out, std::string& error) {
    std::vector<uint8_t> bytes;
    try {
        if (!ReadWholeFile(path, bytes)) {
            error = "cannot read the file";
            return false;
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory for the file's bytes";
        return false;
    }
    DecodedImage image;
    if (!DecodeImage(bytes.data(), bytes.size(), image, error))
        return false;
    return CreateTextureFromImage(device, image, width, height, format, out, error);
}

} // namespace platform
