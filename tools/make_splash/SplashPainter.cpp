// Paints the launcher's splash picture: a coast at dusk with a gun emplacement, ships on the horizon,
// airplanes overhead and the title, then writes it as a baseline JPEG and as an embeddable C++ array.
#include "tools/common/TitleLetters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kHorizon = 380;

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Canvas {
public:
    Canvas() : m_pixels(kWidth * kHeight) {}
    void Set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            m_pixels[y * kWidth + x] = c;
    }
    Rgb Get(int x, int y) const { return m_pixels[y * kWidth + x]; }
    void FillRect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, c);
    }
    // A filled polygon by even-odd scanlines.
    void FillPolygon(const std::vector<std::pair<float, float>>& points, Rgb c) {
        for (int y = 0; y < kHeight; ++y) {
            std::vector<float> crossings;
            float sy = y + 0.5f;
            for (size_t i = 0; i < points.size(); ++i) {
                auto [x0, y0] = points[i];
                auto [x1, y1] = points[(i + 1) % points.size()];
                if ((y0 <= sy) != (y1 <= sy))
                    crossings.push_back(x0 + (sy - y0) / (y1 - y0) * (x1 - x0));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                for (int x = static_cast<int>(std::ceil(crossings[i] - 0.5f));
                     x < static_cast<int>(std::ceil(crossings[i + 1] - 0.5f)); ++x)
                    Set(x, y, c);
        }
    }
    void FillCircle(float cx, float cy, float radius, Rgb c) {
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    Set(x, y, c);
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes;
        bytes.reserve(m_pixels.size() * 3);
        for (const Rgb& p : m_pixels) {
            bytes.push_back(static_cast<uint8_t>(std::clamp(p.r, 0.0f, 1.0f) * 255.0f + 0.5f));
            bytes.push_back(static_cast<uint8_t>(std::clamp(p.g, 0.0f, 1.0f) * 255.0f + 0.5f));
            bytes.push_back(static_cast<uint8_t>(std::clamp(p.b, 0.0f, 1.0f) * 255.0f + 0.5f));
        }
        return bytes;
    }

private:
    std::vector<Rgb> m_pixels;
};

void DrawTitle(Canvas& canvas, const std::string& text, int top, int cell) {
    int width = static_cast<int>(text.size()) * 6 * cell - cell;
    int left = (kWidth - width) / 2;
    for (int pass = 0; pass < 2; ++pass) {
        int offset = pass == 0 ? cell / 3 : 0;
        Rgb colour = pass == 0 ? Rgb{0.08f, 0.05f, 0.1f} : Rgb{1.0f, 0.85f, 0.3f};
        for (size_t i = 0; i < text.size(); ++i)
            for (int row = 0; row < tools::kTitleLetterRows; ++row)
                for (int col = 0; col < tools::kTitleLetterColumns; ++col)
                    if (tools::TitleLetterPixel(text[i], col, row)) {
                        int x = left + static_cast<int>(i) * 6 * cell + col * cell + offset;
                        int y = top + row * cell + offset;
                        canvas.FillRect(x, y, x + cell, y + cell, colour);
                    }
    }
}

void DrawAirplane(Canvas& canvas, float x, float y, float size) {
    Rgb dark{0.12f, 0.1f, 0.16f};
    canvas.FillPolygon({{x - size, y}, {x + size, y - size * 0.08f}, {x + size, y + size * 0.08f}}, dark);
    canvas.FillPolygon({{x - size * 0.2f, y - size * 0.9f},
                        {x + size * 0.15f, y - size * 0.9f},
                        {x + size * 0.1f, y + size * 0.9f},
                        {x - size * 0.25f, y + size * 0.9f}},
                       dark);
    canvas.FillPolygon({{x + size * 0.75f, y - size * 0.35f},
                        {x + size * 0.9f, y - size * 0.35f},
                        {x + size * 0.9f, y + size * 0.35f},
                        {x + size * 0.75f, y + size * 0.35f}},
                       dark);
}

void DrawShip(Canvas& canvas, float x, float length) {
    Rgb hull{0.15f, 0.13f, 0.2f};
    float y = kHorizon;
    canvas.FillPolygon({{x, y - length * 0.06f},
                        {x + length, y - length * 0.06f},
                        {x + length * 0.9f, y + 1},
                        {x + length * 0.08f, y + 1}},
                       hull);
    canvas.FillRect(static_cast<int>(x + length * 0.35f), static_cast<int>(y - length * 0.16f),
                    static_cast<int>(x + length * 0.6f), static_cast<int>(y - length * 0.05f), hull);
    canvas.FillRect(static_cast<int>(x + length * 0.45f), static_cast<int>(y - length * 0.26f),
                    static_cast<int>(x + length * 0.5f), static_cast<int>(y - length * 0.15f), hull);
}

Canvas Paint() {
    Canvas canvas;
    Rgb skyTop{0.10f, 0.16f, 0.42f}, skyMid{0.55f, 0.35f, 0.55f}, skyLow{1.0f, 0.62f, 0.3f};
    Rgb seaNear{0.03f, 0.12f, 0.25f}, seaFar{0.25f, 0.3f, 0.45f};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (y < kHorizon) {
                float t = static_cast<float>(y) / kHorizon;
                Rgb c = t < 0.6f ? Mix(skyTop, skyMid, t / 0.6f) : Mix(skyMid, skyLow, (t - 0.6f) / 0.4f);
                canvas.Set(x, y, c);
            } else {
                float t = static_cast<float>(y - kHorizon) / (kHeight - kHorizon);
                Rgb c = Mix(seaFar, seaNear, std::sqrt(t));
                float wave = std::sin(x * 0.05f + y * y * 0.02f) * std::sin(y * 0.9f);
                if (wave > 0.85f)
                    c = Mix(c, skyLow, 0.35f * (1.0f - t));
                canvas.Set(x, y, c);
            }
        }
    canvas.FillCircle(560, kHorizon - 20, 46, {1.0f, 0.82f, 0.45f});
    for (int y = kHorizon; y < kHeight; y += 3)
        for (int x = 530; x < 590; ++x)
            if (std::sin(x * 0.3f + y) > 0.3f)
                canvas.Set(x + static_cast<int>(std::sin(y * 0.2f) * 8), y,
                           Mix(canvas.Get(x, y), {1.0f, 0.75f, 0.4f}, 0.5f));
    DrawShip(canvas, 380, 120);
    DrawShip(canvas, 640, 70);
    DrawShip(canvas, 720, 50);
    // The cliff with its gun emplacement.
    Rgb rock{0.12f, 0.1f, 0.09f}, rockLit{0.3f, 0.2f, 0.15f};
    canvas.FillPolygon({{0, 300}, {120, 310}, {210, 350}, {260, 420}, {330, 600}, {0, 600}}, rock);
    canvas.FillPolygon({{120, 310}, {210, 350}, {230, 380}, {150, 340}}, rockLit);
    canvas.FillRect(40, 270, 140, 305, {0.2f, 0.2f, 0.18f});
    canvas.FillPolygon({{110, 278}, {250, 240}, {253, 248}, {112, 290}}, {0.1f, 0.1f, 0.1f});
    DrawAirplane(canvas, 300, 200, 34);
    DrawAirplane(canvas, 390, 160, 24);
    DrawAirplane(canvas, 460, 225, 18);
    DrawTitle(canvas, "KORVANE", 40, 14);
    return canvas;
}

bool WriteJpeg(const char* path, const std::vector<uint8_t>& rgb) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + info.next_scanline * kWidth * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

bool WriteEmbedding(const char* jpegPath, const char* sourcePath) {
    FILE* in = std::fopen(jpegPath, "rb");
    if (!in)
        return false;
    std::vector<uint8_t> bytes;
    int c;
    while ((c = std::fgetc(in)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(in);
    FILE* out = std::fopen(sourcePath, "w");
    if (!out)
        return false;
    std::fprintf(out, "// Generated by make_splash: the launcher's splash picture as JPEG bytes.\n");
    std::fprintf(out, "#include <cstddef>\nextern const unsigned char kSplashPictureJpeg[];\n");
    std::fprintf(out, "extern const size_t kSplashPictureJpegSize;\n");
    std::fprintf(out, "const unsigned char kSplashPictureJpeg[] = {\n");
    for (size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(out, "%u,%s", bytes[i], i % 24 == 23 ? "\n" : "");
    std::fprintf(out, "};\nconst size_t kSplashPictureJpegSize = %zu;\n", bytes.size());
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_splash <picture.jpg> <embedding.cpp>\n");
        return 2;
    }
    Canvas canvas = Paint();
    if (!WriteJpeg(argv[1], canvas.Bytes())) {
        std::fprintf(stderr, "make_splash: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!WriteEmbedding(argv[1], argv[2])) {
        std::fprintf(stderr, "make_splash: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
