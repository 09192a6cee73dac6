#include "tests/support/engine/TextBounds.h"

#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void PixelBox::Add(float l, float t, float r, float b) {
    if (empty) {
        left = l, top = t, right = r, bottom = b;
        empty = false;
        return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
}

bool PixelBox::Intersects(const PixelBox& other) const {
    return !empty && !other.empty && left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
}

bool PixelBox::Inside(float l, float t, float r, float b) const {
    return empty || (left >= l && top >= t && right <= r && bottom <= b);
}

std::string PixelBox::Describe() const {
    if (empty)
        return "(nothing)";
    char text[96];
    std::snprintf(text, sizeof text, "(%g,%g)-(%g,%g)", left, top, right, bottom);
    return text;
}

PixelBox DrawnTextBox(const TextManager& texts, const Font* font, const std::string& text,
                      const TextPlacement& placement) {
    PixelBox box;
    if (!font)
        return box;
    float originX = placement.x;
    float originY = placement.y;
    if (placement.centred) {
        float width = 0, height = 0;
        texts.MeasureText(font, text.c_str(), &width, &height);
        originX -= width / 2;
        originY -= height / 2;
    }
    const char* characters = text.c_str();
    for (int pass = placement.shadow ? 0 : 1; pass < 2; ++pass) {
        float startX = pass == 0 ? originX + static_cast<float>(placement.shadowOffsetX) : originX;
        float penX = startX;
        float penY = pass == 0 ? originY + static_cast<float>(placement.shadowOffsetY) : originY;
        for (const char* p = characters; *p; ++p) {
            penX = std::floor(penX);
            penY = std::floor(penY);
            int c = static_cast<unsigned char>(*p);
            if (const Glyph* glyph = texts.FindGlyph(font, c)) {
                // The quad's corners lie on pixel centres: it covers the pixels from its left edge up to the
                // rounded right and bottom edges.
                float x = penX + static_cast<float>(placement.shadowOffsetX);
                float y = penY + static_cast<float>(placement.shadowOffsetY);
                box.Add(x, y, std::floor(x + glyph->width + 0.5f), std::floor(y + glyph->height + 0.5f));
                penX += glyph->width - 2;
                if (p[1])
                    penX += texts.GetKerning(font, c, static_cast<unsigned char>(p[1]));
            } else if (c == '\n') {
                penX = startX;
                penY += static_cast<float>(font->height);
            }
        }
    }
    return box;
}

PixelBox DrawnTextBox(const TextManager& texts, const TextObject& text) {
    TextPlacement placement;
    placement.x = text.x;
    placement.y = text.y;
    placement.centred = text.centred;
    placement.shadow = text.shadow;
    placement.shadowOffsetX = text.shadowOffsetX;
    placement.shadowOffsetY = text.shadowOffsetY;
    return DrawnTextBox(texts, text.GetFont(), text.GetText(), placement);
}
