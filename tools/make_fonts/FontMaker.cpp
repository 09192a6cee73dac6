// Renders the game's bitmap fonts into their textures and writes the matching glyph and kerning tables as
// C++ source. Usage: make_fonts <game folder> <tables source file>.
//
// Each font is laid out from its description: glyphs of the 95 printable characters in character order,
// left to right in rows, each cell as wide as the glyph's advance and followed by two spare texels (the
// engine draws every glyph two texels wider than its advance); some cells are pinned to fixed places. The
// fixed places are fractions of the texture, so on a small texture a pinned cell and the cell height may end
// half-way through a texel (the glyph's ink stays on the whole texels inside).
// Kerning comes from the rendered shapes: the pen moves closer where the facing outlines of two glyphs
// leave more room than usual, and apart where they leave less.
#include "tools/common/TgaWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Pin {
    char character;
    int row;
    int x;
    double width;
};

struct ForcedPair {
    char first;
    char second;
    int units; // 1/512 of the texture width
};

struct FontDescription {
    const char* glyphTable;
    const char* kerningTable; // null: no kerning
    int texture;              // index into kTextures
    const char* face;
    int pixelSize;
    int monoWidth; // 0: proportional (each cell as wide as the advance)
    int firstRowY;
    int rowPitch;
    double cellHeight;
    int rowWidth; // texels available in a row
    std::vector<Pin> pins;
    int kerningCount;
    std::vector<ForcedPair> forcedPairs;
};

struct TextureDescription {
    const char* file;
    int width;
    int height;
};

const TextureDescription kTextures[] = {
    {"DebugFont.tga", 256, 256},
    {"TypewriterFont.tga", 512, 512},
    // The menu fonts: captions 20 pixels high and list rows 15, so that they fit the dialogs' text boxes.
    {"ArialBlackFont.tga", 256, 256},
    {"ArialSmallFont.tga", 256, 256},
};

constexpr int kSpare = 2;     // texels after each cell
constexpr int kMinUnits = -5; // kerning range in 1/512 of the texture width
constexpr int kMaxUnits = 2;

const std::vector<FontDescription>& Fonts() {
    static const std::vector<FontDescription> fonts = {
        {"g_debugFontGlyphs",
         nullptr,
         0,
         "DejaVuSansMono.ttf",
         11,
         8,
         0,
         16,
         12,
         200,
         {{' ', 0, 0, 8}, {'A', 1, 144, 8}},
         0,
         {}},
        {"g_smallDebugFontGlyphs",
         "g_smallDebugFontKerning",
         0,
         "DejaVuSans.ttf",
         12,
         0,
         128,
         18,
         16,
         256,
         {},
         112,
         {{'T', 'o', -3}, {' ', 'A', -1}}},
        {"g_typewriterFontGlyphs", nullptr, 1, "DejaVuSansMono.ttf", 30, 0, 0, 48, 41, 512, {}, 0, {}},
        {"g_arialBlackFontGlyphs",
         "g_arialBlackFontKerning",
         2,
         "DejaVuSans-Bold.ttf",
         13,
         0,
         0,
         24,
         20.5,
         256,
         {{' ', 0, 0, 5}, {'A', 1, 102, 11.5}},
         342,
         {{'A', 'V', -2}}},
        {"g_arialSmallFontGlyphs",
         "g_arialSmallFontKerning",
         3,
         "DejaVuSans.ttf",
         12,
         0,
         0,
         20,
         15,
         256,
         {{' ', 0, 0, 3}},
         112,
         // At this size the shapes alone leave A-V a pixel too far apart.
         {{'A', 'V', -2}}},
    };
    return fonts;
}

struct Cell {
    int character = 0;
    int x = 0, y = 0;
    double width = 0;
    // The whole texels of the cell's width (the glyph's ink and the kerning profile stay on them).
    int Texels() const { return static_cast<int>(width); }
};

struct Bitmap {
    int width = 0, rows = 0, left = 0, top = 0;
    int advance = 0;
    std::vector<uint8_t> pixels;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "make_fonts: %s\n", message.c_str());
    std::exit(1);
}

Bitmap Render(FT_Face face, int character) {
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
        Fail("cannot render character " + std::to_string(character));
    FT_GlyphSlot slot = face->glyph;
    Bitmap b;
    b.width = static_cast<int>(slot->bitmap.width);
    b.rows = static_cast<int>(slot->bitmap.rows);
    b.left = slot->bitmap_left;
    b.top = slot->bitmap_top;
    b.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    b.pixels.resize(static_cast<size_t>(b.width) * b.rows);
    for (int y = 0; y < b.rows; ++y) {
        for (int x = 0; x < b.width; ++x)
            b.pixels[static_cast<size_t>(y) * b.width + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    }
    return b;
}

struct LaidOutFont {
    std::vector<Cell> cells;
    std::map<int, Bitmap> bitmaps;
    int baseline = 0; // from the cell top
    int xOffset(int character, int cellWidth) const {
        const Bitmap& b = bitmaps.at(character);
        return cellWidth > b.advance ? (cellWidth - b.advance) / 2 : 0;
    }
};

LaidOutFont LayOut(const FontDescription& description, FT_Face face) {
    LaidOutFont font;
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    int descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    const int cellHeight = static_cast<int>(description.cellHeight);
    // Centred in the cell when it is tall enough; otherwise the descenders keep their room.
    font.baseline = std::max(0, (cellHeight - (ascent + descent)) / 2) + ascent;
    font.baseline = std::min(font.baseline, cellHeight - descent);
    int row = 0, x = 0;
    for (int c = 32; c <= 126; ++c) {
        font.bitmaps[c] = Render(face, c);
        double width = description.monoWidth ? description.monoWidth : font.bitmaps[c].advance;
        const Pin* pin = nullptr;
        for (const Pin& p : description.pins) {
            if (p.character == c)
                pin = &p;
        }
        if (pin)
            width = pin->width;
        if (x + width + kSpare > description.rowWidth) {
            ++row;
            x = 0;
        }
        if (pin) {
            if (row != pin->row || x > pin->x)
                Fail(std::string("the pinned cell of '") + char(c) + "' cannot be placed (row " +
                     std::to_string(row) + ", x " + std::to_string(x) + "): adjust the description");
            x = pin->x;
        }
        Cell cell;
        cell.character = c;
        cell.x = x;
        cell.y = description.firstRowY + row * description.rowPitch;
        cell.width = width;
        font.cells.push_back(cell);
        x = static_cast<int>(std::ceil(x + width + kSpare));
    }
    const TextureDescription& texture = kTextures[description.texture];
    if (font.cells.back().y + description.cellHeight > texture.height)
        Fail(std::string("font table ") + description.glyphTable + " does not fit its texture");
    return font;
}

// Draws every glyph into its cell (and its two spare texels) as white with the coverage in alpha.
void Paint(const FontDescription& description, const LaidOutFont& font, std::vector<uint8_t>& alpha,
           int textureWidth) {
    for (const Cell& cell : font.cells) {
        const Bitmap& b = font.bitmaps.at(cell.character);
        int originX = cell.x + font.xOffset(cell.character, cell.Texels());
        int originY = cell.y + font.baseline;
        for (int y = 0; y < b.rows; ++y) {
            int ty = originY - b.top + y;
            if (ty < cell.y || ty >= cell.y + description.cellHeight)
                continue;
            for (int x = 0; x < b.width; ++x) {
                int tx = originX + b.left + x;
                if (tx < cell.x || tx >= cell.x + cell.width + kSpare)
                    continue;
                uint8_t value = b.pixels[static_cast<size_t>(y) * b.width + x];
                uint8_t& target = alpha[static_cast<size_t>(ty) * textureWidth + tx];
                target = std::max(target, value);
            }
        }
    }
}

// The ink extent of a glyph per row of the cell, relative to the cell's left edge; -1 where a row is empty.
void Profile(const FontDescription& description, const LaidOutFont& font, const Cell& cell,
             std::vector<int>& left, std::vector<int>& right) {
    const int cellHeight = static_cast<int>(description.cellHeight);
    left.assign(cellHeight, -1);
    right.assign(cellHeight, -1);
    const Bitmap& b = font.bitmaps.at(cell.character);
    int originX = font.xOffset(cell.character, cell.Texels());
    for (int y = 0; y < b.rows; ++y) {
        int cy = font.baseline - b.top + y;
        if (cy < 0 || cy >= cellHeight)
            continue;
        for (int x = 0; x < b.width; ++x) {
            if (b.pixels[static_cast<size_t>(y) * b.width + x] < 96)
                continue;
            int cx = originX + b.left + x;
            if (left[cy] < 0 || cx < left[cy])
                left[cy] = cx;
            if (cx > right[cy])
                right[cy] = cx;
        }
    }
}

struct Pair {
    int first, second, units;
};

// The gap between two glyphs set side by side, over the rows where both have ink (and one row either
// side); a large number when they share no row.
int Gap(const std::vector<int>& rightOfFirst, int advance, const std::vector<int>& leftOfSecond) {
    int best = 1 << 20;
    int rows = static_cast<int>(rightOfFirst.size());
    for (int y = 0; y < rows; ++y) {
        if (rightOfFirst[y] < 0)
            continue;
        for (int dy = -1; dy <= 1; ++dy) {
            int y2 = y + dy;
            if (y2 < 0 || y2 >= rows || leftOfSecond[y2] < 0)
                continue;
            best = std::min(best, advance + leftOfSecond[y2] - rightOfFirst[y]);
        }
    }
    return best;
}

std::vector<Pair> Kern(const FontDescription& description, const LaidOutFont& font) {
    std::vector<Pair> pairs;
    if (!description.kerningTable)
        return pairs;
    const int textureWidth = kTextures[description.texture].width;
    const double unitsPerPixel = 512.0 / textureWidth;
    std::map<int, std::vector<int>> lefts, rights;
    std::map<int, int> widths;
    for (const Cell& cell : font.cells) {
        Profile(description, font, cell, lefts[cell.character], rights[cell.character]);
        widths[cell.character] = cell.Texels();
    }
    // The usual gap: that of two plain upright letters.
    int usual = Gap(rights['n'], widths['n'], lefts['n']);
    const std::string candidates = "ACDFJKLOPTUVWYacdegmnorsuvwxyz.,";
    std::vector<Pair> found;
    for (char a : candidates) {
        for (char b : candidates) {
            int gap = Gap(rights[a], widths[a], lefts[b]);
            if (gap >= (1 << 20))
                gap = usual + 3;
            double pixels = usual - gap;
            int units = static_cast<int>(std::lround(pixels * 0.5 * unitsPerPixel));
            units = std::clamp(units, kMinUnits, kMaxUnits);
            if (units != 0)
                found.push_back({a, b, units});
        }
    }
    for (const ForcedPair& forced : description.forcedPairs)
        pairs.push_back({forced.first, forced.second, forced.units});
    std::stable_sort(found.begin(), found.end(),
                     [](const Pair& x, const Pair& y) { return std::abs(x.units) > std::abs(y.units); });
    for (const Pair& p : found) {
        if (static_cast<int>(pairs.size()) >= description.kerningCount)
            break;
        bool taken = false;
        for (const Pair& q : pairs)
            taken = taken || (q.first == p.first && q.second == p.second);
        if (!taken)
            pairs.push_back(p);
    }
    if (static_cast<int>(pairs.size()) != description.kerningCount)
        Fail(std::string("too few kerning pairs for ") + description.kerningTable);
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
    return pairs;
}

// White texels with the coverage in alpha.
bool WriteFontTexture(const std::string& path, int width, int height, const std::vector<uint8_t>& alpha) {
    std::vector<uint32_t> pixels(alpha.size());
    for (size_t i = 0; i < alpha.size(); ++i)
        pixels[i] = uint32_t(alpha[i]) << 24 | 0x00FFFFFFu;
    return tools::WriteTga(path, width, height, pixels);
}

std::string Float(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9gf", value);
    std::string s = text;
    if (s.find('.') == std::string::npos && s.find('e') == std::string::npos)
        s.insert(s.size() - 1, ".0");
    return s;
}

std::string CharLiteral(int c) {
    if (c == '\'' || c == '\\')
        return std::string("'\\") + char(c) + "'";
    return std::string("'") + char(c) + "'";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fonts <game folder> <tables source file>\n");
        return 2;
    }
    const std::string gameFolder = argv[1];
    FT_Library library;
    if (FT_Init_FreeType(&library))
        Fail("FreeType did not start");

    std::vector<std::vector<uint8_t>> textures;
    for (const TextureDescription& t : kTextures)
        textures.emplace_back(static_cast<size_t>(t.width) * t.height, 0);

    std::string source = "// Generated by tools/make_fonts together with the font textures; do not edit.\n"
                         "#include \"engine/text/FontTables.h\"\n\n";
    for (const FontDescription& description : Fonts()) {
        FT_Face face;
        std::string facePath = std::string(KORVANE_FONT_DIR) + "/" + description.face;
        if (FT_New_Face(library, facePath.c_str(), 0, &face))
            Fail("cannot open " + facePath);
        FT_Set_Pixel_Sizes(face, 0, description.pixelSize);
        LaidOutFont font = LayOut(description, face);
        const TextureDescription& texture = kTextures[description.texture];
        Paint(description, font, textures[description.texture], texture.width);
        std::vector<Pair> pairs = Kern(description, font);
        FT_Done_Face(face);

        source += std::string("Glyph ") + description.glyphTable + "[] = {\n";
        for (const Cell& cell : font.cells) {
            source += "    {" + CharLiteral(cell.character) + ", " + Float(double(cell.x) / texture.width) +
                      ", " + Float(double(cell.y) / texture.height) + ", " +
                      Float(double(cell.x + cell.width) / texture.width) + ", " +
                      Float(double(cell.y + description.cellHeight) / texture.height) + ", 0.0f, 0.0f},\n";
        }
        source += "    {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},\n};\n\n";
        if (description.kerningTable) {
            source += std::string("const KerningPair ") + description.kerningTable + "[] = {\n";
            for (const Pair& p : pairs) {
                source += "    {" + CharLiteral(p.first) + ", " + CharLiteral(p.second) + ", " +
                          std::to_string(p.units) + ".0f / 512.0f},\n";
            }
            source += "    {0, 0, 0.0f},\n};\n\n";
        }
    }
    for (size_t i = 0; i < textures.size(); ++i) {
        const TextureDescription& t = kTextures[i];
        if (!WriteFontTexture(gameFolder + "/" + t.file, t.width, t.height, textures[i]))
            Fail(std::string("cannot write ") + t.file);
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(source.data(), 1, source.size(), out) != source.size() || std::fclose(out) != 0)
        Fail(std::string("cannot write ") + argv[2]);
    FT_Done_FreeType(library);
    return 0;
}
