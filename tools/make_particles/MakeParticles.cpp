// Writes the sample data set's particle.dat and the particle textures it names into the game folder.
// Usage: make_particles <game folder>
#include "tools/common/TgaWriter.h"
#include "tools/make_particles/ParticleFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace particles;

namespace {

constexpr int kTextureSize = 256;

uint32_t Pixel(float grey, float alpha) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint32_t g = byte(grey);
    return byte(alpha) << 24 | g << 16 | g << 8 | g;
}

// A cheap repeatable noise in [0, 1].
float Noise(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float SmoothNoise(float x, float y, int seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Noise(ix, iy, seed), b = Noise(ix + 1, iy, seed);
    float c = Noise(ix, iy + 1, seed), d = Noise(ix + 1, iy + 1, seed);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// A soft white glow: alpha falls off from the centre to the rim.
std::vector<uint32_t> GlowPixels() {
    std::vector<uint32_t> pixels(kTextureSize * kTextureSize);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            float dx = (x + 0.5f) / kTextureSize * 2 - 1, dy = (y + 0.5f) / kTextureSize * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::pow(std::max(0.0f, 1 - r), 1.6f);
            pixels[y * kTextureSize + x] = Pixel(1.0f, a);
        }
    }
    return pixels;
}

// Four puffs of smoke in a 2 x 2 grid, each a lumpy disc of its own.
std::vector<uint32_t> PuffPixels() {
    std::vector<uint32_t> pixels(kTextureSize * kTextureSize);
    const int cell = kTextureSize / 2;
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            int frame = (y / cell) * 2 + x / cell;
            float dx = ((x % cell) + 0.5f) / cell * 2 - 1, dy = ((y % cell) + 0.5f) / cell * 2 - 1;
            float n = 0.6f * SmoothNoise(x / 12.0f, y / 12.0f, frame) +
                      0.4f * SmoothNoise(x / 5.0f, y / 5.0f, frame);
            float r = std::sqrt(dx * dx + dy * dy) + (n - 0.5f) * 0.5f;
            float a = std::clamp((0.9f - r) * 2.0f, 0.0f, 1.0f);
            pixels[y * kTextureSize + x] = Pixel(0.75f + 0.25f * n, a * 0.9f);
        }
    }
    return pixels;
}

// A bright streak along the texture's vertical axis with a small halo.
std::vector<uint32_t> SparkPixels() {
    std::vector<uint32_t> pixels(kTextureSize * kTextureSize);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            float dx = (x + 0.5f) / kTextureSize * 2 - 1, dy = (y + 0.5f) / kTextureSize * 2 - 1;
            float streak = std::max(0.0f, 1 - std::fabs(dx) * 8) * std::max(0.0f, 1 - std::fabs(dy));
            float halo = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy)) * 0.3f;
            pixels[y * kTextureSize + x] = Pixel(1.0f, std::min(1.0f, streak + halo));
        }
    }
    return pixels;
}

// A ring for the ripples on the water: a soft white band at three quarters of the radius.
std::vector<uint32_t> RipplePixels() {
    std::vector<uint32_t> pixels(kTextureSize * kTextureSize);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            float dx = (x + 0.5f) / kTextureSize * 2 - 1, dy = (y + 0.5f) / kTextureSize * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float band = std::max(0.0f, 1 - std::fabs(r - 0.75f) * 8);
            float inner = r < 0.75f ? 0.15f * r / 0.75f : 0.0f;
            pixels[y * kTextureSize + x] = Pixel(1.0f, std::min(1.0f, band * band + inner));
        }
    }
    return pixels;
}

DefinitionSpec Smoke() {
    DefinitionSpec d{"Smoke", "Particles\\Puff.tga", "", 0, 0, false, 4, {}};
    d.Set(kDiscRadius, Constant(8)).Set(kTiltX, Constant(15)).Set(kTiltY, Constant(15));
    d.Set(kSpeed, Constant(40)).Set(kSpeedSpread, Constant(10));
    d.Set(kLife, Constant(3)).Set(kLifeSpread, Constant(0.5f));
    d.Set(kRate, Constant(16)).Set(kRateSpread, Constant(4));
    d.Set(kDragX, Constant(5)).Set(kDragY, Constant(5)).Set(kDragZ, Constant(8));
    d.Set(kGravity, Constant(-6));
    d.Set(kSize, Ramp(24, 140, false)).Set(kSizeSpread, Constant(10));
    d.Set(kAlpha, CurveSpec{true, {{0, 0}, {0.1f, 0.7f}, {1, 0}}});
    d.Set(kRed, Constant(110)).Set(kGreen, Constant(110)).Set(kBlue, Constant(115));
    d.Set(kSpin, Constant(0)).Set(kSpinSpread, Constant(30));
    d.Set(kFrame, Constant(0)).Set(kInherit, Constant(0.3f)).Set(kRotationSpread, Constant(180));
    return d;
}

DefinitionSpec Fire() {
    DefinitionSpec d{"Fire", "Particles\\Glow.tga", "", 0, 0, true, 1, {}};
    d.Set(kDiscRadius, Constant(10)).Set(kTiltX, Constant(8)).Set(kTiltY, Constant(8));
    d.Set(kSpeed, Constant(60)).Set(kSpeedSpread, Constant(15));
    d.Set(kLife, Constant(0.8f)).Set(kLifeSpread, Constant(0.2f));
    d.Set(kRate, Constant(40)).Set(kRateSpread, Constant(8));
    d.Set(kGravity, Constant(-20));
    d.Set(kSize, Ramp(40, 12)).Set(kSizeSpread, Constant(6));
    d.Set(kAlpha, Ramp(1, 0));
    d.Set(kRed, Constant(255)).Set(kGreen, Ramp(210, 60)).Set(kBlue, Ramp(90, 0));
    d.Set(kSpinSpread, Constant(60)).Set(kInherit, Constant(0.5f)).Set(kRotationSpread, Constant(180));
    return d;
}

DefinitionSpec Explosion() {
    DefinitionSpec d{"Explosion", "Particles\\Glow.tga", "", 0, 0.25f, true, 1, {}};
    d.Set(kDiscRadius, Constant(15)).Set(kTiltX, Constant(80)).Set(kTiltY, Constant(80));
    d.Set(kSpeed, Constant(180)).Set(kSpeedSpread, Constant(90));
    d.Set(kLife, Constant(0.9f)).Set(kLifeSpread, Constant(0.3f));
    d.Set(kRate, Constant(240)).Set(kRateSpread, Constant(40));
    d.Set(kDragX, Constant(150)).Set(kDragY, Constant(150)).Set(kDragZ, Constant(150));
    d.Set(kSize, Ramp(60, 180, false)).Set(kSizeSpread, Constant(20));
    d.Set(kAlpha, Ramp(1, 0));
    d.Set(kRed, Constant(255)).Set(kGreen, Ramp(220, 70)).Set(kBlue, Ramp(120, 20));
    d.Set(kSpinSpread, Constant(90)).Set(kRotationSpread, Constant(180));
    return d;
}

DefinitionSpec Splash() {
    DefinitionSpec d{"Splash", "Particles\\Puff.tga", "", 0, 0.2f, false, 4, {}};
    d.Set(kDiscRadius, Constant(6)).Set(kTiltX, Constant(20)).Set(kTiltY, Constant(20));
    d.Set(kSpeed, Constant(260)).Set(kSpeedSpread, Constant(80));
    d.Set(kLife, Constant(1.1f)).Set(kLifeSpread, Constant(0.2f));
    d.Set(kRate, Constant(160)).Set(kRateSpread, Constant(30));
    d.Set(kGravity, Constant(500));
    d.Set(kSize, Ramp(12, 40)).Set(kSizeSpread, Constant(4));
    d.Set(kAlpha, Ramp(0.9f, 0));
    d.Set(kRed, Constant(225)).Set(kGreen, Constant(240)).Set(kBlue, Constant(255));
    d.Set(kFrame, Ramp(0, 3.99f)).Set(kRotationSpread, Constant(180));
    return d;
}

// A tall column of spray for heavy shells and explosions in the water.
DefinitionSpec SplashBig() {
    DefinitionSpec d{"SplashBig", "Particles\\Puff.tga", "", 0, 0.35f, false, 4, {}};
    d.Set(kDiscRadius, Constant(14)).Set(kTiltX, Constant(6)).Set(kTiltY, Constant(6));
    d.Set(kSpeed, Constant(620)).Set(kSpeedSpread, Constant(160));
    d.Set(kLife, Constant(2.2f)).Set(kLifeSpread, Constant(0.4f));
    d.Set(kRate, Constant(140)).Set(kRateSpread, Constant(20));
    d.Set(kDragZ, Constant(0.4f));
    d.Set(kGravity, Constant(520));
    d.Set(kSize, Ramp(30, 110)).Set(kSizeSpread, Constant(10));
    d.Set(kAlpha, CurveSpec{true, {{0, 0.95f}, {0.7f, 0.6f}, {1, 0}}});
    d.Set(kRed, Constant(230)).Set(kGreen, Constant(242)).Set(kBlue, Constant(255));
    d.Set(kFrame, Ramp(0, 3.99f)).Set(kRotationSpread, Constant(180)).Set(kSpinSpread, Constant(20));
    return d;
}

// Smoke that rises from an explosion for a second and a half, then stops: a one-shot effect must not hold
// an endless system.
DefinitionSpec SmokeBurst() {
    DefinitionSpec d{"SmokeBurst", "Particles\\Puff.tga", "", 0, 1.5f, false, 4, {}};
    d.Set(kDiscRadius, Constant(20)).Set(kTiltX, Constant(50)).Set(kTiltY, Constant(50));
    d.Set(kSpeed, Constant(70)).Set(kSpeedSpread, Constant(30));
    d.Set(kLife, Constant(3.5f)).Set(kLifeSpread, Constant(0.8f));
    d.Set(kRate, CurveSpec{true, {{0, 40}, {1, 5}}}).Set(kRateSpread, Constant(5));
    d.Set(kDragX, Constant(8)).Set(kDragY, Constant(8)).Set(kDragZ, Constant(10));
    d.Set(kGravity, Constant(-10));
    d.Set(kSize, Ramp(50, 200, false)).Set(kSizeSpread, Constant(15));
    d.Set(kAlpha, CurveSpec{true, {{0, 0}, {0.1f, 0.8f}, {1, 0}}});
    d.Set(kRed, Constant(80)).Set(kGreen, Constant(78)).Set(kBlue, Constant(75));
    d.Set(kSpinSpread, Constant(25)).Set(kRotationSpread, Constant(180));
    return d;
}

DefinitionSpec Spark() {
    DefinitionSpec d{"Spark", "Particles\\Spark.tga", "", 0, 0.1f, true, 1, {}};
    d.Set(kTiltX, Constant(75)).Set(kTiltY, Constant(75));
    d.Set(kSpeed, Constant(320)).Set(kSpeedSpread, Constant(120));
    d.Set(kLife, Constant(0.5f)).Set(kLifeSpread, Constant(0.15f));
    d.Set(kRate, Constant(250));
    d.Set(kGravity, Constant(400));
    d.Set(kSize, Constant(8)).Set(kSizeSpread, Constant(2));
    d.Set(kAlpha, Ramp(1, 0));
    d.Set(kRed, Constant(255)).Set(kGreen, Ramp(240, 150)).Set(kBlue, Ramp(160, 40));
    d.Set(kAlign, Constant(1));
    return d;
}

DefinitionSpec Wake() {
    DefinitionSpec d{"Wake", "Particles\\Puff.tga", "", 0, 0, false, 4, {}};
    d.Set(kDiscRadius, Constant(12)).Set(kTiltX, Constant(30)).Set(kTiltY, Constant(30));
    d.Set(kSpeed, Constant(12)).Set(kSpeedSpread, Constant(6));
    d.Set(kLife, Constant(4)).Set(kLifeSpread, Constant(1));
    d.Set(kRate, Constant(24)).Set(kRateSpread, Constant(6));
    d.Set(kDragZ, Constant(10));
    d.Set(kSize, Ramp(30, 110)).Set(kSizeSpread, Constant(8));
    d.Set(kAlpha, Ramp(0.6f, 0));
    d.Set(kRed, Constant(245)).Set(kGreen, Constant(250)).Set(kBlue, Constant(255));
    d.Set(kRotationSpread, Constant(180)).Set(kSpinSpread, Constant(10));
    return d;
}

DefinitionSpec Dust() {
    DefinitionSpec d{"Dust", "Particles\\Puff.tga", "", 0, 0.2f, false, 4, {}};
    d.Set(kDiscRadius, Constant(10)).Set(kTiltX, Constant(60)).Set(kTiltY, Constant(60));
    d.Set(kSpeed, Constant(90)).Set(kSpeedSpread, Constant(30));
    d.Set(kLife, Constant(1.6f)).Set(kLifeSpread, Constant(0.4f));
    d.Set(kRate, Constant(120));
    d.Set(kDragX, Constant(60)).Set(kDragY, Constant(60)).Set(kDragZ, Constant(60));
    d.Set(kGravity, Constant(30));
    d.Set(kSize, Ramp(20, 80, false));
    d.Set(kAlpha, Ramp(0.7f, 0));
    d.Set(kRed, Constant(170)).Set(kGreen, Constant(150)).Set(kBlue, Constant(110));
    d.Set(kRotationSpread, Constant(180));
    return d;
}

// A shell bursting at the gunner's seat: a brief, faint glow a little way off the eye on every side, so
// that some of it is always in view without hiding the battlefield.
DefinitionSpec SeatFlash() {
    DefinitionSpec d{"SeatFlash", "Particles\\Glow.tga", "", 0, 0.1f, true, 1, {}};
    d.Set(kDiscRadius, Constant(70)).Set(kTiltX, Constant(60)).Set(kTiltY, Constant(60));
    d.Set(kSpeed, Constant(60)).Set(kSpeedSpread, Constant(30));
    d.Set(kLife, Constant(0.5f)).Set(kLifeSpread, Constant(0.1f));
    d.Set(kRate, Constant(40));
    d.Set(kDragX, Constant(60)).Set(kDragY, Constant(60)).Set(kDragZ, Constant(60));
    d.Set(kSize, Ramp(40, 80, false)).Set(kSizeSpread, Constant(10));
    d.Set(kAlpha, Ramp(0.45f, 0));
    d.Set(kRed, Constant(255)).Set(kGreen, Ramp(220, 90)).Set(kBlue, Ramp(120, 30));
    d.Set(kSpinSpread, Constant(90)).Set(kRotationSpread, Constant(180));
    return d;
}

DefinitionSpec MuzzleFlash() {
    DefinitionSpec d{"MuzzleFlash", "Particles\\Glow.tga", "", 0, 0.05f, true, 1, {}};
    d.Set(kSpeed, Constant(40));
    d.Set(kLife, Constant(0.12f));
    d.Set(kRate, Constant(200));
    d.Set(kSize, Ramp(18, 6));
    d.Set(kAlpha, Ramp(1, 0));
    d.Set(kRed, Constant(255)).Set(kGreen, Constant(230)).Set(kBlue, Constant(150));
    d.Set(kRotationSpread, Constant(180));
    return d;
}

DefinitionSpec Blood() {
    DefinitionSpec d{"Blood", "Particles\\Puff.tga", "", 0, 0.1f, false, 4, {}};
    d.Set(kTiltX, Constant(40)).Set(kTiltY, Constant(40));
    d.Set(kSpeed, Constant(60)).Set(kSpeedSpread, Constant(20));
    d.Set(kLife, Constant(0.6f));
    d.Set(kRate, Constant(120));
    d.Set(kGravity, Constant(200));
    d.Set(kSize, Ramp(4, 10));
    d.Set(kAlpha, Ramp(0.9f, 0));
    d.Set(kRed, Constant(150)).Set(kGreen, Constant(10)).Set(kBlue, Constant(10));
    d.Set(kRotationSpread, Constant(180));
    return d;
}

// The war map's burst as a province changes hands, on the map's small scale (a province is about 110
// units across): a flash, a fireball, sparks, a puff of smoke and coloured stars.
DefinitionSpec MapBlastHalo() {
    DefinitionSpec d{"MapBlastHalo", "Particles\\Glow.tga", "", 0, 0.05f, true, 1, {}};
    d.Set(kLife, Constant(0.5f));
    d.Set(kRate, Constant(60));
    d.Set(kSize, Ramp(40, 160, false));
    d.Set(kAlpha, Ramp(0.9f, 0));
    d.Set(kRed, Constant(255)).Set(kGreen, Constant(235)).Set(kBlue, Constant(180));
    return d;
}

DefinitionSpec MapExplode() {
    DefinitionSpec d{"MapExplode", "Particles\\Glow.tga", "", 0, 0.2f, true, 1, {}};
    d.Set(kDiscRadius, Constant(4)).Set(kTiltX, Constant(80)).Set(kTiltY, Constant(80));
    d.Set(kSpeed, Constant(60)).Set(kSpeedSpread, Constant(30));
    d.Set(kLife, Constant(0.8f)).Set(kLifeSpread, Constant(0.2f));
    d.Set(kRate, Constant(200)).Set(kRateSpread, Constant(30));
    d.Set(kDragX, Constant(60)).Set(kDragY, Constant(60)).Set(kDragZ, Constant(60));
    d.Set(kSize, Ramp(16, 50, false)).Set(kSizeSpread, Constant(6));
    d.Set(kAlpha, Ramp(1, 0));
    d.Set(kRed, Constant(255)).Set(kGreen, Ramp(210, 60)).Set(kBlue, Ramp(110, 20));
    d.Set(kSpinSpread, Constant(90)).Set(kRotationSpread, Constant(180));
    return d;
}

DefinitionSpec MapExplodeSparks() {
    DefinitionSpec d{"MapExplodeSparks", "Particles\\Spark.tga", "", 0, 0.1f, true, 1, {}};
    d.Set(kTiltX, Constant(70)).Set(kTiltY, Constant(70));
    d.Set(kSpeed, Constant(140)).Set(kSpeedSpread, Constant(50));
    d.Set(kLife, Constant(0.7f)).Set(kLifeSpread, Constant(0.2f));
    d.Set(kRate, Constant(260));
    d.Set(kGravity, Constant(160));
    d.Set(kSize, Constant(4)).Set(kSizeSpread, Constant(1));
    d.Set(kAlpha, Ramp(1, 0));
    d.Set(kRed, Constant(255)).Set(kGreen, Ramp(240, 160)).Set(kBlue, Ramp(170, 50));
    d.Set(kAlign, Constant(1));
    return d;
}

DefinitionSpec MapShellExplode() {
    DefinitionSpec d{"MapShellExplode", "Particles\\Puff.tga", "", 0, 0.4f, false, 4, {}};
    d.Set(kDiscRadius, Constant(6)).Set(kTiltX, Constant(50)).Set(kTiltY, Constant(50));
    d.Set(kSpeed, Constant(25)).Set(kSpeedSpread, Constant(10));
    d.Set(kLife, Constant(2.0f)).Set(kLifeSpread, Constant(0.5f));
    d.Set(kRate, Constant(40)).Set(kRateSpread, Constant(5));
    d.Set(kGravity, Constant(-8));
    d.Set(kSize, Ramp(14, 60, false)).Set(kSizeSpread, Constant(4));
    d.Set(kAlpha, CurveSpec{true, {{0, 0}, {0.1f, 0.7f}, {1, 0}}});
    d.Set(kRed, Constant(90)).Set(kGreen, Constant(86)).Set(kBlue, Constant(80));
    d.Set(kFrame, Ramp(0, 3.99f)).Set(kRotationSpread, Constant(180)).Set(kSpinSpread, Constant(20));
    return d;
}

DefinitionSpec MapShellExplodeColor() {
    DefinitionSpec d{"MapShellExplodeColor", "Particles\\Glow.tga", "", 0, 0.15f, true, 1, {}};
    d.Set(kTiltX, Constant(60)).Set(kTiltY, Constant(60));
    d.Set(kSpeed, Constant(110)).Set(kSpeedSpread, Constant(40));
    d.Set(kLife, Constant(1.2f)).Set(kLifeSpread, Constant(0.3f));
    d.Set(kRate, Constant(120));
    d.Set(kGravity, Constant(60));
    d.Set(kDragX, Constant(20)).Set(kDragY, Constant(20)).Set(kDragZ, Constant(20));
    d.Set(kSize, Ramp(10, 4)).Set(kSizeSpread, Constant(2));
    d.Set(kAlpha, Ramp(1, 0));
    d.Set(kRed, Ramp(120, 255)).Set(kGreen, Ramp(170, 255)).Set(kBlue, Constant(255));
    return d;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_particles <game folder>\n");
        return 2;
    }
    std::string root = argv[1];
    std::string folder = root + "/Particles";
    mkdir(folder.c_str(), 0755);
    struct Texture {
        const char* file;
        std::vector<uint32_t> pixels;
    } textures[] = {{"Puff.tga", PuffPixels()},
                    {"Glow.tga", GlowPixels()},
                    {"Spark.tga", SparkPixels()},
                    {"Ripple.tga", RipplePixels()}};
    for (const Texture& t : textures) {
        if (!tools::WriteTga(folder + "/" + t.file, kTextureSize, kTextureSize, t.pixels)) {
            std::fprintf(stderr, "make_particles: cannot write %s/%s\n", folder.c_str(), t.file);
            return 1;
        }
    }
    std::vector<DefinitionSpec> definitions = {Smoke(),
                                               Fire(),
                                               Explosion(),
                                               Splash(),
                                               Spark(),
                                               Wake(),
                                               Dust(),
                                               MuzzleFlash(),
                                               Blood(),
                                               SplashBig(),
                                               SmokeBurst(),
                                               MapBlastHalo(),
                                               MapExplode(),
                                               MapExplodeSparks(),
                                               MapShellExplode(),
                                               MapShellExplodeColor(),
                                               SeatFlash()};
    ParticleFileWriter writer;
    writer.PutHeader(ParticleFileWriter::kMagicFrames, static_cast<uint32_t>(definitions.size()));
    for (const DefinitionSpec& d : definitions) {
        writer.PutDefinition(d, true);
    }
    if (!writer.Save(root + "/particle.dat")) {
        std::fprintf(stderr, "make_particles: cannot write %s/particle.dat\n", root.c_str());
        return 1;
    }
    return 0;
}
