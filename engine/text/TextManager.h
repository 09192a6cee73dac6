// Fonts and text overlays. The TextManager owns the bitmap fonts (a texture with its compiled-in glyph
// table and optional kerning table) and every TextObject. A visible text holds one screen-overlay item of
// the engine's draw list; the engine calls the manager's Render for it, which writes the text's glyphs (and
// its optional drop shadow) as pre-transformed quads into one shared buffer and draws them in one call.
// Lifetime: a child of the engine from Engine::Init until the engine deletes its children.
#pragma once

#include "engine/core/SceneNode.h"
#include "engine/text/FontTables.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/math/MathTypes.h"

#include <memory>
#include <string>
#include <vector>

class Texture;
class TextureManager;
class TextObject;

struct Font {
    std::string textureFile;
    Texture* texture = nullptr;
    // The prepared copy of the compiled-in table (cells widened, sizes computed), ending with character 0.
    std::vector<Glyph> glyphs;
    const KerningPair* kerning = nullptr; // may be null
    int height = 0;                       // pixels
    int textureWidth = 0;
};

class TextManager : public SceneNode {
public:
    static constexpr int kFontCount = 5;

    // Makes the shared quad buffers on the device (g_device when null); fonts are loaded through textures.
    explicit TextManager(TextureManager* textures, platform::GraphicsDevice* device = nullptr);
    // Deletes its texts and releases the font textures.
    ~TextManager() override;

    // Loads the texture (never scaled down), prepares a copy of the glyph table and appends the font.
    // Returns the font index, or -1 when the texture cannot be loaded.
    int AddFont(const char* textureFile, const Glyph* glyphs, const KerningPair* kerning);
    // A new text object of that font with an empty text in a buffer of capacity bytes, white, with an opaque
    // black shadow switched off, no fade, holding its draw item. An index that names no font falls back to
    // font 0 (logged).
    TextObject* CreateText(int fontIndex, int capacity);
    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }
    Font* GetFont(int index) const;

    // Width and height of a text in pixels: glyph widths less 2 per character that has a successor, height
    // of the last character that has a glyph; kerning and line breaks do not count.
    void MeasureText(const Font* font, const char* text, float* width, float* height) const;
    int GetFontHeight(int fontIndex) const;
    // The first glyph whose character byte matches, or null.
    const Glyph* FindGlyph(const Font* font, int character) const;
    // The pen adjustment in pixels between two characters; 0 without a table or a matching pair.
    float GetKerning(const Font* font, int character, int next) const;
    // Draws one glyph quad with its top-left corner at (x, y) on its own; returns false when nothing could be
    // drawn.
    bool DrawGlyph(float x, float y, float z, platform::Argb colour, const Glyph* glyph);

    // Advances every text object's fade; the update is not passed on.
    void Update(float dt) override;
    // Draws the text object named by the item's owner value; returns the triangles drawn.
    int Render(RenderItem* item) override;

    // Called by TextObject's destructor.
    void Forget(TextObject* text);
    const std::vector<TextObject*>& GetTexts() const { return m_texts; }

private:
    // Makes the shared buffers hold at least quads glyph quads (at most the largest size); false when there
    // are no buffers.
    bool ReserveQuads(int quads);

    TextureManager* m_textures;
    platform::GraphicsDevice* m_device;
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::vector<TextObject*> m_texts;
    std::unique_ptr<platform::IndexBuffer> m_indices;
    std::unique_ptr<platform::VertexBuffer> m_vertices;
    platform::VertexFormat m_format;
    int m_quadCapacity = 0;
};
