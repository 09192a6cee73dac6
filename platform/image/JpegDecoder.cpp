// JPEG decoding through libjpeg, with its fatal-error exit turned into a failed result.
#include "platform/image/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <new>

namespace platform {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (corrupt data, a file that ends early, whose rest libjpeg fills with grey) are passed over, as
// the library's own programs do.
void OnJpegMessage(j_common_ptr, int) {}

// Where the decoded rows go: the size first (false refuses the picture, with the reason), then each row as
// red, green, blue bytes.
class RowSink {
public:
    virtual bool Begin(int width, int height, std::string& error) = 0;
    virtual void Row(int y, const uint8_t* rgb) = 0;
    virtual void Abandon() = 0;

protected:
    ~RowSink() = default;
};

uint8_t Mul255(unsigned a, unsigned b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// The size check before anything of the picture's size is allocated. Every block group (MCU) of a
// Huffman-coded scan takes at least one bit, so the file must hold that many bits; arithmetic coding has no
// such floor and is only held to the side limit.
bool SizeIsPlausible(const jpeg_decompress_struct& info, size_t size, std::string& error) {
    unsigned width = info.image_width, height = info.image_height;
    if (width == 0 || height == 0 || width > static_cast<unsigned>(kMaxImageSide) ||
        height > static_cast<unsigned>(kMaxImageSide)) {
        error = "declared size " + std::to_string(width) + "x" + std::to_string(height) +
                " is outside 1 to " + std::to_string(kMaxImageSide) + " on a side";
        return false;
    }
    if (info.arith_code)
        return true;
    unsigned groupWidth = 8u * static_cast<unsigned>(info.max_h_samp_factor > 0 ? info.max_h_samp_factor : 1);
    unsigned groupHeight =
        8u * static_cast<unsigned>(info.max_v_samp_factor > 0 ? info.max_v_samp_factor : 1);
    uint64_t groups =
        uint64_t((width + groupWidth - 1) / groupWidth) * ((height + groupHeight - 1) / groupHeight);
    if (uint64_t(size) * 8 < groups) {
        error = "declared size " + std::to_string(width) + "x" + std::to_string(height) + " needs at least " +
                std::to_string((groups + 7) / 8) + " bytes of data, the file has " + std::to_string(size);
        return false;
    }
    return true;
}

bool DecodeRows(const uint8_t* data, size_t size, RowSink& sink, std::string& error) {
    if (!data || size == 0) {
        error = "no picture data";
        return false;
    }
    jpeg_decompress_struct info{};
    ErrorManager manager{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnJpegError;
    manager.base.emit_message = OnJpegMessage;
    // Nothing with a destructor lives in this frame after setjmp; what libjpeg allocates goes with
    // jpeg_destroy_decompress, the picture's memory with the sink.
    if (setjmp(manager.jump)) {
        error = manager.message;
        jpeg_destroy_decompress(&info);
        sink.Abandon();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!SizeIsPlausible(info, size, error)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Adobe's programs store CMYK inverted (0 is full ink) and mark the file with their APP14 segment.
    bool inverted = cmyk && info.saw_Adobe_marker;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    int components = cmyk ? 4 : 3;
    if (info.output_components != components) {
        jpeg_destroy_decompress(&info);
        error = "unexpected colour layout";
        return false;
    }
    int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    if (!sink.Begin(width, height, error)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(width * 4), 2);
    JSAMPROW row = rows[0];
    JSAMPROW rgb = rows[1];
    while (info.output_scanline < info.output_height) {
        int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
        if (!cmyk) {
            sink.Row(y, row);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const JSAMPLE* p = row + x * 4;
            unsigned c = p[0], m = p[1], yellow = p[2], k = p[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yellow = 255 - yellow;
                k = 255 - k;
            }
            rgb[x * 3] = Mul255(c, k);
            rgb[x * 3 + 1] = Mul255(m, k);
            rgb[x * 3 + 2] = Mul255(yellow, k);
        }
        sink.Row(y, rgb);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

std::string OutOfMemory(int width, int height) {
    return "out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
}

class RgbSink final : public RowSink {
public:
    explicit RgbSink(RgbImage& image) : m_image(image) {}
    bool Begin(int width, int height, std::string& error) override {
        try {
            m_image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
        } catch (const std::bad_alloc&) {
            error = OutOfMemory(width, height);
            return false;
        }
        m_image.width = width;
        m_image.height = height;
        return true;
    }
    void Row(int y, const uint8_t* rgb) override {
        size_t rowBytes = static_cast<size_t>(m_image.width) * 3;
        std::copy(rgb, rgb + rowBytes, m_image.pixels.data() + static_cast<size_t>(y) * rowBytes);
    }
    void Abandon() override { m_image = RgbImage{}; }

private:
    RgbImage& m_image;
};

class ColourSink final : public RowSink {
public:
    explicit ColourSink(DecodedImage& image) : m_image(image) {}
    bool Begin(int width, int height, std::string& error) override {
        try {
            m_image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        } catch (const std::bad_alloc&) {
            error = OutOfMemory(width, height);
            return false;
        }
        m_image.width = width;
        m_image.height = height;
        m_image.fileFormat = PixelFormat::R8G8B8;
        return true;
    }
    void Row(int y, const uint8_t* rgb) override {
        Argb* out = m_image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_image.width);
        for (int x = 0; x < m_image.width; ++x, rgb += 3)
            out[x] = 0xFF000000u | Argb(rgb[0]) << 16 | Argb(rgb[1]) << 8 | rgb[2];
    }
    void Abandon() override { m_image = DecodedImage{}; }

private:
    DecodedImage& m_image;
};

} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, RgbImage& image, std::string& error) {
    image = RgbImage{};
    RgbSink sink(image);
    return DecodeRows(data, size, sink, error);
}

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image, std::string& error) {
    image = DecodedImage{};
    ColourSink sink(image);
    return DecodeRows(data, size, sink, error);
}

} // namespace platform
