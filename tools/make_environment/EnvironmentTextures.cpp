// The environment's textures, painted from tileable value noise so that every texture wraps without a seam.
#include "tools/make_environment/EnvironmentTextures.h"
#include "tools/common/TgaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace environment {

namespace {

constexpr float kPi = 3.14159265f;

struct Colour {
    float r = 0, g = 0, b = 0, a = 1; // 0..1
};

Colour FromArgb(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour Scale(const Colour& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a};
}

float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Value noise on a lattice of period cells (u, v in [0, 1) wrap).
float LatticeNoise(float u, float v, int period, int seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
    auto at = [&](int i, int j) {
        return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

// Fractal noise in about [0, 1]: octaves of doubling period and halving weight.
float Fractal(float u, float v, int period, int octaves, int seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * LatticeNoise(u, v, period << o, seed + o * 101);
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

float SmoothStep(float edge0, float edge1, float x) {
    return Smooth(std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f));
}

using Painter = std::function<Colour(float u, float v)>;

// Paints a size x size texture (pixel centres at (i + 0.5) / size) and writes it with or without alpha.
bool Paint(const std::string& path, int size, bool alpha, const Painter& painter) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Colour c = painter((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                                     (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
            pixels[static_cast<size_t>(y) * size + x] =
                (alpha ? byte(c.a) : 0xFFu) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        }
    if (!(alpha ? tools::WriteTga(path, size, size, pixels) : tools::WriteTga24(path, size, size, pixels))) {
        std::fprintf(stderr, "make_environment: cannot write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

// The island textures carry detail only: the vertex colours give the zones (sand, grass, rock).
Colour IslandDetail(int island, float u, float v) {
    const float n = Fractal(u, v, 8, 4, 10 + island);
    const float grain = Hash(static_cast<int>(u * 64), static_cast<int>(v * 64), 20 + island);
    const float level = 0.78f + 0.3f * (n - 0.5f) + 0.08f * (grain - 0.5f);
    return {level, level, level * 0.96f};
}

Colour RockDetail(float u, float v) {
    const float n = Fractal(u, v, 4, 5, 31);
    const float cracks = std::fabs(LatticeNoise(u, v, 16, 32) - 0.5f) < 0.03f ? 0.7f : 1.0f;
    const float level = (0.55f + 0.35f * n) * cracks;
    return {level * 1.02f, level, level * 0.95f};
}

Colour FortWall(float u, float v) {
    // Concrete blocks: a darker joint every quarter, stains from the noise.
    const float ju = std::fmod(u * 4, 1.0f),
                jv = std::fmod(v * 4 + (static_cast<int>(u * 4) % 2) * 0.5f, 1.0f);
    const bool joint = ju < 0.04f || jv < 0.05f;
    const float n = Fractal(u, v, 8, 3, 41);
    const float level = (joint ? 0.45f : 0.72f) + 0.18f * (n - 0.5f);
    return {level, level * 0.98f, level * 0.92f};
}

// Four phases of one ripple pattern: the water cross-fades through them.
Colour Water(int phase, float u, float v) {
    const float shift = static_cast<float>(phase) * 0.25f;
    const float a = Fractal(u + shift, v, 4, 4, 51);
    const float b = Fractal(u, v + shift, 8, 3, 52 + phase);
    const float ripple = 0.5f + 0.5f * std::sin(2 * kPi * (4 * v + 2 * u + shift) + 6 * a);
    const Colour deep{0.08f, 0.27f, 0.38f}, light{0.24f, 0.50f, 0.58f};
    return Mix(deep, light, 0.55f * ripple * b + 0.35f * a);
}

// The crest band lies across v = 0 (and 1, where it wraps), so that a strip whose v runs from the shore
// (0) to the sea (1) shows it rolling in to the shore as its v shift grows.
Colour Wave(float u, float v) {
    const float d = std::min(v, 1.0f - v);
    const float streaks = Fractal(u, v * 0.25f, 8, 3, 61);
    const float alpha = std::exp(-(d * d) / (0.1f * 0.1f)) * (0.55f + 0.45f * streaks);
    return {0.92f, 0.96f, 1.0f, alpha};
}

Colour Foam(float u, float v) {
    const float n = Fractal(u, v, 8, 4, 71);
    return {0.95f, 0.97f, 1.0f, SmoothStep(0.52f, 0.75f, n) * 0.9f};
}

// The boats' wake: white foam across the strip (u), densest along its middle and fading to its edges;
// the strip scrolls it along v.
Colour WakeStrip(float u, float v) {
    const float n = Fractal(u, v, 8, 4, 83);
    const float middle = 1 - SmoothStep(0.25f, 0.5f, std::fabs(u - 0.5f));
    return {0.97f, 0.98f, 1.0f, std::clamp(middle * (0.45f + 0.8f * n), 0.0f, 1.0f)};
}

Colour Sun(float u, float v) {
    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2; // 0 centre, 1 edge
    const float core = 1 - SmoothStep(0.26f, 0.32f, d);
    const float glow = std::pow(std::max(0.0f, 1 - d), 3.0f) * 0.6f;
    const float i = std::clamp(core + glow, 0.0f, 1.0f);
    return {1.0f, 0.97f, 0.9f, i};
}

Colour Moon(float u, float v) {
    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
    const float disc = 1 - SmoothStep(0.5f, 0.56f, d);
    const float craters = 0.78f + 0.22f * Fractal(u, v, 4, 3, 81);
    const float glow = std::pow(std::max(0.0f, 1 - d), 4.0f) * 0.25f;
    return {craters, craters, craters * 1.03f, std::clamp(disc + glow, 0.0f, 1.0f)};
}

// Cloud choice 1 (a few scattered clouds) to 9 (a closed cover).
Colour Clouds(int choice, float u, float v) {
    const int period = choice <= 3 ? 4 : choice <= 6 ? 3 : 2;
    const float n = Fractal(u, v, period, 5, 90 + choice);
    const float threshold = 0.64f - 0.04f * static_cast<float>(choice - 1);
    const float alpha = SmoothStep(threshold - 0.12f, threshold + 0.12f, n);
    const float shade = 0.82f + 0.18f * SmoothStep(threshold, threshold + 0.3f, n);
    return {shade, shade, shade * 1.02f, alpha * 0.95f};
}

// A preset's tint: its fog colour mixed into white, scaled by its lightness.
Colour Tint(const SkyLook& look, float strength) {
    return Scale(Mix({1, 1, 1}, FromArgb(look.fogColor), strength), look.lightness);
}

Colour Multiply(const Colour& c, const Colour& tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a};
}

} // namespace

bool WriteEnvironmentTextures(const std::string& folder) {
    bool ok = true;
    auto root = [&](const std::string& name) { return folder + "/" + name; };
    for (int island = 1; island <= 4; ++island)
        ok = ok && Paint(root("Island " + std::to_string(island) + ".tga"), 64, false,
                         [island](float u, float v) { return IslandDetail(island, u, v); });
    ok = ok && Paint(root("Rock.tga"), 64, false, RockDetail);
    ok = ok && Paint(root("Fort.tga"), 64, false, FortWall);
    for (int phase = 0; phase < 4; ++phase)
        ok = ok && Paint(root("water" + std::to_string(phase + 1) + ".tga"), 64, false,
                         [phase](float u, float v) { return Water(phase, u, v); });
    ok = ok && Paint(root("Wave.tga"), 64, true, Wave);
    ok = ok && Paint(root("Foam.tga"), 64, true, Foam);
    ok = ok && Paint(root("WakeStrip.tga"), 64, true, WakeStrip);
    ok = ok && Paint(root("Sun.tga"), 64, true, Sun);
    ok = ok && Paint(root("Moon.tga"), 64, true, Moon);
    for (int choice = 1; choice <= 9; ++choice)
        ok = ok && Paint(root("Clouds" + std::to_string(choice) + ".tga"), 128, true,
                         [choice](float u, float v) { return Clouds(choice, u, v); });

    for (int preset = 0; preset < kSkyPresetCount && ok; ++preset) {
        char sky[16]; // room for any int
        std::snprintf(sky, sizeof sky, "Sky%02d", preset);
        std::error_code error;
        std::filesystem::create_directories(root(sky), error);
        const SkyLook& look = kSkyLooks[preset];
        const Colour landTint = Tint(look, 0.35f), seaTint = Tint(look, 0.5f);
        for (int i = 1; i <= 4 && ok; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/Island %d_%s.tga", sky, i, sky);
            ok = Paint(root(name), 32, false,
                       [i, landTint](float u, float v) { return Multiply(IslandDetail(i, u, v), landTint); });
            std::snprintf(name, sizeof name, "%s/Water%d_%s.tga", sky, i, sky);
            ok = ok && Paint(root(name), 32, false, [i, seaTint](float u, float v) {
                     return Multiply(Water(i - 1, u, v), seaTint);
                 });
        }
    }
    return ok;
}

} // namespace environment
