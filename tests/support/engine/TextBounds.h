// The pixels a text covers on the screen, worked out from the font's prepared glyph table the way
// TextManager::Render lays the glyph quads out: the pen with its kerning, line breaks at the font's height,
// centring by the measured size, the text drawn at its shadow offset and, with a shadow, the shadow once
// more beside it. No pixel is drawn: the layout tests measure every screen's texts with it.
#pragma once

#include <string>

class TextManager;
class TextObject;
struct Font;

// A rectangle of whole pixels, left and top inside, right and bottom outside; empty when nothing is drawn.
struct PixelBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;

    void Add(float l, float t, float r, float b);
    bool Intersects(const PixelBox& other) const;
    bool Inside(float l, float t, float r, float b) const;
    bool Inside(const PixelBox& other) const {
        return Inside(other.left, other.top, other.right, other.bottom);
    }
    std::string Describe() const;
};

// Where the text would be drawn with this placement (x, y the top-left corner, or the centre when centred).
struct TextPlacement {
    float x = 0, y = 0;
    bool centred = false;
    bool shadow = false;
    int shadowOffsetX = 1, shadowOffsetY = 1;
};

PixelBox DrawnTextBox(const TextManager& texts, const Font* font, const std::string& text,
                      const TextPlacement& placement);
// The box of a text object as it stands.
PixelBox DrawnTextBox(const TextManager& texts, const TextObject& text);
