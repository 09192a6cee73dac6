// Fonts and text objects on the recording device: font preparation, measuring, glyph quads with and
// without shadow, kerning and line breaks, the text buffer, alpha, draw items and fades on real time.
#include "engine/text/TextManager.h"

#include "engine/core/Log.h"
#include "engine/render/RenderItem.h"
#include "engine/render/Texture.h"
#include "engine/text/TextObject.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/TextBounds.h"
#include "tests/support/engine/TextTestFixture.h"

#include <cstring>
#include <string>
#include <vector>

using platform::headless::CallKind;
using platform::headless::RecordedCall;

namespace {

struct Quad {
    float left, top, right, bottom;
    platform::Argb colour;
    float u0, v0, u1, v1;
};

// Two 8-texel glyphs A and B (10 pixels once widened) on the 256-texel font texture, and a pair A-B that
// moves B 2 pixels closer.
Glyph g_fixtureGlyphs[] = {
    {'A', 0.0f, 0.5f, 8.0f / 256, 0.5625f, 0, 0},
    {'B', 16.0f / 256, 0.5f, 24.0f / 256, 0.5625f, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
};
const KerningPair g_fixtureKerning[] = {{'A', 'B', -4.0f / 512}, {0, 0, 0}};

class TextManagerTest : public TextTestFixture {
protected:
    void SetUp() override {
        TextTestFixture::SetUp();
        LogLines().clear();
        text = new TextManager(textures, device.get());
        engine->AddChild(text);
        ASSERT_EQ(text->AddFont("DebugFont.tga", g_debugFontGlyphs, nullptr), 0);
        ASSERT_EQ(text->AddFont("DebugFont.tga", g_smallDebugFontGlyphs, g_smallDebugFontKerning), 1);
        fixtureFont = text->AddFont("DebugFont.tga", g_fixtureGlyphs, g_fixtureKerning);
        ASSERT_EQ(fixtureFont, 2);
    }
    // Draws one text object through its draw item and returns the quads it drew, in drawing order.
    std::vector<Quad> Draw(TextObject* object, int* triangles = nullptr, int* calls = nullptr) {
        device->ClearCalls();
        int drawn = object->GetRenderItem() ? text->Render(object->GetRenderItem()) : 0;
        if (triangles)
            *triangles = drawn;
        if (calls)
            *calls = 0;
        std::vector<Quad> quads;
        for (const RecordedCall& call : device->Calls()) {
            if (call.kind != CallKind::DrawIndexedPrimitive)
                continue;
            if (calls)
                ++*calls;
            EXPECT_EQ(call.vertexStride, 28u);
            size_t count = call.indices.size() / 6;
            EXPECT_EQ(call.indices.size(), count * 6);
            EXPECT_GE(call.vertices.size(), count * 4 * 28);
            for (size_t q = 0; q < count && (q + 1) * 4 * 28 <= call.vertices.size(); ++q) {
                // Each quad is two triangles over its own four vertices.
                const uint16_t b = static_cast<uint16_t>(q * 4);
                EXPECT_EQ(std::vector<uint16_t>(call.indices.begin() + static_cast<long>(q * 6),
                                                call.indices.begin() + static_cast<long>(q * 6 + 6)),
                          (std::vector<uint16_t>{b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3),
                                                 uint16_t(b + 2), uint16_t(b + 1)}));
                const uint8_t* v = call.vertices.data() + q * 4 * 28;
                auto f = [&](int vertex, int offset) {
                    float value;
                    std::memcpy(&value, v + vertex * 28 + offset, 4);
                    return value;
                };
                platform::Argb colour;
                std::memcpy(&colour, v + 16, 4);
                EXPECT_EQ(f(0, 8), 0.5f);  // z
                EXPECT_EQ(f(0, 12), 0.5f); // rhw
                quads.push_back(
                    {f(0, 0), f(0, 4), f(3, 0), f(3, 4), colour, f(0, 20), f(0, 24), f(3, 20), f(3, 24)});
            }
        }
        return quads;
    }

    LogCapture logCapture;
    TextManager* text = nullptr;
    int fixtureFont = -1;
};

TEST_F(TextManagerTest, AddFontWidensEachCellByTwoTexelsAndMeasuresTheFont) {
    struct Case {
        int font;
        char character;
        float tableWidth;
        float height;
    } cases[] = {
        {0, ' ', 8, 12},
        {0, 'A', 8, 12},
        {1, 'A', (g_smallDebugFontGlyphs['A' - 32].rightU - g_smallDebugFontGlyphs['A' - 32].leftU) * 256,
         16},
        {2, 'B', 8, 16},
    };
    for (const Case& c : cases) {
        const Glyph* glyph = text->FindGlyph(text->GetFont(c.font), c.character);
        ASSERT_NE(glyph, nullptr);
        EXPECT_FLOAT_EQ(glyph->width, c.tableWidth + 2) << c.font << c.character;
        EXPECT_FLOAT_EQ(glyph->height, c.height);
    }
    EXPECT_EQ(text->GetFontHeight(0), 12);
    EXPECT_EQ(text->GetFontHeight(1), 16);
    EXPECT_EQ(text->GetFontHeight(7), 0);
    EXPECT_EQ(text->FindGlyph(text->GetFont(2), 'C'), nullptr);
    EXPECT_EQ(text->FindGlyph(text->GetFont(0), 'A' + 256), text->FindGlyph(text->GetFont(0), 'A'));
    // The compiled-in table is left as it was, so it can be added again.
    EXPECT_FLOAT_EQ(g_debugFontGlyphs['A' - 32].rightU, 0.59375f);

    WriteText("Broken.tga", std::string("TGA"));
    EXPECT_EQ(text->AddFont("Broken.tga", g_debugFontGlyphs, nullptr), -1);
    EXPECT_EQ(text->GetFontCount(), 3);
}

TEST_F(TextManagerTest, MeasuresGlyphWidthsLessTwoPerSuccessorWithoutKerningOrLines) {
    const Font* font1 = text->GetFont(1);
    float a = text->FindGlyph(font1, 'A')->width;
    float b = text->FindGlyph(font1, 'B')->width;
    struct Case {
        int font;
        const char* text;
        float width;
        float height;
    } cases[] = {
        {1, "AB", a + b - 2, 16}, {1, "A\nB", a + b - 4, 16}, {1, "", 0, 0},  {1, "A", a, 16},
        {2, "AB", 18, 16},        {2, "ACB", 16, 16},         {2, "C", 0, 0},
    };
    for (const Case& c : cases) {
        float width = -1, height = -1;
        text->MeasureText(text->GetFont(c.font), c.text, &width, &height);
        EXPECT_FLOAT_EQ(width, c.width) << c.text;
        EXPECT_FLOAT_EQ(height, c.height) << c.text;
    }
    EXPECT_FLOAT_EQ(text->GetKerning(font1, 'T', 'o'), -1.5f);
    EXPECT_FLOAT_EQ(text->GetKerning(font1, ' ', 'A'), -0.5f);
    EXPECT_FLOAT_EQ(text->GetKerning(text->GetFont(2), 'A', 'B'), -2.0f);
    EXPECT_FLOAT_EQ(text->GetKerning(text->GetFont(2), 'B', 'A'), 0.0f);
    EXPECT_FLOAT_EQ(text->GetKerning(text->GetFont(0), 'T', 'o'), 0.0f);
}

TEST_F(TextManagerTest, GlyphQuadsWithAndWithoutShadow) {
    TextObject* object = text->CreateText(fixtureFont, 16);
    object->SetText("AB");
    object->x = 10;
    object->y = 20;
    object->SetColor(10, 20, 30, 200);
    object->SetShadowColor(1, 2, 3, 255);

    int triangles = 0;
    std::vector<Quad> quads = Draw(object, &triangles);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(triangles, 4);
    // A at the origin plus the offset (1, 1); B one advance (10 - 2) and the kerning (-2) further.
    EXPECT_FLOAT_EQ(quads[0].left, 11.5f);
    EXPECT_FLOAT_EQ(quads[0].top, 21.5f);
    EXPECT_FLOAT_EQ(quads[0].right, 21.5f);
    EXPECT_FLOAT_EQ(quads[0].bottom, 37.5f);
    EXPECT_FLOAT_EQ(quads[1].left, 17.5f);
    EXPECT_EQ(quads[0].colour, 0xC80A141Eu);
    EXPECT_FLOAT_EQ(quads[1].u0, 16.0f / 256);
    EXPECT_FLOAT_EQ(quads[1].u1, 26.0f / 256);
    EXPECT_FLOAT_EQ(quads[1].v0, 0.5f);
    EXPECT_FLOAT_EQ(quads[1].v1, 0.5625f);
    // The font texture on stage 0, point-sampled and clamped, blended by alpha.
    using platform::RenderState;
    using platform::TextureStageState;
    EXPECT_EQ(device->GetTexture(0), text->GetFont(fixtureFont)->texture->GetDeviceTexture());
    EXPECT_NE(device->GetTextureStageState(0, TextureStageState::MagFilter),
              static_cast<uint32_t>(platform::TextureFilter::Linear));
    EXPECT_EQ(device->GetTextureStageState(0, TextureStageState::AddressU),
              static_cast<uint32_t>(platform::TextureAddress::Clamp));
    EXPECT_EQ(device->GetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::SrcBlend),
              static_cast<uint32_t>(platform::BlendFactor::SrcAlpha));

    object->shadow = true;
    quads = Draw(object, &triangles);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(triangles, 8);
    EXPECT_FLOAT_EQ(quads[0].left, 12.5f);
    EXPECT_FLOAT_EQ(quads[0].top, 22.5f);
    EXPECT_FLOAT_EQ(quads[1].left, 18.5f);
    EXPECT_EQ(quads[0].colour, 0xFF010203u);
    EXPECT_EQ(quads[1].colour, 0xFF010203u);
    EXPECT_FLOAT_EQ(quads[2].left, 11.5f);
    EXPECT_EQ(quads[2].colour, 0xC80A141Eu);

    object->shadowOffsetX = 3;
    object->shadowOffsetY = -1;
    quads = Draw(object);
    EXPECT_FLOAT_EQ(quads[0].left, 16.5f);
    EXPECT_FLOAT_EQ(quads[0].top, 18.5f);
    EXPECT_FLOAT_EQ(quads[2].left, 13.5f);
    delete object;
}

TEST_F(TextManagerTest, EachTextIsOneDrawCallUpToTheLargestBuffer) {
    // Short, longer than the first buffer (it grows), and longer than 16-bit indices can name (two calls).
    struct Case {
        int characters;
        int calls;
    } cases[] = {{2, 1}, {300, 1}, {9000, 2}};
    for (const Case& c : cases) {
        TextObject* object = text->CreateText(fixtureFont, 16);
        object->SetText(std::string(static_cast<size_t>(c.characters), 'A').c_str());
        object->shadow = true;
        object->x = 10;
        object->y = 20;
        int triangles = 0, calls = 0;
        std::vector<Quad> quads = Draw(object, &triangles, &calls);
        EXPECT_EQ(calls, c.calls) << c.characters;
        ASSERT_EQ(quads.size(), static_cast<size_t>(2 * c.characters)) << c.characters;
        EXPECT_EQ(triangles, 4 * c.characters);
        // Shadows first, each A one advance (10 - 2) after the last; then the text, 1 pixel up and left.
        size_t last = quads.size() - 1, lastShadow = static_cast<size_t>(c.characters) - 1;
        EXPECT_FLOAT_EQ(quads[lastShadow].left, 12.5f + 8.0f * static_cast<float>(lastShadow));
        EXPECT_EQ(quads[lastShadow].colour, object->GetShadowColor());
        EXPECT_FLOAT_EQ(quads[last].left, 11.5f + 8.0f * static_cast<float>(lastShadow));
        EXPECT_FLOAT_EQ(quads[last].top, 21.5f);
        EXPECT_EQ(quads[last].colour, object->GetColor());
        delete object;
    }
}

TEST_F(TextManagerTest, LineBreaksReturnToTheLeftEdgeOneFontHeightLower) {
    TextObject* object = text->CreateText(fixtureFont, 16);
    object->SetText("AB\nBA");
    object->x = 100;
    object->y = 50;
    object->shadow = true;
    std::vector<Quad> quads = Draw(object);
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_FLOAT_EQ(quads[2].left, 102.5f); // shadow, second line
    EXPECT_FLOAT_EQ(quads[2].top, 68.5f);
    EXPECT_FLOAT_EQ(quads[6].left, 101.5f); // text, second line
    EXPECT_FLOAT_EQ(quads[6].top, 67.5f);
    EXPECT_FLOAT_EQ(quads[7].left, 109.5f); // no kerning for B-A

    object->centred = true;
    object->SetText("AB");
    quads = Draw(object);
    EXPECT_FLOAT_EQ(quads[2].left, 100 - 9 + 1.5f);
    EXPECT_FLOAT_EQ(quads[2].top, 50 - 8 + 1.5f);
    delete object;
}

// The layout tests measure every screen's texts with DrawnTextBox instead of drawing them: its box is the
// one the quads Render draws cover, with kerning, line breaks, centring and the shadow.
TEST_F(TextManagerTest, TheDrawnTextBoxHoldsExactlyTheQuadsRenderDraws) {
    struct Case {
        int font;
        const char* text;
        float x, y;
        bool centred;
        bool shadow;
    } cases[] = {
        {fixtureFont, "AB", 10, 20, false, false},     {fixtureFont, "ABBA", 100, 50, true, false},
        {fixtureFont, "AB\nBAB", 7, 9, false, true},   {fixtureFont, "A\nABB\nB", 60.5f, 40.5f, true, true},
        {1, "Type over the coast", 3, 4, false, true}, {1, "T\noVA", 200, 100, true, false},
        {0, "Host IP: 10.0.0.1", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextObject* object = text->CreateText(c.font, 64);
        object->SetText(c.text);
        object->x = c.x;
        object->y = c.y;
        object->centred = c.centred;
        object->shadow = c.shadow;
        object->Refresh();
        PixelBox drawn;
        for (const Quad& q : Draw(object))
            drawn.Add(q.left - 0.5f, q.top - 0.5f, q.right - 0.5f, q.bottom - 0.5f);
        PixelBox box = DrawnTextBox(*text, *object);
        ASSERT_FALSE(drawn.empty);
        EXPECT_EQ(box.Describe(), drawn.Describe());
        delete object;
    }
}

TEST_F(TextManagerTest, TextBufferOperations) {
    TextObject* object = text->CreateText(1, 8);
    EXPECT_STREQ(object->GetText(), "");
    EXPECT_EQ(object->GetWidth(), 0);
    object->Printf("%s-%d", "abcdefghijklmn", 12345);
    EXPECT_STREQ(object->GetText(), "abcdefg");
    EXPECT_EQ(object->GetCapacity(), 8);
    float width, height;
    text->MeasureText(text->GetFont(1), "abcdefg", &width, &height);
    EXPECT_FLOAT_EQ(object->GetWidth(), width);

    object->SetText("a much longer text than eight");
    EXPECT_STREQ(object->GetText(), "a much longer text than eight");
    EXPECT_EQ(object->GetCapacity(), 30);
    object->SetText("ab");
    object->AppendChar('c');
    EXPECT_STREQ(object->GetText(), "abc");
    object->DeleteLastChar();
    object->DeleteLastChar();
    object->DeleteLastChar();
    object->DeleteLastChar();
    EXPECT_STREQ(object->GetText(), "");
    EXPECT_EQ(object->GetWidth(), 0);

    TextObject* tiny = text->CreateText(1, 1);
    for (char c : std::string("grows"))
        tiny->AppendChar(c);
    EXPECT_STREQ(tiny->GetText(), "grows");
    delete tiny;
    delete object;
}

TEST_F(TextManagerTest, AlphaAndVisibilityDecideTheDrawItem) {
    TextObject* object = text->CreateText(1, 32);
    ASSERT_NE(object->GetRenderItem(), nullptr);
    EXPECT_EQ(object->GetRenderItem()->mode, kRenderOverlay);
    EXPECT_EQ(object->GetRenderItem()->owner, text);
    EXPECT_EQ(object->GetRenderItem()->ownerValue, reinterpret_cast<intptr_t>(object));
    EXPECT_EQ(object->GetRenderItem()->texture, text->GetFont(1)->texture);

    object->depth = 997;
    object->Refresh();
    EXPECT_FLOAT_EQ(object->GetRenderItem()->position.z, 997);

    object->SetColor(255, 0, 0, 128);
    object->SetAlpha(0);
    EXPECT_TRUE(object->IsHidden());
    EXPECT_EQ(object->GetRenderItem(), nullptr);
    EXPECT_EQ(object->GetColor(), 0x00FF0000u);
    EXPECT_EQ(object->GetShadowColor(), 0x00000000u);
    object->SetAlpha(1);
    EXPECT_NE(object->GetRenderItem(), nullptr);
    EXPECT_EQ(object->GetColor(), 0x01FF0000u);

    object->visible = false;
    object->Refresh();
    EXPECT_EQ(object->GetRenderItem(), nullptr);
    object->SetColorARGB(0xFF00FF00);
    EXPECT_EQ(object->GetRenderItem(), nullptr);
    object->visible = true;
    object->SetColorARGB(0x0000FF00);
    EXPECT_EQ(object->GetRenderItem(), nullptr);
    object->SetColorARGB(0x8000FF00);
    EXPECT_NE(object->GetRenderItem(), nullptr);

    EXPECT_EQ(text->GetTexts().size(), 1u);
    delete object;
    EXPECT_TRUE(text->GetTexts().empty());
}

TEST_F(TextManagerTest, FadesRunOnRealTimeWhileTheGameIsPaused) {
    TextObject* object = text->CreateText(1, 32);
    engine->SetPaused(true);
    object->FadeAlpha(1, 3, 255, 0);
    struct Step {
        float until;
        int alpha;
        bool hasItem;
    } steps[] = {
        {0.875f, 255, true}, {1.0f, 255, true}, {2.0f, 127, true}, {3.0f, 0, false}, {4.0f, 0, false}};
    float now = 0;
    for (const Step& step : steps) {
        RunFramesFor(step.until - now);
        now = step.until;
        EXPECT_EQ(static_cast<int>(object->GetColor() >> 24), step.alpha) << step.until;
        EXPECT_EQ(object->GetRenderItem() != nullptr, step.hasItem) << step.until;
    }
    EXPECT_EQ(engine->GetGameTime(), 0.0f);

    object->FadeAlpha(0, 1, 0, 255);
    RunFramesFor(0.5f);
    EXPECT_EQ(static_cast<int>(object->GetColor() >> 24), 127);
    EXPECT_NE(object->GetRenderItem(), nullptr);
    delete object;
}

TEST_F(TextManagerTest, AFontIndexThatNamesNoFontFallsBackToFontZero) {
    struct Case {
        int index;
        int expectedFont;
        bool logged;
    } cases[] = {{1, 1, false}, {3, 0, true}, {-1, 0, true}, {99, 0, true}};
    for (const Case& c : cases) {
        LogLines().clear();
        TextObject* object = text->CreateText(c.index, 16);
        EXPECT_EQ(object->GetFont(), text->GetFont(c.expectedFont)) << c.index;
        EXPECT_EQ(!LogLines().empty(), c.logged) << c.index;
        delete object;
    }
}

} // namespace
