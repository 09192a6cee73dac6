// A screen sprite: one textured, coloured rectangle in screen pixels, drawn as a screen overlay ordered by
// depth, optionally turned about a point and faded on the real-time clock. It is shown while its node is
// active in the tree; it takes its draw item at its first update and keeps it until it is deleted.
#pragma once

#include "engine/core/SceneNode.h"
#include "platform/graphics/GraphicsDevice.h"

#include <memory>

class Texture;

class Sprite : public SceneNode {
public:
    // Makes the sprite's quad buffers on the device (g_device when null).
    explicit Sprite(platform::GraphicsDevice* device = nullptr);
    // Gives the draw item back (when the engine still exists) and releases the texture.
    ~Sprite() override;

    // Each value becomes floor(value) - 0.5, so texels map onto pixels one to one; removes the rotation.
    void SetRect(float left, float top, float right, float bottom);
    // Turns the rectangle by angle radians about (centreX, centreY); positive turns clockwise on the screen.
    void SetRotation(float centreX, float centreY, float angle);
    void SetDepth(float depth);
    void SetTexCoords(float leftU, float topV, float rightU, float bottomV);
    void SetColor(int red, int green, int blue);
    // cancelFade stops a running fade.
    void SetAlpha(int alpha, bool cancelFade);
    // Holds a reference to the texture (null for none) and gives the previous one back.
    void SetTexture(Texture* texture);
    // Fades the alpha from `from` to `to` between start and end seconds of a fade clock that starts now.
    void FadeAlpha(float start, float end, int from, int to);

    void Update(float dt) override;
    // Draws the rectangle; 0 triangles at alpha 0 or without buffers.
    int Render(RenderItem* item) override;

    float GetLeft() const { return m_left; }
    float GetTop() const { return m_top; }
    float GetRight() const { return m_right; }
    float GetBottom() const { return m_bottom; }
    float GetAngle() const { return m_angle; }
    float GetDepth() const { return m_depth; }
    int GetAlpha() const { return m_alpha; }
    bool IsFading() const { return m_fadeStart >= 0; }
    bool IsDirty() const { return m_dirty; }
    Texture* GetTexture() const { return m_texture; }
    RenderItem* GetRenderItem() const { return m_item; }

    // Set by the users directly.
    bool linearFilter = false;
    bool additive = false;

private:
    void WriteVertices();
    // Tells the draw item which pixels the sprite's draw covers with opaque colour: those of an unturned,
    // fully opaque, alpha-blended rectangle (a pixel less on each side, so rounding never matters).
    void RefreshOpaqueRect();
    // Whether the texels the sprite shows are all opaque (true without a texture); kept until the texture,
    // its rectangle or the filter changes.
    bool TexelsOpaque();

    platform::GraphicsDevice* m_device;
    float m_left = 0, m_top = 0, m_right = 255, m_bottom = 255;
    float m_depth = 0;
    float m_leftU = 0, m_topV = 0, m_rightU = 1, m_bottomV = 1;
    float m_centreX = 0, m_centreY = 0;
    float m_angle = 0;
    float m_fadeClock = 0;
    float m_fadeStart = -1, m_fadeEnd = -1;
    int m_fadeFrom = 255, m_fadeTo = 255;
    int m_red = 255, m_green = 255, m_blue = 255, m_alpha = 255;
    Texture* m_texture = nullptr;
    bool m_dirty = true;
    std::unique_ptr<platform::VertexBuffer> m_vertices;
    std::unique_ptr<platform::IndexBuffer> m_indices;
    platform::VertexFormat m_format;
    RenderItem* m_item = nullptr;
    bool m_texelsOpaqueKnown = false;
    bool m_texelsOpaque = false;
    bool m_texelsOpaqueLinear = false;
};
