#include "tools/common/Canvas.h"

#include "tools/common/TgaWriter.h"

#include <algorithm>
#include <cmath>

namespace tools {

void Canvas::Fill(int x0, int y0, int w, int h, Colour c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Set(x, y, c);
}

void Canvas::Box(int x0, int y0, int w, int h, Colour fill, Colour border, int thickness) {
    Fill(x0, y0, w, h, border);
    Fill(x0 + thickness, y0 + thickness, w - 2 * thickness, h - 2 * thickness, fill);
}

void Canvas::Shape(int x0, int y0, int w, int h, const std::function<bool(double, double)>& inside,
                   Colour c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (inside(x + 0.5, y + 0.5))
                Set(x, y, c);
}

void Canvas::Disc(double cx, double cy, double r, Colour c) {
    Shape(
        static_cast<int>(cx - r) - 1, static_cast<int>(cy - r) - 1, static_cast<int>(2 * r) + 3,
        static_cast<int>(2 * r) + 3,
        [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c);
}

void Canvas::Ring(double cx, double cy, double inner, double outer, Colour c) {
    Shape(
        static_cast<int>(cx - outer) - 1, static_cast<int>(cy - outer) - 1, static_cast<int>(2 * outer) + 3,
        static_cast<int>(2 * outer) + 3,
        [&](double x, double y) {
            double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d <= outer * outer && d >= inner * inner;
        },
        c);
}

void Canvas::Line(double x0, double y0, double x1, double y1, double thickness, Colour c) {
    double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    int left = static_cast<int>(std::min(x0, x1) - thickness) - 1;
    int top = static_cast<int>(std::min(y0, y1) - thickness) - 1;
    int w = static_cast<int>(std::fabs(dx) + 2 * thickness) + 3;
    int h = static_cast<int>(std::fabs(dy) + 2 * thickness) + 3;
    Shape(
        left, top, w, h,
        [&](double x, double y) {
            double t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            double px = x0 + t * dx - x, py = y0 + t * dy - y;
            return px * px + py * py <= thickness * thickness / 4;
        },
        c);
}

bool WriteTga(const std::string& path, const Canvas& canvas) {
    std::vector<uint32_t> pixels;
    pixels.reserve(canvas.pixels.size());
    for (const Colour& c : canvas.pixels)
        pixels.push_back(uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    return WriteTga(path, canvas.width, canvas.height, pixels);
}

} // namespace tools
