// Paints the sample data set's menu pictures (a coastal background, button, box, radio and arrow states, the
// cursor, the health-bonus picture, the screens' panel and the telegram form) and
// writes them as 32-bit TGA files into <game folder>/UI/.
#include "tools/common/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tools::Canvas;
using tools::Colour;

Colour Mix(Colour a, Colour b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// Sky, sun, sea with bands of waves and a sandy coast, in the 640 x 480 corner of a 1024 x 512 texture.
Canvas PaintBackground() {
    Canvas c(1024, 512);
    const Colour skyTop{40, 120, 230, 255}, skyLow{150, 215, 255, 255};
    const Colour seaTop{0, 150, 190, 255}, seaLow{0, 70, 140, 255};
    const Colour sand{245, 210, 120, 255}, sun{255, 230, 80, 255};
    const int horizon = 300;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            Colour p;
            if (y < horizon) {
                p = Mix(skyTop, skyLow, y / static_cast<double>(horizon));
                double dx = x - 500, dy = y - 120;
                if (dx * dx + dy * dy < 45 * 45)
                    p = sun;
            } else {
                double t = (y - horizon) / 180.0;
                p = Mix(seaTop, seaLow, t);
                if (static_cast<int>(y + 6 * std::sin(x * 0.05)) % 24 < 2)
                    p = Mix(p, Colour{255, 255, 255, 255}, 0.35);
            }
            double coast = 430 + 18 * std::sin(x * 0.012);
            if (y > coast)
                p = sand;
            c.Set(x, y, p);
        }
    return c;
}

// Button, check-box, edit-box and list-panel states at the places UI.ini names.
Canvas PaintControls() {
    Canvas c(256, 256);
    c.Box(0, 0, 240, 40, {30, 70, 170, 255}, {10, 25, 80, 255}, 3);     // normal
    c.Box(0, 48, 240, 40, {15, 40, 110, 255}, {255, 255, 255, 255}, 3); // pushed
    // Lit: a deep blue under a gold frame, so that the gold caption stands out on it.
    c.Box(0, 96, 240, 40, {15, 35, 100, 255}, {255, 230, 60, 255}, 3);   // lit
    c.Box(0, 144, 24, 24, {240, 240, 240, 255}, {30, 70, 170, 255}, 3);  // box off
    c.Box(32, 144, 24, 24, {240, 240, 240, 255}, {30, 70, 170, 255}, 3); // box on
    for (int i = 0; i < 12; ++i) {
        c.Fill(32 + 6 + i / 2, 144 + 12 + i / 2, 3, 3, {20, 170, 60, 255});
        c.Fill(32 + 12 + i / 2, 144 + 18 - i, 3, 3, {20, 170, 60, 255});
    }
    c.Box(64, 144, 24, 24, {255, 250, 200, 255}, {255, 200, 0, 255}, 3); // box lit
    c.Box(0, 176, 240, 32, {20, 30, 60, 230}, {200, 220, 255, 255}, 2);  // edit box
    c.Box(0, 216, 240, 40, {10, 40, 90, 200}, {120, 170, 255, 255}, 2);  // list panel
    return c;
}

// A white arrow with a black outline, pointing at the top-left texel.
Canvas PaintCursor() {
    Canvas c(32, 32);
    auto inside = [](int x, int y) { return y < 24 && x <= y / 2 + 1 && x <= 24 - y; };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!inside(x, y))
                continue;
            bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            c.Set(x, y, edge ? Colour{0, 0, 0, 255} : Colour{255, 255, 255, 255});
        }
    return c;
}

// Radio-button states, arrow buttons, the health-bonus picture (a red cross on a white shield) in a 256 x 128
// texture at the places UI.ini names.
Canvas PaintExtras() {
    Canvas c(256, 128);
    auto disc = [&c](int cx, int cy, double r, Colour colour) {
        for (int y = cy - 13; y <= cy + 13; ++y)
            for (int x = cx - 13; x <= cx + 13; ++x) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                if (dx * dx + dy * dy <= r * r)
                    c.Set(x, y, colour);
            }
    };
    const Colour blue{30, 70, 170, 255}, white{240, 240, 240, 255}, gold{255, 200, 0, 255};
    for (int state = 0; state < 3; ++state) {
        const int cx = state * 32 + 12, cy = 12;
        disc(cx, cy, 11.5, state == 2 ? gold : blue);
        disc(cx, cy, 8.5, state == 2 ? Colour{255, 250, 200, 255} : white);
        if (state == 1)
            disc(cx, cy, 5, {20, 170, 60, 255});
    }
    // Arrows: up at y 32, down at y 64; normal, pushed, lit.
    const Colour arrowFill[3] = {{30, 70, 170, 255}, {15, 40, 110, 255}, {60, 140, 255, 255}};
    const Colour arrowEdge[3] = {{10, 25, 80, 255}, {255, 255, 255, 255}, {255, 230, 60, 255}};
    for (int dir = 0; dir < 2; ++dir)
        for (int state = 0; state < 3; ++state) {
            const int x0 = state * 32, y0 = 32 + dir * 32;
            c.Box(x0, y0, 24, 24, arrowFill[state], arrowEdge[state], 2);
            for (int row = 0; row < 8; ++row) {
                int y = dir == 0 ? y0 + 8 + row : y0 + 15 - row;
                c.Fill(x0 + 12 - row, y, 2 * row + 1, 1, white);
            }
        }
    // Health bonus: 48 x 48 at (96, 0).
    c.Box(96, 0, 48, 48, white, {180, 20, 20, 255}, 3);
    c.Fill(96 + 19, 8, 10, 32, {200, 20, 20, 255});
    c.Fill(96 + 8, 19, 32, 10, {200, 20, 20, 255});
    return c;
}

// A dark translucent panel with a light border: the backdrop of the screens shown over the battlefield.
Canvas PaintPanel() {
    Canvas c(512, 512);
    c.Box(0, 0, 440, 360, {10, 20, 40, 200}, {200, 220, 255, 255}, 3);
    return c;
}

// The telegram form: yellowed paper with a title band and ruled lines.
Canvas PaintTelegram() {
    Canvas c(512, 512);
    c.Box(0, 0, 400, 300, {240, 228, 190, 255}, {120, 100, 60, 255}, 4);
    c.Fill(4, 4, 392, 40, {200, 180, 120, 255});
    for (int y = 80; y < 290; y += 30)
        c.Fill(20, y, 360, 1, {170, 150, 110, 255});
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ui_images <game folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/UI";
    std::filesystem::create_directories(folder);
    struct Output {
        const char* name;
        Canvas canvas;
    } outputs[] = {
        {"MenuBackground.tga", PaintBackground()},
        {"Buttons.tga", PaintControls()},
        {"Cursor.tga", PaintCursor()},
        {"Extras.tga", PaintExtras()},
        {"Panel.tga", PaintPanel()},
        {"Telegram.tga", PaintTelegram()},
    };
    for (const Output& o : outputs)
        if (!WriteTga(folder + "/" + o.name, o.canvas)) {
            std::fprintf(stderr, "make_ui_images: cannot write %s/%s\n", folder.c_str(), o.name);
            return 1;
        }
    return 0;
}
