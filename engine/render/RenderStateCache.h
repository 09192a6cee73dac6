// The one cache of the device's render and texture-stage states. Drawing code asks for a handful of
// high-level switches; the cache remembers the last value of each and sends device calls only for those
// that change. Every argument may be -1, which leaves that switch as it is. The shell makes the cache
// forget everything at the start of each frame.
#pragma once

#include "platform/graphics/GraphicsDevice.h"

class Texture;

class RenderStateCache {
public:
    static constexpr int kStages = 8;

    // Switch values of SetStates.
    enum Blend { kOpaque = 0, kAlpha = 1, kAdditive = 2 };
    enum DepthTest { kDepthEqual = 0, kDepthLessEqual = 1 };
    enum Cull { kCullClockwise = 0, kCullCounterClockwise = 1, kCullNone = 2 };
    enum Fill { kFillSolid = 0, kFillWireframe = 1 };
    enum ColourSource { kVertexColours = 0, kMaterialColours = 1 };

    // Runs Reset on the device (g_device when none is given).
    explicit RenderStateCache(platform::GraphicsDevice* device = nullptr);

    // Forgets the seven switches; every stage loses its texture (on the device too), its colour and alpha
    // operations are disabled, and its filter and addressing are forgotten.
    void Reset();
    // Each argument that is not -1 and differs from the remembered value is remembered and sent; a value
    // outside the switch's table is remembered and sends nothing.
    void SetStates(int unlit, int blend, int depthTest, int noDepthWrite, int cull, int fill,
                   int colourSource);
    // Stage 0-7: texture (null for none; a texture on stage 0 is bound with Texture::Bind), filter (0 point,
    // 1 linear; always applied to stage 0's filters), addressing (0 wrap, 1 clamp).
    void SetTextureStage(int stage, Texture* texture, int filter, int addressing);

    platform::GraphicsDevice* GetDevice() const { return m_device; }
    Texture* GetStageTexture(int stage) const { return m_textures[stage]; }

private:
    void Send(platform::RenderState state, uint32_t value);
    void SendStage(int stage, platform::TextureStageState state, uint32_t value);

    platform::GraphicsDevice* m_device;
    int m_unlit = -1;
    int m_blend = -1;
    int m_depthTest = -1;
    int m_noDepthWrite = -1;
    int m_cull = -1;
    int m_fill = -1;
    int m_colourSource = -1;
    Texture* m_textures[kStages] = {};
    int m_filters[kStages] = {};
    int m_addressing[kStages] = {};
};
