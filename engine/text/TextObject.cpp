// Text objects: their buffer, colours, fade and draw item.
#include "engine/text/TextObject.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderItem.h"
#include "engine/text/AlphaFade.h"
#include "engine/text/TextManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

TextObject::TextObject(TextManager* manager, Font* font, int capacity)
    : m_font(font), m_manager(manager), m_buffer(static_cast<size_t>(std::max(capacity, 1)), '\0') {}

TextObject::~TextObject() {
    if (m_manager)
        m_manager->Forget(this);
    if (m_item && g_engine)
        g_engine->RemoveRenderItem(m_item);
    m_item = nullptr;
}

void TextObject::Measure() {
    m_width = 0;
    m_height = 0;
    if (m_manager && m_font)
        m_manager->MeasureText(m_font, m_buffer.data(), &m_width, &m_height);
}

void TextObject::SetText(const char* text) {
    size_t length = std::strlen(text);
    if (m_buffer.size() < length + 1)
        m_buffer.resize(length + 1);
    std::memcpy(m_buffer.data(), text, length + 1);
    Measure();
}

void TextObject::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_buffer.data(), m_buffer.size(), format, args);
    va_end(args);
    m_buffer.back() = '\0';
    Measure();
}

void TextObject::AppendChar(int character) {
    size_t length = std::strlen(m_buffer.data());
    if (m_buffer.size() < length + 2)
        m_buffer.resize(length + 2);
    m_buffer[length] = static_cast<char>(character);
    m_buffer[length + 1] = '\0';
    Measure();
}

void TextObject::DeleteLastChar() {
    size_t length = std::strlen(m_buffer.data());
    if (length > 0)
        m_buffer[length - 1] = '\0';
    Measure();
}

void TextObject::SetAlpha(int alpha) {
    platform::Argb a = static_cast<platform::Argb>(std::clamp(alpha, 0, 255)) << 24;
    m_colour = (m_colour & 0x00FFFFFF) | a;
    m_shadowColour = (m_shadowColour & 0x00FFFFFF) | a;
    m_hidden = a == 0;
    Refresh();
}

void TextObject::SetColor(int red, int green, int blue, int alpha) {
    SetColorARGB(static_cast<platform::Argb>(alpha & 0xFF) << 24 |
                 static_cast<platform::Argb>(red & 0xFF) << 16 |
                 static_cast<platform::Argb>(green & 0xFF) << 8 | static_cast<platform::Argb>(blue & 0xFF));
}

void TextObject::SetColorARGB(platform::Argb colour) {
    m_colour = colour;
    m_hidden = (colour >> 24) == 0;
    Refresh();
}

void TextObject::SetShadowColor(int red, int green, int blue, int alpha) {
    m_shadowColour =
        static_cast<platform::Argb>(alpha & 0xFF) << 24 | static_cast<platform::Argb>(red & 0xFF) << 16 |
        static_cast<platform::Argb>(green & 0xFF) << 8 | static_cast<platform::Argb>(blue & 0xFF);
}

void TextObject::FadeAlpha(float start, float end, int from, int to) {
    m_fadeStart = start;
    m_fadeEnd = end;
    m_fadeFrom = from;
    m_fadeTo = to;
    m_fadeClock = 0;
}

void TextObject::UpdateFade() {
    if (g_engine)
        m_fadeClock += g_engine->GetRealDt();
    if (m_fadeStart < 0)
        return;
    SetAlpha(AlphaFadeValue(m_fadeClock, m_fadeStart, m_fadeEnd, m_fadeFrom, m_fadeTo));
}

void TextObject::Refresh() {
    if (visible && !m_hidden) {
        if (!m_item && g_engine && m_manager) {
            m_item = g_engine->AddRenderItem(m_manager);
            m_item->mode = kRenderOverlay;
            m_item->texture = m_font ? m_font->texture : nullptr;
        }
    } else if (m_item) {
        if (g_engine)
            g_engine->RemoveRenderItem(m_item);
        m_item = nullptr;
    }
    if (m_item) {
        m_item->ownerValue = reinterpret_cast<intptr_t>(this);
        m_item->position.z = depth;
    }
}
