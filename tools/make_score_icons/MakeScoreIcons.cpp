// Paints the score screen's unit icons, one 32 x 32 silhouette per scoring group of Scoring.ini, into one
// 256 x 64 sheet (eight icons a row) and writes it as a 32-bit TGA file: <game folder>/UI/ScoreIcons.tga.
// UI.ini names each icon as an image of the sheet ("ScoreFighters" ... "ScoreTanks").
#include "tools/common/TgaWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kIcon = 32;
constexpr int kColumns = 8;
constexpr int kWidth = 256;
constexpr int kHeight = 64;

using Shape = std::function<bool(double x, double y)>; // x, y in [-1, 1], y up

bool Rect(double x, double y, double x0, double y0, double x1, double y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}
bool Disc(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Airplanes seen from above, nose up: fuselage, wings and tail plane of the given spans.
Shape Plane(double wingSpan, double wingDepth, double bodyWidth) {
    return [=](double x, double y) {
        return Rect(x, y, -bodyWidth, -0.85, bodyWidth, 0.85) ||
               Rect(x, y, -wingSpan, 0.05, wingSpan, 0.05 + wingDepth) ||
               Rect(x, y, -0.35, -0.85, 0.35, -0.65);
    };
}

// Ships seen from the side: a hull tapering to the bow, with a superstructure.
Shape Ship(double length, double hullTop, double towerWidth, double towerTop) {
    return [=](double x, double y) {
        bool hull = y >= -0.35 && y <= hullTop && std::fabs(x) <= length - (hullTop - y) * 0.6;
        bool tower = Rect(x, y, -towerWidth, hullTop, towerWidth, towerTop);
        return hull || tower;
    };
}

Shape Soldier(bool mortar) {
    return [=](double x, double y) {
        bool head = Disc(x, y, 0, 0.62, 0.18);
        bool body = Rect(x, y, -0.22, -0.2, 0.22, 0.42);
        bool legs = Rect(x, y, -0.22, -0.85, -0.06, -0.2) || Rect(x, y, 0.06, -0.85, 0.22, -0.2);
        bool weapon = mortar ? (std::fabs((x - 0.55) - (y + 0.4) * 0.45) < 0.09 && y > -0.85 && y < 0.2)
                             : (std::fabs(x - 0.32 - (y - 0.1) * 0.2) < 0.06 && y > -0.2 && y < 0.85);
        return head || body || legs || weapon;
    };
}

Shape Tank() {
    return [](double x, double y) {
        return Rect(x, y, -0.85, -0.5, 0.85, -0.05) || Rect(x, y, -0.4, -0.05, 0.3, 0.3) ||
               Rect(x, y, 0.3, 0.08, 0.95, 0.18) || (y < -0.5 && y > -0.7 && std::fabs(x) < 0.75);
    };
}

Shape FlyingBomb() {
    return [](double x, double y) {
        return Rect(x, y, -0.12, -0.8, 0.12, 0.8) || Rect(x, y, -0.55, 0.0, 0.55, 0.18) ||
               Rect(x, y, -0.3, -0.8, 0.3, -0.68) || Rect(x, y, -0.07, -0.95, 0.07, -0.55);
    };
}

struct Icon {
    const char* group; // the scoring group the icon stands for
    Shape shape;
    uint8_t r, g, b;
};

void Paint(std::vector<uint32_t>& pixels, int index, const Icon& icon) {
    int x0 = (index % kColumns) * kIcon, y0 = (index / kColumns) * kIcon;
    for (int py = 0; py < kIcon; ++py)
        for (int px = 0; px < kIcon; ++px) {
            // Four samples a pixel for soft edges; a dark rim one pixel out makes the icon readable on any
            // panel.
            int inside = 0, near = 0;
            for (int s = 0; s < 4; ++s) {
                double x = ((px + 0.25 + 0.5 * (s % 2)) / kIcon) * 2 - 1;
                double y = 1 - ((py + 0.25 + 0.5 * (s / 2)) / kIcon) * 2;
                inside += icon.shape(x, y);
                near += icon.shape(x + 0.07, y) || icon.shape(x - 0.07, y) || icon.shape(x, y + 0.07) ||
                        icon.shape(x, y - 0.07);
            }
            uint32_t pixel = 0;
            if (inside)
                pixel = uint32_t(255 * inside / 4) << 24 | uint32_t(icon.r) << 16 | uint32_t(icon.g) << 8 |
                        icon.b;
            else if (near)
                pixel = uint32_t(160 * near / 4) << 24;
            pixels[static_cast<size_t>(y0 + py) * kWidth + x0 + px] = pixel;
        }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_score_icons <game folder>\n");
        return 2;
    }
    const Icon icons[] = {
        {"Fighters", Plane(0.85, 0.3, 0.12), 230, 230, 210},
        {"Bombers", Plane(0.95, 0.38, 0.18), 200, 200, 180},
        {"Dive Bombers", Plane(0.75, 0.28, 0.14), 215, 205, 170},
        {"Kamikazes", Plane(0.8, 0.26, 0.12), 240, 120, 100},
        {"Flying Bombs", FlyingBomb(), 190, 190, 200},
        {"Patrol Boats", Ship(0.6, 0.0, 0.15, 0.3), 190, 200, 210},
        {"Landing Craft", Ship(0.55, -0.05, 0.12, 0.15), 170, 190, 150},
        {"U-Boats", Ship(0.95, -0.15, 0.12, 0.2), 150, 160, 170},
        {"Battleships", Ship(0.95, 0.05, 0.3, 0.45), 170, 175, 185},
        {"Carriers", Ship(0.95, 0.12, 0.1, 0.35), 160, 170, 180},
        {"Riflemen", Soldier(false), 180, 200, 140},
        {"Mortar Men", Soldier(true), 200, 190, 130},
        {"Tanks", Tank(), 170, 180, 120},
    };
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0);
    int index = 0;
    for (const Icon& icon : icons)
        Paint(pixels, index++, icon);
    std::string folder = std::string(argv[1]) + "/UI";
    std::filesystem::create_directories(folder);
    if (!tools::WriteTga(folder + "/ScoreIcons.tga", kWidth, kHeight, pixels)) {
        std::fprintf(stderr, "make_score_icons: cannot write %s/ScoreIcons.tga\n", folder.c_str());
        return 1;
    }
    return 0;
}
