// A picture being painted by the tools: straight 8-bit RGBA pixels, top row first, with the few shapes
// the painting programs draw (rectangles, boxes, discs, rings, thick lines) and the TGA writer for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

struct Colour {
    uint8_t r, g, b, a;
};

struct Canvas {
    int width, height;
    std::vector<Colour> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Colour{0, 0, 0, 0}) {}
    // Pixels outside the picture are left alone.
    void Set(int x, int y, Colour c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = c;
    }
    void Fill(int x0, int y0, int w, int h, Colour c);
    // A filled rectangle with a border of the given thickness.
    void Box(int x0, int y0, int w, int h, Colour fill, Colour border, int thickness);
    // Every pixel of the rectangle whose centre passes the test gets the colour.
    void Shape(int x0, int y0, int w, int h, const std::function<bool(double, double)>& inside, Colour c);
    void Disc(double cx, double cy, double r, Colour c);
    void Ring(double cx, double cy, double inner, double outer, Colour c);
    // A thick line from (x0, y0) to (x1, y1).
    void Line(double x0, double y0, double x1, double y1, double thickness, Colour c);
};

// The canvas as a 32-bit TGA file (TgaWriter.h); false when it cannot be written.
bool WriteTga(const std::string& path, const Canvas& canvas);

} // namespace tools
