// The compiled-in glyph and kerning tables of the five bitmap fonts. Their source is generated at build
// time by tools/make_fonts together with the font textures, so the cells always match the pictures.
#pragma once

#include <cstdint>

// One glyph: its cell on the font texture (normalised coordinates) and its size in pixels. The tables hold
// each cell as wide as the glyph's advance and sizes of 0; TextManager::AddFont widens the cell by two
// texels and computes the sizes. A table ends with an entry whose character is 0.
struct Glyph {
    uint32_t character; // only the low byte is compared
    float leftU, topV;
    float rightU, bottomV;
    float width;
    float height;
};

// A pen adjustment between two characters, as a fraction of the font texture's width (multiples of 1/512).
// A table ends with an entry whose first character is 0.
struct KerningPair {
    uint8_t first;
    uint8_t second;
    float adjustment;
};

// Font 0: "DebugFont.tga", top half. Font 1: the same texture, bottom half.
extern Glyph g_debugFontGlyphs[];
extern Glyph g_smallDebugFontGlyphs[];
extern const KerningPair g_smallDebugFontKerning[];
// Font 2: "TypewriterFont.tga".
extern Glyph g_typewriterFontGlyphs[];
// Font 3: "ArialBlackFont.tga".
extern Glyph g_arialBlackFontGlyphs[];
extern const KerningPair g_arialBlackFontKerning[];
// Font 4: "ArialSmallFont.tga".
extern Glyph g_arialSmallFontGlyphs[];
extern const KerningPair g_arialSmallFontKerning[];
