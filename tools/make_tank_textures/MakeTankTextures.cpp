// make_tank_textures: paints the tanks' textures into the game folder's Models folder: each tank's body
// ("<name>_512.tga", a bright toy camouflage with panel seams and rivets), its charred twin
// ("<name>_Charred_512.tga", the same picture darkened and scorched, which a knocked-out tank wears) and the
// tracks ("Tracks.tga", tread links; it has no charred twin and stays on a wreck).
#include "tools/common/TgaWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;

struct Rgb {
    float r, g, b;
};

uint32_t Pack(Rgb c) {
    auto channel = [](float v) {
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        return static_cast<uint32_t>(std::lround(v * 255.0f));
    };
    return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

Rgb Unpack(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f};
}

// A repeatable value in [0, 1) for a cell.
float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

// Smooth value noise over cells of the given size.
float Noise(float x, float y, float cell, int seed) {
    float fx = x / cell, fy = y / cell;
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Three-tone camouflage in the tank's colours, panel seams every quarter and rivets along them.
std::vector<uint32_t> Body(Rgb base, Rgb blotch, Rgb dark, int seed) {
    std::vector<uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float n = Noise(fx, fy, 22.0f, seed) * 0.7f + Noise(fx, fy, 9.0f, seed + 1) * 0.3f;
            Rgb c = n > 0.62f ? dark : n > 0.42f ? blotch : base;
            // A gentle light from the top of each face.
            float shade = 1.05f - 0.15f * fy / kSize;
            c = {c.r * shade, c.g * shade, c.b * shade};
            bool seam = x % 32 == 0 || y % 32 == 0 || x == kSize - 1 || y == kSize - 1;
            bool rivet = (x % 32 == 4 || x % 32 == 28) && y % 8 == 4;
            if (seam)
                c = {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f};
            else if (rivet)
                c = {c.r * 1.3f, c.g * 1.3f, c.b * 1.3f};
            pixels[static_cast<size_t>(y * kSize + x)] = Pack(c);
        }
    return pixels;
}

// The body burnt out: a fifth of its brightness, towards soot black, with brown scorch patches and a few
// glowing embers.
std::vector<uint32_t> Charred(const std::vector<uint32_t>& body, int seed) {
    std::vector<uint32_t> pixels(body.size());
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Rgb c = Unpack(body[static_cast<size_t>(y * kSize + x)]);
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float soot = Noise(fx, fy, 14.0f, seed + 7);
            float k = 0.12f + 0.16f * soot;
            Rgb out{c.r * k + 0.02f, c.g * k + 0.02f, c.b * k + 0.02f};
            if (soot > 0.7f)
                out = {out.r + 0.12f, out.g + 0.06f, out.b};
            if (Hash(x, y, seed + 9) > 0.995f)
                out = {0.9f, 0.35f, 0.05f};
            pixels[static_cast<size_t>(y * kSize + x)] = Pack(out);
        }
    return pixels;
}

std::vector<uint32_t> Tracks() {
    std::vector<uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            bool gap = y % 16 < 3;
            bool guide = x > 56 && x < 72 && y % 16 > 5 && y % 16 < 11;
            float v = gap ? 0.08f : guide ? 0.42f : 0.25f + 0.05f * Hash(x, y, 3);
            pixels[static_cast<size_t>(y * kSize + x)] = Pack({v, v, v * 0.95f});
        }
    return pixels;
}

bool Write(const std::string& folder, const std::string& file, const std::vector<uint32_t>& pixels) {
    std::string path = folder + "/" + file;
    if (tools::WriteTga(path, kSize, kSize, pixels))
        return true;
    std::fprintf(stderr, "make_tank_textures: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tank_textures <game folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/Models";
    std::filesystem::create_directories(folder);
    struct Tank {
        const char* name;
        Rgb base, blotch, dark;
        int seed;
    } tanks[] = {
        {"MediumTank", {0.55f, 0.62f, 0.30f}, {0.40f, 0.47f, 0.22f}, {0.50f, 0.38f, 0.22f}, 11},
        {"LightTank", {0.80f, 0.70f, 0.42f}, {0.62f, 0.55f, 0.30f}, {0.45f, 0.50f, 0.28f}, 23},
    };
    bool ok = true;
    for (const Tank& t : tanks) {
        std::vector<uint32_t> body = Body(t.base, t.blotch, t.dark, t.seed);
        ok = Write(folder, std::string(t.name) + "_512.tga", body) && ok;
        ok = Write(folder, std::string(t.name) + "_Charred_512.tga", Charred(body, t.seed)) && ok;
    }
    ok = Write(folder, "Tracks.tga", Tracks()) && ok;
    return ok ? 0 : 1;
}
