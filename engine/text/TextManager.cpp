// Fonts, text measurement and glyph drawing.
#include "engine/text/TextManager.h"

#include "engine/core/Log.h"
#include "engine/core/ProfileCounter.h"
#include "engine/render/RenderItem.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ScreenVertex.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "engine/text/TextObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kTextVertexBytes = kScreenVertexBytes;
constexpr uint32_t kQuadBytes = 4 * kTextVertexBytes;
constexpr uint16_t kTextQuadIndices[6] = {0, 1, 2, 3, 2, 1};
// The shared buffers start with room for this many glyph quads and grow (doubling) up to the most that
// 16-bit indices can name; a longer text is drawn in several calls.
constexpr int kFirstQuadCapacity = 256;
constexpr int kMaxQuadCapacity = 16384;

// The glyph's quad with its top-left corner at (x, y), pixel-aligned as the font's texels are.
void WriteGlyphQuad(ScreenVertex* v, float x, float y, float z, platform::Argb colour, const Glyph* glyph) {
    float left = x + 0.5f;
    float top = y + 0.5f;
    float right = std::floor(x + glyph->width + 0.5f) + 0.5f;
    float bottom = std::floor(y + glyph->height + 0.5f) + 0.5f;
    v[0] = {left, top, z, 0.5f, colour, glyph->leftU, glyph->topV};
    v[1] = {right, top, z, 0.5f, colour, glyph->rightU, glyph->topV};
    v[2] = {left, bottom, z, 0.5f, colour, glyph->leftU, glyph->bottomV};
    v[3] = {right, bottom, z, 0.5f, colour, glyph->rightU, glyph->bottomV};
}

} // namespace

TextManager::TextManager(TextureManager* textures, platform::GraphicsDevice* device)
    : m_textures(textures), m_device(device ? device : g_device) {
    m_format = ScreenVertexFormat();
    ReserveQuads(kFirstQuadCapacity);
}

bool TextManager::ReserveQuads(int quads) {
    if (!m_device)
        return false;
    quads = std::min(quads, kMaxQuadCapacity);
    if (m_vertices && m_indices && m_quadCapacity >= quads)
        return true;
    int capacity = std::max(m_quadCapacity, kFirstQuadCapacity);
    while (capacity < quads)
        capacity *= 2;
    capacity = std::min(capacity, kMaxQuadCapacity);
    auto indices = m_device->CreateIndexBuffer(static_cast<uint32_t>(capacity) * sizeof kTextQuadIndices,
                                               platform::kUsageWriteOnly, platform::MemoryPool::Managed);
    auto vertices =
        m_device->CreateVertexBuffer(static_cast<uint32_t>(capacity) * kQuadBytes, platform::kUsageWriteOnly,
                                     m_format, platform::MemoryPool::Managed);
    auto* bits = indices ? static_cast<uint16_t*>(indices->Lock(0, 0, 0)) : nullptr;
    if (!bits || !vertices)
        return m_vertices && m_indices;
    for (int q = 0; q < capacity; ++q)
        for (int i = 0; i < 6; ++i)
            bits[q * 6 + i] = static_cast<uint16_t>(q * 4 + kTextQuadIndices[i]);
    indices->Unlock();
    m_indices = std::move(indices);
    m_vertices = std::move(vertices);
    m_quadCapacity = capacity;
    return true;
}

TextManager::~TextManager() {
    while (!m_texts.empty())
        delete m_texts.back();
    for (const std::unique_ptr<Font>& font : m_fonts)
        if (font->texture)
            font->texture->Release();
    m_vertices.reset();
    m_indices.reset();
}

int TextManager::AddFont(const char* textureFile, const Glyph* glyphs, const KerningPair* kerning) {
    Texture* texture = m_textures ? m_textures->LoadTexture(textureFile, true) : nullptr;
    if (!texture)
        return -1;
    auto font = std::make_unique<Font>();
    font->textureFile = textureFile;
    font->texture = texture;
    font->kerning = kerning;
    float width = static_cast<float>(texture->GetWidth());
    float height = static_cast<float>(texture->GetHeight());
    float inverse = width != 0 ? 1.0f / width : 1.0f;
    font->textureWidth = texture->GetWidth();
    float tallest = 0;
    for (const Glyph* g = glyphs; g->character != 0; ++g) {
        Glyph prepared = *g;
        prepared.rightU += 2 * inverse;
        prepared.width = (prepared.rightU - prepared.leftU) * width;
        prepared.height = (prepared.bottomV - prepared.topV) * height;
        tallest = std::max(tallest, prepared.height);
        font->glyphs.push_back(prepared);
    }
    font->glyphs.push_back(Glyph{0, 0, 0, 0, 0, 0, 0});
    font->height = static_cast<int>(tallest);
    m_fonts.push_back(std::move(font));
    return static_cast<int>(m_fonts.size()) - 1;
}

Font* TextManager::GetFont(int index) const {
    if (index < 0 || index >= static_cast<int>(m_fonts.size()))
        return nullptr;
    return m_fonts[index].get();
}

TextObject* TextManager::CreateText(int fontIndex, int capacity) {
    Font* font = GetFont(fontIndex);
    if (!font) {
        Log("CreateText: there is no font %d, using font 0", fontIndex);
        font = GetFont(0);
    }
    auto* text = new TextObject(this, font, capacity);
    text->SetColor(255, 255, 255, 255);
    text->SetShadowColor(0, 0, 0, 255);
    text->Refresh();
    m_texts.push_back(text);
    return text;
}

void TextManager::Forget(TextObject* text) {
    auto it = std::find(m_texts.begin(), m_texts.end(), text);
    if (it != m_texts.end())
        m_texts.erase(it);
}

void TextManager::MeasureText(const Font* font, const char* text, float* width, float* height) const {
    *width = 0;
    *height = 0;
    if (!font)
        return;
    for (const char* p = text; *p; ++p) {
        if (const Glyph* glyph = FindGlyph(font, static_cast<unsigned char>(*p))) {
            *width += glyph->width;
            *height = glyph->height;
        }
        if (p[1])
            *width -= 2;
    }
}

int TextManager::GetFontHeight(int fontIndex) const {
    const Font* font = GetFont(fontIndex);
    return font ? font->height : 0;
}

const Glyph* TextManager::FindGlyph(const Font* font, int character) const {
    if (!font)
        return nullptr;
    uint8_t wanted = static_cast<uint8_t>(character);
    for (const Glyph& glyph : font->glyphs) {
        if (glyph.character == 0)
            break;
        if (static_cast<uint8_t>(glyph.character) == wanted)
            return &glyph;
    }
    return nullptr;
}

float TextManager::GetKerning(const Font* font, int character, int next) const {
    if (!font || !font->kerning)
        return 0;
    uint8_t first = static_cast<uint8_t>(character);
    uint8_t second = static_cast<uint8_t>(next);
    for (const KerningPair* pair = font->kerning; pair->first != 0; ++pair) {
        if (pair->first == first && pair->second == second)
            return pair->adjustment * static_cast<float>(font->textureWidth);
    }
    return 0;
}

bool TextManager::DrawGlyph(float x, float y, float z, platform::Argb colour, const Glyph* glyph) {
    if (!m_device || !m_vertices || !m_indices)
        return false;
    auto* v = static_cast<ScreenVertex*>(m_vertices->Lock(0, kQuadBytes, 0));
    if (!v)
        return false;
    WriteGlyphQuad(v, x, y, z, colour, glyph);
    m_vertices->Unlock();
    m_device->SetVertexFormat(m_format);
    m_device->SetStreamSource(m_vertices.get(), kTextVertexBytes);
    m_device->SetIndices(m_indices.get(), 0);
    m_device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 4, 0, 2);
    g_drawCallCounter.Add(1);
    return true;
}

void TextManager::Update(float) {
    for (TextObject* text : m_texts)
        text->UpdateFade();
}

int TextManager::Render(RenderItem* item) {
    auto* text = reinterpret_cast<TextObject*>(item->ownerValue);
    if (!text || !m_device)
        return 0;
    const Font* font = text->GetFont();
    if (!font)
        return 0;
    const char* characters = text->GetText();
    int passes = text->shadow ? 2 : 1;
    // Every glyph of both passes goes into the shared buffer, then one draw call takes them all (the
    // shadow's quads first, so the text lies over its shadow as if drawn after it).
    if (!ReserveQuads(static_cast<int>(std::strlen(characters)) * passes) || !m_vertices || !m_indices)
        return 0;
    m_device->SetVertexFormat(m_format);
    m_device->SetStreamSource(m_vertices.get(), kTextVertexBytes);
    m_device->SetIndices(m_indices.get(), 0);
    if (font->texture && g_renderStateCache) {
        g_renderStateCache->SetTextureStage(0, font->texture, 0, 1);
        g_renderStateCache->SetTextureStage(1, nullptr, -1, -1);
        g_renderStateCache->SetStates(1, RenderStateCache::kAlpha, RenderStateCache::kDepthLessEqual, 1,
                                      RenderStateCache::kCullCounterClockwise, -1,
                                      RenderStateCache::kVertexColours);
    }

    ScreenVertex* vertices = nullptr;
    int queued = 0;
    int triangles = 0;
    auto flush = [&]() {
        if (vertices) {
            m_vertices->Unlock();
            vertices = nullptr;
        }
        if (queued == 0)
            return;
        m_device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0,
                                       static_cast<uint32_t>(queued * 4), 0,
                                       static_cast<uint32_t>(queued * 2));
        g_drawCallCounter.Add(1);
        triangles += queued * 2;
        queued = 0;
    };

    float originX = text->x;
    float originY = text->y;
    if (text->centred) {
        originX -= text->GetWidth() / 2;
        originY -= text->GetHeight() / 2;
    }
    for (int pass = text->shadow ? 0 : 1; pass < 2; ++pass) {
        platform::Argb colour = pass == 0 ? text->GetShadowColor() : text->GetColor();
        float startX = pass == 0 ? originX + static_cast<float>(text->shadowOffsetX) : originX;
        float penX = startX;
        float penY = pass == 0 ? originY + static_cast<float>(text->shadowOffsetY) : originY;
        for (const char* p = characters; *p; ++p) {
            penX = std::floor(penX);
            penY = std::floor(penY);
            int c = static_cast<unsigned char>(*p);
            if (const Glyph* glyph = FindGlyph(font, c)) {
                if (queued == m_quadCapacity)
                    flush();
                if (!vertices)
                    vertices = static_cast<ScreenVertex*>(m_vertices->Lock(0, 0, 0));
                if (!vertices)
                    return triangles;
                WriteGlyphQuad(vertices + queued * 4, penX + static_cast<float>(text->shadowOffsetX),
                               penY + static_cast<float>(text->shadowOffsetY), 0.5f, colour, glyph);
                ++queued;
                penX += glyph->width - 2;
                if (p[1])
                    penX += GetKerning(font, c, static_cast<unsigned char>(p[1]));
            } else if (c == '\n') {
                penX = startX;
                penY += static_cast<float>(font->height);
            }
        }
    }
    flush();
    return triangles;
}
