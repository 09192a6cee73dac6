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
    const int sw = image.width, sh = image.height;
    for (int y = 0; y < height; ++y) {
        int y0 = static_cast<int>(static_cast<int64_t>(y) * sh / height);
        int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * sh / height));
        for (int x = 0; x < width; ++x) {
            int x0 = static_cast<int>(static_cast<int64_t>(x) * sw / width);
            int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * sw / width));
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
    for (int i = 0; i < count; ++i) {
        Argb c = colours[i];
        unsigned a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        switch (format) {
        case PixelFormat::A8R8G8B8:
        case PixelFormat::X8R8G8B8: {
            Argb v = format == PixelFormat::X8R8G8B8 ? (c | 0xFF000000u) : c;
            std::memcpy(out, &v, 4);
            out += 4;
            break;
        }
        case PixelFormat::R8G8B8:
            *out++ = static_cast<uint8_t>(b);
            *out++ = static_cast<uint8_t>(g);
            *out++ = static_cast<uint8_t>(r);
            break;
        case PixelFormat::R5G6B5: {
            uint16_t v = static_cast<uint16_t>(Scale(r, 31) << 11 | Scale(g, 63) << 5 | Scale(b, 31));
            std::memcpy(out, &v, 2);
            out += 2;
            break;
        }
        case PixelFormat::X1R5G5B5:
        case PixelFormat::A1R5G5B5: {
            unsigned top = format == PixelFormat::X1R5G5B5 || a >= 128 ? 1u : 0u;
            uint16_t v =
                static_cast<uint16_t>(top << 15 | Scale(r, 31) << 10 | Scale(g, 31) << 5 | Scale(b, 31));
            std::memcpy(out, &v, 2);
            out += 2;
            break;
        }
        case PixelFormat::A4R4G4B4: {
            uint16_t v = static_cast<uint16_t>(Scale(a, 15) << 12 | Scale(r, 15) << 8 | Scale(g, 15) << 4 |
                                               Scale(b, 15));
            std::memcpy(out, &v, 2);
            out += 2;
            break;
        }
        case PixelFormat::L8:
            *out++ = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
            break;
        default:
            break;
        }
    }
}

bool CreateTextureFromImage(GraphicsDevice& device, const DecodedImage& image, int width, int height,
                            PixelFormat format, TextureFromFile& out, std::string& error) try {
    out = TextureFromFile{};
    if (width <= 0 || height <= 0) {
        error = "bad size";
        return false;
    }
    if (format == PixelFormat::P8 && !image.paletted) {
        error = "a paletted texture needs a paletted picture";
        return false;
    }
    auto texture = device.CreateTexture(width, height, 0, format, MemoryPool::Managed);
    if (!texture) {
        error = std::string("the device refused a ") + std::to_string(width) + "x" + std::to_string(height) +
                " " + PixelFormatName(format) + " texture";
        return false;
    }
    if (format == PixelFormat::P8)
        texture->SetPalette(image.palette.data());
    DecodedImage level =
        (image.width == width && image.height == height) ? image : ResizeImage(image, width, height);
    for (int i = 0; i < texture->LevelCount(); ++i) {
        int w = texture->Width(i), h = texture->Height(i);
        if (i > 0)
            level = ResizeImage(level, w, h);
        LockedRect rect;
        if (!texture->LockLevel(i, rect)) {
            error = "cannot lock a level";
            return false;
        }
        auto* bits = static_cast<uint8_t*>(rect.bits);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(rect.pitch);
            size_t start = static_cast<size_t>(y) * static_cast<size_t>(w);
            if (format == PixelFormat::P8)
                std::memcpy(row, level.indices.data() + start, static_cast<size_t>(w));
            else if (level.paletted) {
                std::vector<Argb> colours(static_cast<size_t>(w));
                for (int x = 0; x < w; ++x)
                    colours[static_cast<size_t>(x)] =
                        level.palette[level.indices[start + static_cast<size_t>(x)]];
                ConvertPixels(colours.data(), w, format, row);
            } else
                ConvertPixels(level.pixels.data() + start, w, format, row);
        }
        texture->UnlockLevel(i);
    }
    out.texture = std::move(texture);
    out.fileFormat = image.fileFormat;
    out.fileWidth = image.width;
    out.fileHeight = image.height;
    return true;
} catch (const std::bad_alloc&) {
    out = TextureFromFile{};
    error = "out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " texture";
    return false;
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
