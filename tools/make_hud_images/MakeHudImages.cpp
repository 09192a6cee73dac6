// Paints the HUD's pictures and writes them as 32-bit TGA files: into <game folder>/icons/ the health
// figures, the ammunition and special-attack icons, the ring, radar sweep, lights and bullets; at the game
// folder's root the twelve crosshairs, the binocular mask's top-left quarter and the hit arrow.
#include "tools/common/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

using tools::Canvas;
using tools::Colour;

// A standing soldier in a 64 x 64 picture: head, body, arms and legs; wounds in red from the top down as
// the level of hurt (0 whole to 4 gravely hurt) grows.
Canvas PaintFigure(Colour body, int hurt) {
    Canvas c(64, 64);
    const Colour outline{20, 20, 20, 255};
    auto figure = [&](Canvas& canvas, Colour colour, double grow) {
        canvas.Disc(32, 11, 7 + grow, colour);
        canvas.Line(32, 19, 32, 40, 10 + 2 * grow, colour);
        canvas.Line(32, 22, 18, 34, 5 + 2 * grow, colour);
        canvas.Line(32, 22, 46, 34, 5 + 2 * grow, colour);
        canvas.Line(30, 40, 22, 60, 6 + 2 * grow, colour);
        canvas.Line(34, 40, 42, 60, 6 + 2 * grow, colour);
    };
    figure(c, outline, 1);
    figure(c, body, 0);
    const Colour blood{200, 20, 20, 255};
    const double wounds[4][3] = {{36, 28, 4}, {28, 14, 4}, {30, 48, 5}, {40, 22, 6}};
    for (int i = 0; i < hurt && i < 4; ++i)
        c.Disc(wounds[i][0], wounds[i][1], wounds[i][2] + hurt, blood);
    if (hurt >= 4)
        c.Shape(
            0, 0, 64, 64, [&](double x, double y) { return c.pixels[static_cast<size_t>(y) * 64 + x].a > 0; },
            blood);
    return c;
}

Canvas PaintShadow() {
    Canvas figure = PaintFigure({0, 0, 0, 255}, 0);
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int sum = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    int sx = std::clamp(x + dx - 2, 0, 63), sy = std::clamp(y + dy - 2, 0, 63);
                    sum += figure.pixels[static_cast<size_t>(sy) * 64 + sx].a;
                }
            c.Set(x, y, {0, 0, 0, static_cast<uint8_t>(sum / 25 * 0.6)});
        }
    return c;
}

// A cartridge of the given calibre's look: case, bullet and a number of bands.
Canvas PaintRound(double width, double length, Colour tip, int bands) {
    Canvas c(64, 64);
    const Colour brass{200, 160, 60, 255}, dark{90, 60, 20, 255};
    double left = 32 - width / 2, top = 60 - length;
    c.Fill(static_cast<int>(left) - 1, static_cast<int>(top + length * 0.35) - 1, static_cast<int>(width) + 2,
           static_cast<int>(length * 0.65) + 2, dark);
    c.Fill(static_cast<int>(left), static_cast<int>(top + length * 0.35), static_cast<int>(width),
           static_cast<int>(length * 0.65), brass);
    c.Shape(
        static_cast<int>(left), static_cast<int>(top), static_cast<int>(width) + 1,
        static_cast<int>(length * 0.35) + 1,
        [&](double x, double y) {
            double t = (y - top) / (length * 0.35);
            return std::fabs(x - 32) <= width / 2 * std::sqrt(std::clamp(t, 0.0, 1.0));
        },
        tip);
    for (int i = 0; i < bands; ++i)
        c.Fill(static_cast<int>(left), static_cast<int>(60 - 6 - i * 5), static_cast<int>(width), 2, dark);
    return c;
}

Canvas PaintRocket(bool super) {
    Canvas c(64, 64);
    const Colour body = super ? Colour{60, 90, 60, 255} : Colour{90, 110, 70, 255};
    const Colour fin{50, 50, 50, 255}, head{120, 120, 120, 255};
    c.Line(12, 52, 48, 16, super ? 12 : 9, body);
    c.Disc(48, 16, super ? 8 : 6, head);
    c.Line(10, 46, 18, 54, 4, fin);
    c.Line(6, 50, 14, 58, 4, fin);
    if (super)
        c.Line(20, 44, 28, 36, 3, {230, 200, 40, 255});
    return c;
}

// Grenade, air strike, torpedo run and bombing run in the quarters of a 128 x 128 picture.
Canvas PaintGrenadeAndSpecials() {
    Canvas c(128, 128);
    const Colour olive{80, 100, 50, 255}, dark{30, 40, 20, 255}, grey{170, 170, 180, 255},
        white{240, 240, 240, 255};
    // Grenade (top left).
    c.Disc(32, 38, 18, dark);
    c.Disc(32, 38, 16, olive);
    c.Fill(26, 14, 12, 8, grey);
    c.Line(38, 18, 48, 28, 3, grey);
    // Air strike (top right): an airplane seen from above.
    c.Line(96, 8, 96, 56, 6, grey);
    c.Line(72, 28, 120, 28, 7, grey);
    c.Line(86, 50, 106, 50, 5, grey);
    // Torpedo run (bottom left): a torpedo over waves.
    c.Line(10, 88, 50, 88, 8, grey);
    c.Disc(50, 88, 4, grey);
    for (int i = 0; i < 3; ++i)
        c.Line(8 + i * 18, 110, 18 + i * 18, 104, 3, white);
    // Bombing run (bottom right): falling bombs.
    for (int i = 0; i < 3; ++i) {
        c.Disc(80 + i * 16, 80 + i * 12, 5, dark);
        c.Line(80 + i * 16, 72 + i * 12, 80 + i * 16, 76 + i * 12, 4, grey);
    }
    return c;
}

Canvas PaintRing() {
    Canvas c(64, 64);
    c.Ring(32, 32, 26, 31, {20, 20, 20, 200});
    c.Ring(32, 32, 27, 30, {200, 190, 120, 255});
    c.Disc(32, 32, 26, {10, 30, 10, 150});
    return c;
}

// A green sweep: a wedge behind the line pointing up, fading with the angle behind it.
Canvas PaintRadar() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double dx = x + 0.5 - 32, dy = y + 0.5 - 32, r = std::sqrt(dx * dx + dy * dy);
            if (r > 26)
                continue;
            double angle = std::atan2(dx, -dy); // 0 up, clockwise positive
            double behind = -angle;             // the sweep trails to the left of the line
            if (behind < 0 || behind > kPi / 2)
                continue;
            double t = 1 - behind / (kPi / 2);
            c.Set(x, y, {40, 255, 80, static_cast<uint8_t>(200 * t)});
        }
    c.Line(32, 32, 32, 6, 2, {160, 255, 160, 255});
    return c;
}

// Objective bullet (top left), message bullet (top right) and light (bottom left) of a 64 x 64 picture.
Canvas PaintInsigniasLights() {
    Canvas c(64, 64);
    // Objective bullet: a gold star.
    c.Shape(0, 0, 32, 32,
            [](double x, double y) {
                double dx = x - 16, dy = y - 16, r = std::sqrt(dx * dx + dy * dy);
                double a = std::atan2(dy, dx);
                double edge = 7 + 6 * std::cos(5 * (a + kPi / 2));
                return r <= std::max(edge, 6.0);
            },
            {255, 200, 40, 255});
    // Message bullet: a red chevron.
    c.Line(40, 10, 48, 18, 5, {220, 40, 30, 255});
    c.Line(48, 18, 56, 10, 5, {220, 40, 30, 255});
    c.Line(40, 18, 48, 26, 5, {220, 40, 30, 255});
    c.Line(48, 26, 56, 18, 5, {220, 40, 30, 255});
    // Light: a glowing green dot.
    for (int y = 32; y < 64; ++y)
        for (int x = 0; x < 32; ++x) {
            double dx = x + 0.5 - 16, dy = y + 0.5 - 48, r = std::sqrt(dx * dx + dy * dy);
            if (r < 12)
                c.Set(x, y, {120, 255, 120, static_cast<uint8_t>(255 * (1 - r / 12))});
        }
    return c;
}

// Twelve distinct reticles on 64 x 64 pictures.
Canvas PaintCrosshair(int number) {
    Canvas c(64, 64);
    const Colour line{40, 255, 60, 230};
    const Colour red{255, 60, 40, 230};
    switch (number) {
    case 1: // plain cross with a gap
        c.Line(32, 4, 32, 24, 2, line), c.Line(32, 40, 32, 60, 2, line);
        c.Line(4, 32, 24, 32, 2, line), c.Line(40, 32, 60, 32, 2, line);
        break;
    case 2: // circle and dot
        c.Ring(32, 32, 18, 20, line), c.Disc(32, 32, 2, line);
        break;
    case 3: // circle with cross
        c.Ring(32, 32, 24, 26, line), c.Line(32, 8, 32, 56, 2, line), c.Line(8, 32, 56, 32, 2, line);
        break;
    case 4: // corner brackets
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                c.Line(32 + sx * 20, 32 + sy * 20, 32 + sx * 10, 32 + sy * 20, 2, line);
                c.Line(32 + sx * 20, 32 + sy * 20, 32 + sx * 20, 32 + sy * 10, 2, line);
            }
        c.Disc(32, 32, 1.5, line);
        break;
    case 5: // chevron
        c.Line(20, 44, 32, 32, 2, line), c.Line(32, 32, 44, 44, 2, line);
        break;
    case 6: // diagonal cross
        c.Line(14, 14, 26, 26, 2, line), c.Line(38, 38, 50, 50, 2, line);
        c.Line(50, 14, 38, 26, 2, line), c.Line(26, 38, 14, 50, 2, line);
        break;
    case 7: // artillery ladder
        c.Line(32, 10, 32, 58, 2, line);
        for (int i = 0; i < 5; ++i)
            c.Line(32 - (12 - i * 2), 34 + i * 6, 32 + (12 - i * 2), 34 + i * 6, 2, line);
        break;
    case 8: // two rings
        c.Ring(32, 32, 8, 10, line), c.Ring(32, 32, 26, 28, line);
        break;
    case 9: // square
        c.Line(16, 16, 48, 16, 2, line), c.Line(48, 16, 48, 48, 2, line);
        c.Line(48, 48, 16, 48, 2, line), c.Line(16, 48, 16, 16, 2, line);
        break;
    case 10: // red dot in a ring of ticks
        c.Disc(32, 32, 3, red);
        for (int i = 0; i < 8; ++i) {
            double a = i * kPi / 4;
            c.Line(32 + 18 * std::cos(a), 32 + 18 * std::sin(a), 32 + 26 * std::cos(a), 32 + 26 * std::sin(a),
                   2, line);
        }
        break;
    case 11: // T with a bar
        c.Line(8, 32, 56, 32, 2, line), c.Line(32, 32, 32, 56, 2, line), c.Line(24, 44, 40, 44, 2, line);
        break;
    default: // triangle
        c.Line(32, 14, 50, 46, 2, red), c.Line(50, 46, 14, 46, 2, red), c.Line(14, 46, 32, 14, 2, red);
        break;
    }
    return c;
}

// The top-left quarter of the binocular mask: black outside the left eyepiece, whose centre lies on the
// picture's bottom edge, clear inside, with a soft rim; mirrored by the texture coordinates for the others.
Canvas PaintBinoculars() {
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            double dx = (x + 0.5 - 150) / 150.0, dy = (y + 0.5 - 256) / 230.0;
            double r = std::sqrt(dx * dx + dy * dy);
            double alpha = std::clamp((r - 0.92) / 0.08, 0.0, 1.0);
            c.Set(x, y, {0, 0, 0, static_cast<uint8_t>(255 * alpha)});
        }
    return c;
}

// An arrow pointing up, red, its alpha and brightness falling towards its tail (drawn additive).
Canvas PaintHitArrow() {
    Canvas c(64, 64);
    c.Shape(0, 0, 64, 64,
            [](double x, double y) {
                if (y < 4 || y > 60)
                    return false;
                if (y < 28)
                    return std::fabs(x - 32) <= (y - 4) * 1.0;
                return std::fabs(x - 32) <= 8;
            },
            {255, 40, 20, 255});
    for (Colour& p : c.pixels)
        if (p.a == 0)
            p = {0, 0, 0, 0};
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_hud_images <game folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    std::filesystem::create_directories(root + "/icons");
    struct Output {
        std::string name;
        Canvas canvas;
    };
    std::vector<Output> outputs;
    const Colour khaki{150, 140, 90, 255};
    for (int i = 0; i < 5; ++i)
        outputs.push_back({"icons/health" + std::to_string(i + 1) + ".tga", PaintFigure(khaki, i)});
    outputs.push_back({"icons/healthShadow.tga", PaintShadow()});
    outputs.push_back({"icons/healthGod.tga", PaintFigure({255, 215, 40, 255}, 0)});
    const Colour copper{190, 110, 60, 255}, steel{150, 150, 160, 255}, redTip{190, 40, 30, 255};
    outputs.push_back({"icons/30cal.tga", PaintRound(6, 40, copper, 0)});
    outputs.push_back({"icons/45cal.tga", PaintRound(9, 30, copper, 0)});
    outputs.push_back({"icons/50cal.tga", PaintRound(9, 50, copper, 1)});
    outputs.push_back({"icons/40mm.tga", PaintRound(14, 46, steel, 1)});
    outputs.push_back({"icons/105mm.tga", PaintRound(18, 50, steel, 2)});
    outputs.push_back({"icons/155mm.tga", PaintRound(22, 54, redTip, 2)});
    outputs.push_back({"icons/203mm.tga", PaintRound(26, 56, redTip, 3)});
    outputs.push_back({"icons/bazooka.tga", PaintRocket(false)});
    outputs.push_back({"icons/superbazooka.tga", PaintRocket(true)});
    outputs.push_back({"icons/GrenadeSpecialIcons.tga", PaintGrenadeAndSpecials()});
    outputs.push_back({"icons/SpecialAttackRing.tga", PaintRing()});
    outputs.push_back({"icons/SpecialAttackRadar.tga", PaintRadar()});
    outputs.push_back({"icons/InsigniasLights.tga", PaintInsigniasLights()});
    for (int i = 1; i <= 12; ++i)
        outputs.push_back({"Crosshair" + std::to_string(i) + ".tga", PaintCrosshair(i)});
    outputs.push_back({"binoculars.tga", PaintBinoculars()});
    outputs.push_back({"HitArrowSmall.tga", PaintHitArrow()});
    for (const Output& o : outputs)
        if (!WriteTga(root + "/" + o.name, o.canvas)) {
            std::fprintf(stderr, "make_hud_images: cannot write %s/%s\n", root.c_str(), o.name.c_str());
            return 1;
        }
    return 0;
}
