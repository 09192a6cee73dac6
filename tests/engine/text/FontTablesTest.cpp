// The compiled-in font tables against the fixed rows the game relies on, and against the font textures
// the build renders with them: every visible glyph has ink in its cell, and no ink lies outside the cells.
#include "engine/text/FontTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const Glyph* Find(const Glyph* table, char c) {
    for (const Glyph* g = table; g->character != 0; ++g) {
        if (g->character == static_cast<uint32_t>(static_cast<unsigned char>(c)))
            return g;
    }
    return nullptr;
}

int Count(const Glyph* table) {
    int n = 0;
    while (table[n].character != 0)
        ++n;
    return n;
}

int Count(const KerningPair* table) {
    int n = 0;
    while (table[n].first != 0)
        ++n;
    return n;
}

float Kerning(const KerningPair* table, char a, char b) {
    for (const KerningPair* p = table; p->first != 0; ++p) {
        if (p->first == a && p->second == b)
            return p->adjustment;
    }
    return 0;
}

TEST(FontTablesTest, FixedRowsAreWhereTheGameExpectsThem) {
    struct Case {
        const char* name;
        const Glyph* table;
        char character;
        float left, top, right, bottom;
    } cases[] = {
        {"font 0", g_debugFontGlyphs, ' ', 0, 0, 0.03125f, 0.046875f},
        {"font 0", g_debugFontGlyphs, 'A', 0.5625f, 0.0625f, 0.59375f, 0.109375f},
        {"font 3", g_arialBlackFontGlyphs, ' ', 0, 0, 0.019531f, 0.080078f},
        {"font 3", g_arialBlackFontGlyphs, 'A', 0.398438f, 0.09375f, 0.443359f, 0.173828f},
        {"font 4", g_arialSmallFontGlyphs, ' ', 0, 0, 0.011719f, 0.058594f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.character + "'");
        const Glyph* g = Find(c.table, c.character);
        ASSERT_NE(g, nullptr);
        EXPECT_NEAR(g->leftU, c.left, 1e-5);
        EXPECT_NEAR(g->topV, c.top, 1e-5);
        EXPECT_NEAR(g->rightU, c.right, 1e-5);
        EXPECT_NEAR(g->bottomV, c.bottom, 1e-5);
        EXPECT_EQ(g->width, 0);
        EXPECT_EQ(g->height, 0);
    }
}

TEST(FontTablesTest, EveryTableHasThePrintableCharactersInOrderWithOneCellHeight) {
    struct Case {
        const Glyph* table;
        float cellHeight;
        float rowPitch;
        float firstRow;
    } cases[] = {
        {g_debugFontGlyphs, 0.046875f, 0.0625f, 0},
        {g_smallDebugFontGlyphs, 0.0625f, 0.0703125f, 0.5f},
        {g_typewriterFontGlyphs, 0.080078f, 0.09375f, 0},
        {g_arialBlackFontGlyphs, 0.080078f, 0.09375f, 0},
        {g_arialSmallFontGlyphs, 0.058594f, 0.078125f, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Count(c.table), 95);
        for (int i = 0; i < 95; ++i) {
            const Glyph& g = c.table[i];
            EXPECT_EQ(g.character, static_cast<uint32_t>(32 + i));
            EXPECT_NEAR(g.bottomV - g.topV, c.cellHeight, 1e-5);
            float row = (g.topV - c.firstRow) / c.rowPitch;
            EXPECT_NEAR(row, std::round(row), 1e-3) << i;
            EXPECT_GT(g.rightU, g.leftU);
            EXPECT_LE(g.rightU, 1.0f);
        }
    }
}

TEST(FontTablesTest, KerningTablesHoldTheirPairsInRange) {
    struct Case {
        const KerningPair* table;
        int count;
    } cases[] = {
        {g_smallDebugFontKerning, 112}, {g_arialBlackFontKerning, 342}, {g_arialSmallFontKerning, 112}};
    for (const Case& c : cases) {
        EXPECT_EQ(Count(c.table), c.count);
        for (const KerningPair* p = c.table; p->first != 0; ++p) {
            float units = p->adjustment * 512;
            EXPECT_NEAR(units, std::round(units), 1e-4);
            EXPECT_GE(units, -5.0f - 1e-4);
            EXPECT_LE(units, 2.0f + 1e-4);
        }
    }
    EXPECT_FLOAT_EQ(Kerning(g_smallDebugFontKerning, 'T', 'o'), -3.0f / 512);
    EXPECT_FLOAT_EQ(Kerning(g_smallDebugFontKerning, ' ', 'A'), -1.0f / 512);
    EXPECT_FLOAT_EQ(Kerning(g_arialBlackFontKerning, 'A', 'V'), -2.0f / 512);
    EXPECT_LT(Kerning(g_arialSmallFontKerning, 'A', 'V'), 0);
}

// The alpha channel of a 32-bit uncompressed TGA, top row first.
bool ReadAlpha(const std::string& path, int& width, int& height, std::vector<uint8_t>& alpha) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 32)
        return false;
    width = bytes[12] | bytes[13] << 8;
    height = bytes[14] | bytes[15] << 8;
    bool topFirst = (bytes[17] & 0x20) != 0;
    if (bytes.size() < 18 + static_cast<size_t>(width) * height * 4)
        return false;
    alpha.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        int y = topFirst ? row : height - 1 - row;
        for (int x = 0; x < width; ++x)
            alpha[static_cast<size_t>(y) * width + x] =
                bytes[18 + (static_cast<size_t>(row) * width + x) * 4 + 3];
    }
    return true;
}

TEST(FontTablesTest, TexturesHaveInkInsideTheCellsOnly) {
    struct Case {
        const char* file;
        std::vector<const Glyph*> tables;
    } cases[] = {
        {"DebugFont.tga", {g_debugFontGlyphs, g_smallDebugFontGlyphs}},
        {"TypewriterFont.tga", {g_typewriterFontGlyphs}},
        {"ArialBlackFont.tga", {g_arialBlackFontGlyphs}},
        {"ArialSmallFont.tga", {g_arialSmallFontGlyphs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;
        ASSERT_TRUE(ReadAlpha(std::string(KORVANE_GAME_DIR) + "/" + c.file, width, height, alpha));
        EXPECT_TRUE(width == 256 || width == 512);
        std::vector<bool> inCell(alpha.size(), false);
        for (const Glyph* table : c.tables) {
            for (const Glyph* g = table; g->character != 0; ++g) {
                int x0 = static_cast<int>(std::lround(g->leftU * width));
                int x1 = static_cast<int>(std::lround(g->rightU * width)) + 2;
                int y0 = static_cast<int>(std::lround(g->topV * height));
                int y1 = static_cast<int>(std::lround(g->bottomV * height));
                int ink = 0;
                for (int y = y0; y < y1; ++y) {
                    for (int x = x0; x < x1 && x < width; ++x) {
                        inCell[static_cast<size_t>(y) * width + x] = true;
                        ink += alpha[static_cast<size_t>(y) * width + x] > 0;
                    }
                }
                if (g->character != ' ')
                    EXPECT_GT(ink, 0) << "no ink for '" << char(g->character) << "'";
                else
                    EXPECT_EQ(ink, 0);
            }
        }
        int stray = 0;
        for (size_t i = 0; i < alpha.size(); ++i)
            stray += alpha[i] > 0 && !inCell[i];
        EXPECT_EQ(stray, 0);
    }
}

} // namespace
