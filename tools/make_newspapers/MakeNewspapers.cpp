// Sets the twelve newspaper front pages (512 x 384) and cuts each into the game's three pictures: 001 the
// top-left 256 x 256, 002 the top-right, 003 the bottom-left 256 x 128 strip above the bottom-right one.
// Each page: the masthead of the coast's paper, a date line, a headline naming the freed province, a drawing
// of that coast under the allied flag, and columns of the report.
// Usage: make_newspapers <game folder> <folder for the whole pages>
#include "game/warmap/CampaignTables.h"
#include "tools/common/TgaWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 512, kHeight = 384, kHalf = 256, kStrip = 128;
constexpr uint32_t kPaper = 0xFFEDE6D3, kInk = 0xFF1E1A16;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "make_newspapers: %s\n", message.c_str());
    std::exit(1);
}

struct Page {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, kPaper);

    void Blend(int x, int y, uint32_t colour, float alpha) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || alpha <= 0)
            return;
        uint32_t& p = pixels[static_cast<size_t>(y) * kWidth + x];
        auto mix = [&](int shift) {
            float a = static_cast<float>((p >> shift) & 0xFF),
                  b = static_cast<float>((colour >> shift) & 0xFF);
            return static_cast<uint32_t>(std::lround(a + (b - a) * std::min(alpha, 1.0f))) << shift;
        };
        p = 0xFF000000u | mix(16) | mix(8) | mix(0);
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Blend(x, y, colour, 1);
    }
};

class Typeface {
public:
    Typeface(FT_Library library, const char* file, int pixels) {
        std::string path = std::string(KORVANE_FONT_DIR) + "/" + file;
        if (FT_New_Face(library, path.c_str(), 0, &m_face))
            Fail("cannot open " + path);
        FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels));
    }
    ~Typeface() { FT_Done_Face(m_face); }
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    int Width(const std::string& text) const {
        int width = 0;
        for (unsigned char c : text) {
            if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT))
                continue;
            width += static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
        }
        return width;
    }
    int LineHeight() const { return static_cast<int>((m_face->size->metrics.height + 32) >> 6); }
    int Ascent() const { return static_cast<int>((m_face->size->metrics.ascender + 32) >> 6); }

    // Draws the text with its top at y; returns the pen's end.
    int Draw(Page& page, int x, int y, const std::string& text, uint32_t colour) const {
        const int baseline = y + Ascent();
        for (unsigned char c : text) {
            if (FT_Load_Char(m_face, c, FT_LOAD_RENDER))
                continue;
            FT_GlyphSlot g = m_face->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    float a = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
                    page.Blend(x + g->bitmap_left + static_cast<int>(col),
                               baseline - g->bitmap_top + static_cast<int>(row), colour, a);
                }
            x += static_cast<int>((g->advance.x + 32) >> 6);
        }
        return x;
    }
    void DrawCentred(Page& page, int centre, int y, const std::string& text, uint32_t colour) const {
        Draw(page, centre - Width(text) / 2, y, text, colour);
    }
    // Sets the words into lines of at most width pixels from (x, y) down to bottom; returns the words left.
    size_t DrawColumn(Page& page, int x, int y, int width, int bottom, const std::vector<std::string>& words,
                      size_t first) const {
        size_t i = first;
        while (i < words.size() && y + LineHeight() <= bottom) {
            std::string line = words[i++];
            while (i < words.size() && Width(line + " " + words[i]) <= width)
                line += " " + words[i++];
            Draw(page, x, y, line, kInk);
            y += LineHeight();
        }
        return i;
    }

private:
    FT_Face m_face = nullptr;
};

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The freed coast: sky, sea, the province's hills in their own shape, and the allied flag on its pole.
void DrawPicture(Page& page, int x0, int y0, int w, int h, int province) {
    for (int y = 0; y < h; ++y) {
        float t = static_cast<float>(y) / static_cast<float>(h);
        for (int x = 0; x < w; ++x) {
            float fx = static_cast<float>(x) / static_cast<float>(w);
            // The shore line and the hills differ per province.
            float hill = 0.45f + 0.12f * std::sin(fx * (3.0f + province * 0.7f) + province) +
                         0.06f * std::sin(fx * 11.0f + province * 2.1f);
            float sea = 0.72f + 0.05f * std::sin(fx * 5.0f + province);
            uint32_t colour;
            if (t < hill && fx < 0.35f + 0.5f * ((province * 37) % 10) / 10.0f)
                colour = t < hill - 0.02f ? 0xFFB8B09C : 0xFF4A4238; // sky, hill outline
            else if (t < hill)
                colour = 0xFFC9C1AC;
            else if (t < sea)
                colour = 0xFF7C7262; // land
            else
                colour = ((x + y * 3) % 7 < 2) ? 0xFF5E5649 : 0xFF8C8472; // sea with hatching
            page.Blend(x0 + x, y0 + y, colour, 1);
        }
    }
    // The flag on its pole, on the highest hill.
    int poleX = x0 + w / 3 + (province * 11) % (w / 3);
    int poleTop = y0 + h / 8, poleBottom = y0 + h * 5 / 8;
    page.Fill(poleX, poleTop, poleX + 2, poleBottom, kInk);
    int fw = w / 4, fh = h / 6;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            float wave = 2.0f * std::sin(static_cast<float>(x) * 0.25f);
            int py = poleTop + y + static_cast<int>(wave);
            bool cross = std::abs(y - fh / 2) < 2 || std::abs(x - fw / 3) < 2;
            page.Blend(poleX + 2 + x, py, cross ? 0xFF2C2620 : 0xFFF4EFE2, 1);
        }
    // A frame round the picture.
    page.Fill(x0, y0, x0 + w, y0 + 1, kInk);
    page.Fill(x0, y0 + h - 1, x0 + w, y0 + h, kInk);
    page.Fill(x0, y0, x0 + 1, y0 + h, kInk);
    page.Fill(x0 + w - 1, y0, x0 + w, y0 + h, kInk);
}

const char* const kMonths[12] = {"March",     "April",   "May",      "June",     "July",    "August",
                                 "September", "October", "November", "December", "January", "February"};

Page ComposePage(FT_Library library, int province) {
    Page page;
    const std::string region = campaign::kRegionNames[province];
    Typeface masthead(library, "DejaVuSerif-Bold.ttf", 34);
    Typeface dateLine(library, "DejaVuSerif-Italic.ttf", 11);
    Typeface headline(library, "DejaVuSerifCondensed-Bold.ttf", 30);
    Typeface body(library, "DejaVuSerif.ttf", 9);
    Typeface caption(library, "DejaVuSerif-Italic.ttf", 9);

    masthead.DrawCentred(page, kWidth / 2, 8, "The Coastal Herald", kInk);
    page.Fill(12, 50, kWidth - 12, 52, kInk);
    char date[96];
    std::snprintf(date, sizeof date, "No. %d  -  %d %s  -  Price one penny", 1041 + province * 9,
                  3 + (province * 7) % 25, kMonths[province]);
    dateLine.DrawCentred(page, kWidth / 2, 54, date, kInk);
    page.Fill(12, 69, kWidth - 12, 70, kInk);
    headline.DrawCentred(page, kWidth / 2, 74, Upper(region) + " IS FREE!", kInk);
    page.Fill(12, 114, kWidth - 12, 115, kInk);

    // The picture to the left, its caption below it; the columns beside and under it.
    const int picX = 14, picY = 122, picW = 236, picH = 150;
    DrawPicture(page, picX, picY, picW, picH, province);
    caption.Draw(page, picX, picY + picH + 3, "The allied flag flies again over " + region + ".", kInk);

    std::string report =
        "Our gunners drove the enemy from " + region +
        " yesterday after a day and a night of heavy fighting along the shore. The invaders came by sea and "
        "by air, with landing craft, bombers and fast patrol boats, but the batteries on the cliffs held and "
        "sent them back. By dawn not one enemy soldier was left on the beaches. The people of " +
        region +
        " came out of the cellars to cheer the gun crews as the flag went up over the harbour. The "
        "commander praised every man and woman at the guns and promised that the next province will not wait "
        "long. Fishing boats will sail again this week, and the schools will open on Monday. In the town "
        "square a band played until late into the night, and the baker gave bread away to every passer-by. "
        "The enemy still holds the rest of the coast, and their fleet is said to gather off the Iron Isle. "
        "Our correspondent at the front reports that the crews are tired but proud, and ready for what comes "
        "next. Readers who wish to send parcels to the gunners may leave them at the post office.";
    std::vector<std::string> words = Words(report);
    size_t next = body.DrawColumn(page, 262, 122, 112, kHeight - 10, words, 0);
    page.Fill(380, 122, 381, kHeight - 10, kInk);
    next = body.DrawColumn(page, 388, 122, 112, kHeight - 10, words, next);
    if (next < words.size())
        body.DrawColumn(page, picX, picY + picH + 18, picW, kHeight - 10, words, next);
    return page;
}

std::vector<uint32_t> Cut(const Page& page, int x0, int y0, int w, int h) {
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(w) * h);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            out.push_back(page.pixels[static_cast<size_t>(y) * kWidth + x]);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_newspapers <game folder> <folder for the whole pages>\n");
        return 2;
    }
    const std::filesystem::path game = argv[1], pages = argv[2];
    std::filesystem::create_directories(game / "Newspapers");
    std::filesystem::create_directories(pages);
    FT_Library library;
    if (FT_Init_FreeType(&library))
        Fail("FreeType did not start");
    for (int province = 0; province < campaign::kProvinceCount; ++province) {
        const Page page = ComposePage(library, province);
        const std::string stem = campaign::kPageSetNames[province];
        std::vector<uint32_t> bottom = Cut(page, 0, kHalf, kHalf, kStrip);
        std::vector<uint32_t> right = Cut(page, kHalf, kHalf, kHalf, kStrip);
        bottom.insert(bottom.end(), right.begin(), right.end());
        const std::vector<uint32_t> pictures[3] = {Cut(page, 0, 0, kHalf, kHalf),
                                                   Cut(page, kHalf, 0, kHalf, kHalf), bottom};
        for (int i = 0; i < 3; ++i) {
            char name[96];
            std::snprintf(name, sizeof name, "%s %03d.tga", stem.c_str(), i + 1);
            if (!tools::WriteTga((game / "Newspapers" / name).string(), kHalf, kHalf, pictures[i]))
                Fail(std::string("cannot write ") + name);
        }
        if (!tools::WriteTga((pages / (stem + ".tga")).string(), kWidth, kHeight, page.pixels))
            Fail("cannot write the page " + stem);
    }
    FT_Done_FreeType(library);
    return 0;
}
