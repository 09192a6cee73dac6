// Mutation fuzzing of the picture decoders under the sanitizers: damaged TGA files of every type, depth and
// origin, PNG files with and without alpha, grey and colour-mapped, and baseline and progressive grey,
// colour and CMYK JPEG files must be decoded or refused without any access outside the bytes or the pixel
// arrays; what is decoded is then read whole, resized and converted as the texture loader does. Usage:
// image_fuzz [iterations]
#include "platform/image/DecodedImage.h"
#include "platform/image/JpegDecoder.h"
#include "platform/image/PngDecoder.h"
#include "platform/image/TextureLoader.h"
#include "platform/image/TgaDecoder.h"
#include "tests/support/writers/ByteMutator.h"
#include "tests/support/writers/JpegBytes.h"
#include "tests/support/writers/PngBytes.h"
#include "tests/support/writers/TgaBytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

enum class Kind { Tga, Png, Jpeg };

struct Fixture {
    Kind kind;
    std::vector<uint8_t> bytes;
};

// A picture with some structure, so that run-length and entropy coders have runs and edges to code.
uint32_t Colour(int x, int y) {
    uint32_t r = static_cast<uint32_t>(x * 37) & 0xFF, g = static_cast<uint32_t>(y * 53) & 0xFF;
    uint32_t b = ((x / 3 + y / 2) & 1) ? 0xFF : 0x10, a = static_cast<uint32_t>(x + y) * 16 & 0xFF;
    return a << 24 | r << 16 | g << 8 | b;
}

std::vector<uint8_t> Tga(int type, int depth, bool topOrigin, int mapEntryBits) {
    tga_bytes::Spec spec;
    spec.type = type;
    spec.width = 7;
    spec.height = 5;
    spec.depth = depth;
    spec.topOrigin = topOrigin;
    const bool grey = type == 3 || type == 11;
    spec.alphaBits = depth == 32 || (grey && depth == 16) ? 8 : depth == 16 ? 1 : 0;
    spec.mapEntryBits = mapEntryBits;
    spec.imageId = type == 10 ? "id" : "";
    std::vector<uint32_t> pixels;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            pixels.push_back(depth == 8 ? static_cast<uint32_t>((x + y) % 4) : Colour(x, y));
    if (type == 1 || type == 9)
        spec.colourMap = {0xFF102030, 0x80FFFFFF, 0xFF00FF00, 0x00000000};
    const std::string bytes = tga_bytes::Build(spec, pixels);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Png(int width, int height, png_uint_32 format) {
    // Colour-mapped files: four palette entries, the pixels their indices.
    const bool mapped = (format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    const size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(format);
    std::vector<uint8_t> colourMap(mapped ? 4 * channels : 0);
    for (size_t i = 0; i < colourMap.size(); ++i)
        colourMap[i] = static_cast<uint8_t>(i * 71 + 13);
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * (mapped ? 1 : channels));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(mapped ? (i + i / 5) % 4 : i * 29 + i / 7);
    return png_bytes::Encode(width, height, format, pixels, colourMap, mapped ? 4 : 0);
}

// Grey, RGB and CMYK (with and without Adobe's marker, and as YCCK), baseline and progressive.
std::vector<uint8_t> Jpeg(int components, bool progressive, bool adobe, bool ycck) {
    jpeg_bytes::Spec spec;
    spec.width = 17;
    spec.height = 9;
    spec.components = components;
    spec.progressive = progressive;
    spec.adobe = adobe;
    spec.ycck = ycck;
    spec.quality = 80;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            for (int c = 0; c < components; ++c)
                pixels.push_back(static_cast<uint8_t>(Colour(x, y) >> (8 * c)));
    return jpeg_bytes::Encode(spec, pixels);
}

std::vector<Fixture> Fixtures() {
    std::vector<Fixture> fixtures;
    for (int type : {1, 2, 3, 9, 10, 11}) {
        const bool mapped = type == 1 || type == 9, grey = type == 3 || type == 11;
        const std::vector<int> depths = mapped ? std::vector<int>{8}
                                        : grey ? std::vector<int>{8, 16}
                                               : std::vector<int>{15, 16, 24, 32};
        for (int depth : depths)
            for (bool top : {false, true})
                for (int entry : mapped ? std::vector<int>{15, 16, 24, 32} : std::vector<int>{24})
                    fixtures.push_back({Kind::Tga, Tga(type, depth, top, entry)});
    }
    for (png_uint_32 format :
         std::vector<png_uint_32>{PNG_FORMAT_RGB, PNG_FORMAT_RGBA, PNG_FORMAT_GRAY, PNG_FORMAT_GA,
                                  PNG_FORMAT_RGB_COLORMAP, PNG_FORMAT_RGBA_COLORMAP})
        fixtures.push_back({Kind::Png, Png(9, 6, format)});
    for (bool progressive : {false, true}) {
        fixtures.push_back({Kind::Jpeg, Jpeg(1, progressive, false, false)});
        fixtures.push_back({Kind::Jpeg, Jpeg(3, progressive, false, false)});
        fixtures.push_back({Kind::Jpeg, Jpeg(4, progressive, true, false)});
    }
    fixtures.push_back({Kind::Jpeg, Jpeg(4, false, false, false)});
    fixtures.push_back({Kind::Jpeg, Jpeg(4, false, true, true)});
    return fixtures;
}

// Recomputes the CRC of every whole chunk after the signature: length, type, data, CRC (big-endian).
void FixPngChecksums(std::vector<uint8_t>& bytes) {
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length =
            static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12)
            break;
        const uLong crc = crc32(crc32(0, nullptr, 0), bytes.data() + at + 4, length + 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + length + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// Reads every pixel of a decoded picture and passes it through the texture loader's steps.
uint32_t Use(const platform::DecodedImage& image) {
    uint32_t sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            sum += image.At(x, y);
    if (image.width > 0 && image.height > 0 && image.width * image.height <= 1 << 16) {
        platform::DecodedImage small = platform::ResizeImage(image, 4, 3);
        platform::DecodedImage large = platform::ResizeImage(image, image.width * 2, image.height + 1);
        std::vector<platform::Argb> colours;
        for (int y = 0; y < small.height; ++y)
            for (int x = 0; x < small.width; ++x)
                colours.push_back(small.At(x, y));
        std::vector<uint8_t> out(colours.size() * 4);
        platform::ConvertPixels(colours.data(), static_cast<int>(colours.size()),
                                platform::PixelFormat::A1R5G5B5, out.data());
        platform::ConvertPixels(colours.data(), static_cast<int>(colours.size()),
                                platform::PixelFormat::R8G8B8, out.data());
        sum += large.At(large.width - 1, large.height - 1);
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 30000;
    const std::vector<Fixture> fixtures = Fixtures();
    for (const Fixture& f : fixtures) {
        platform::DecodedImage image;
        std::string error;
        if (f.bytes.empty() || !platform::DecodeImage(f.bytes.data(), f.bytes.size(), image, error)) {
            std::fprintf(stderr, "image_fuzz: fixture %zu does not decode: %s\n",
                         static_cast<size_t>(&f - fixtures.data()), error.c_str());
            return 1;
        }
    }

    std::mt19937 rng(20261216);
    int decoded[3] = {};
    int tried[3] = {};
    uint32_t checksum = 0;
    std::vector<const Fixture*> byKind[3];
    for (const Fixture& f : fixtures)
        byKind[static_cast<int>(f.kind)].push_back(&f);
    for (int i = 0; i < iterations; ++i) {
        const int k = i % 3;
        const Fixture& fixture = *byKind[k][static_cast<size_t>(i / 3) % byKind[k].size()];
        std::vector<uint8_t> bytes = fuzzing::Mutate(fixture.bytes, rng);
        // Most PNG mutations should reach the decoder past the chunk checksums.
        if (fixture.kind == Kind::Png && i % 4 != 1)
            FixPngChecksums(bytes);
        ++tried[k];
        std::string error;
        bool ok = false;
        platform::DecodedImage image;
        switch (fixture.kind) {
        case Kind::Tga:
            ok = platform::DecodeTga(bytes.data(), bytes.size(), image, error);
            break;
        case Kind::Png:
            ok = platform::DecodePng(bytes.data(), bytes.size(), image, error);
            break;
        case Kind::Jpeg: {
            platform::RgbImage rgb;
            ok = platform::DecodeJpeg(bytes.data(), bytes.size(), rgb, error);
            if (ok &&
                rgb.pixels.size() != static_cast<size_t>(rgb.width) * static_cast<size_t>(rgb.height) * 3) {
                std::fprintf(stderr, "image_fuzz: iteration %d: a %d x %d JPEG came with %zu bytes\n", i,
                             rgb.width, rgb.height, rgb.pixels.size());
                return 1;
            }
            break;
        }
        }
        if (ok && fixture.kind != Kind::Jpeg) {
            ++decoded[k];
            checksum += Use(image);
        }
        // The same bytes through the loader's own choice of decoder.
        platform::DecodedImage any;
        if (platform::DecodeImage(bytes.data(), bytes.size(), any, error)) {
            if (fixture.kind == Kind::Jpeg)
                ++decoded[k];
            checksum += Use(any);
        }
    }
    std::printf("image_fuzz: %d TGA (%d decoded), %d PNG (%d), %d JPEG (%d) mutations, none crashed [%08x]\n",
                tried[0], decoded[0], tried[1], decoded[1], tried[2], decoded[2], checksum);
    return 0;
}
