// One piece of text on the screen, owned by the TextManager: its text buffer, position, depth, colours,
// shadow and alpha fade on the real-time clock. Callers set the position, depth, centring, visibility and
// shadow fields directly and then call Refresh.
#pragma once

#include "platform/math/MathTypes.h"

#include <vector>

struct Font;
struct RenderItem;
class TextManager;

class TextObject {
public:
    TextObject(TextManager* manager, Font* font, int capacity);
    // Leaves the manager's list and gives the draw item back.
    ~TextObject();
    TextObject(const TextObject&) = delete;
    TextObject& operator=(const TextObject&) = delete;

    // Grows the buffer when the text does not fit; re-measures.
    void SetText(const char* text);
    // Formats into the buffer, cut at capacity - 1 characters; the buffer never grows here.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendChar(int character);
    void DeleteLastChar();
    // Alpha of both the text and the shadow colour; alpha 0 hides the text.
    void SetAlpha(int alpha);
    void SetColor(int red, int green, int blue, int alpha);
    void SetColorARGB(platform::Argb colour);
    // Shadow colour only; no refresh.
    void SetShadowColor(int red, int green, int blue, int alpha);
    // Fades the alpha from `from` to `to` between start and end seconds of a fade clock that starts now.
    void FadeAlpha(float start, float end, int from, int to);
    // Advances the fade clock by the engine's real frame time and applies the fade's alpha.
    void UpdateFade();
    // Holds a draw item while visible and not hidden, else gives it back; copies the depth into it.
    void Refresh();

    const char* GetText() const { return m_buffer.data(); }
    int GetCapacity() const { return static_cast<int>(m_buffer.size()); }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    platform::Argb GetColor() const { return m_colour; }
    platform::Argb GetShadowColor() const { return m_shadowColour; }
    bool IsHidden() const { return m_hidden; }
    Font* GetFont() const { return m_font; }
    RenderItem* GetRenderItem() const { return m_item; }

    // Set directly by the callers.
    float x = 0;
    float y = 0;
    float depth = 0;
    bool centred = false;
    bool visible = true;
    bool shadow = false;
    int shadowOffsetX = 1;
    int shadowOffsetY = 1;

private:
    void Measure();

    Font* m_font;
    TextManager* m_manager;
    std::vector<char> m_buffer;
    float m_width = 0;
    float m_height = 0;
    bool m_hidden = false;
    RenderItem* m_item = nullptr;
    platform::Argb m_colour = 0xFFFFFFFF;
    platform::Argb m_shadowColour = 0xFF000000;
    float m_fadeClock = 0;
    float m_fadeStart = -1;
    float m_fadeEnd = -1;
    int m_fadeFrom = 255;
    int m_fadeTo = 255;
};
