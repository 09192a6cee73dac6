// make_bullets: writes the projectiles' 32-bit textures into the given folder: "BulletSprite.tga" (a round
// glowing dot for the camera-facing sprites of small rounds), "Tracer.tga" (a bright streak, fading along
// its length, for tracer sprites and ribbons) and "ShellStrip.tga" (an orange streak for the stretched
// strips of cannon shells). Alpha carries the shape; the engine draws them blended.
#include "tools/common/TgaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

uint32_t Argb(float alpha, int red, int green, int blue) {
    const int a = static_cast<int>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(red) << 16) |
           (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

// A dot: full in the middle, falling off to nothing at the edge.
std::vector<uint32_t> Dot(int size) {
    std::vector<uint32_t> pixels;
    const float centre = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x - centre, y - centre) / (size * 0.5f);
            const float alpha = 1.0f - d * d;
            pixels.push_back(Argb(alpha, 255, 240, 180 + static_cast<int>(60 * std::max(0.0f, alpha))));
        }
    return pixels;
}

// A streak across the width (u runs along it): bright at u = 0, fading towards u = 1; soft across.
std::vector<uint32_t> Streak(int width, int height, int red, int green, int blue) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        const float across = 1.0f - std::fabs((y + 0.5f) / height * 2.0f - 1.0f);
        for (int x = 0; x < width; ++x) {
            const float along = 1.0f - static_cast<float>(x) / (width - 1);
            pixels.push_back(Argb(across * (0.25f + 0.75f * along), red, green, blue));
        }
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_bullets FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = tools::WriteTga(folder + "/BulletSprite.tga", 16, 16, Dot(16));
    ok = tools::WriteTga(folder + "/Tracer.tga", 64, 8, Streak(64, 8, 255, 230, 120)) && ok;
    ok = tools::WriteTga(folder + "/ShellStrip.tga", 64, 8, Streak(64, 8, 255, 150, 40)) && ok;
    if (!ok) {
        std::fprintf(stderr, "make_bullets: cannot write into '%s'\n", folder.c_str());
        return 1;
    }
    return 0;
}
