// The graphics device on OpenGL 2.1 (compatibility profile, fixed function) through SDL2. A window of the
// back buffer's own size (windowed play) is drawn into directly where its back buffer survives a swap;
// otherwise the scene is drawn into an offscreen back buffer of the chosen size, which Present scales onto
// the window and keeps for read-back. Unless the device presents immediately, presentation waits for the
// display's refresh (and is paced to it where the driver does not wait). Draws send only the GL state that
// changed since the last draw. Buffers drawn unchanged are drawn from GL buffer objects. Small triangle-list
// draws made under the same states are gathered and drawn as one GL draw: GL draws the triangles of one draw
// in order, so the picture is the same. A draw may also join an earlier gathering of its states, past the
// draws made since under other states, when it reaches none of their pixels: draws that share no pixel
// leave the same picture in either order (a sorted scene's sprites and trails alternate so).
// Where the window is drawn into directly (its swaps keep the back buffer), an opaque panel that the draw
// exclusion kept the frame's earlier draws out of is not drawn again while nothing drawn over it changed:
// the draws made after it are held until Present and, when they are those of the last frame (states,
// vertices, textures and the clear under them alike), the panel's pixels stay as the last frame left them;
// only the parts of those draws outside the panel are drawn.
// Direct3D conventions are translated here, once: depth range, culling, pre-transformed vertices, light
// direction, fog, colour material, alpha reference, per-stage filtering.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/sdl/FramePacer.h"

#include <SDL.h>

#include <array>
#include <vector>

namespace platform::sdl {

class GlTexture;
class GlBufferStore;

class GlDevice : public GraphicsDevice {
public:
    GlDevice(SDL_Window* window, SDL_GLContext context, const PresentParams& params, const DeviceCaps& caps);
    ~GlDevice() override;
    // Builds the offscreen buffers; false when the driver cannot.
    bool Initialise();

    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(const PresentParams& params) override;
    const PresentParams& GetPresentParams() const override { return m_params; }
    const DeviceCaps& GetCaps() const override { return m_caps; }
    DeviceResult BeginScene() override;
    DeviceResult EndScene() override;
    DeviceResult Present() override;
    void Clear(uint32_t clearFlags, Argb color, float z, uint32_t stencil) override;
    void SetDrawExclusion(const Rect& excluded) override;
    void SetRenderState(RenderState state, uint32_t value) override;
    void SetRenderStateFloat(RenderState state, float value) override;
    void SetTextureStageState(int stage, TextureStageState state, uint32_t value) override;
    void SetTexture(int stage, DeviceTexture* texture) override;
    void SetTransform(TransformKind kind, const Matrix& matrix) override;
    void SetMaterial(const Material& material) override;
    void SetLight(int index, const Light& light) override;
    void LightEnable(int index, bool enable) override;
    void SetVertexFormat(const VertexFormat& format) override;
    DeviceResult SetStreamSource(VertexBuffer* buffer, uint32_t stride) override;
    DeviceResult SetIndices(IndexBuffer* buffer, uint32_t baseVertex) override;
    DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t startIndex, uint32_t primitiveCount) override;
    std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t sizeBytes, uint32_t usage,
                                                     const VertexFormat& format, MemoryPool pool) override;
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t sizeBytes, uint32_t usage,
                                                   MemoryPool pool) override;
    std::unique_ptr<DeviceTexture> CreateTexture(int width, int height, int levels, PixelFormat format,
                                                 MemoryPool pool) override;
    bool GetFrontBufferData(FrameImage& out) override;
    bool HoldsOffscreenBuffer() const { return m_framebuffer != 0; }
    // Takes the window's swaps to discard the back buffer, as some drivers' do (or, with false, as the
    // device found them again): while discarded, every frame is drawn offscreen, however the window is
    // sized.
    void TreatBackBufferAsDiscarded(bool discarded) { m_treatedAsDiscarded = discarded; }
    // How many presented frames left the panel's pixels as the frame before drew them.
    uint64_t PanelsKept() const { return m_panelsKept; }
    // How many GL draw calls were made.
    uint64_t DrawsSent() const { return m_drawsSent; }

private:
    void DefaultStates();
    void ApplyAllStates();
    void ApplyRenderState(RenderState state);
    // Sends GL the render states whose values differ from what it was last sent.
    void SendRenderStates();
    // Checks that the offscreen buffer can be made for the parameters; it is kept only while the window is
    // not the back buffer's size (BindTarget makes it again when a frame needs it, and lets it go when
    // the window comes to the back buffer's size).
    bool BuildTargets();
    bool MakeOffscreen();
    bool WindowIsBackBufferSize() const;
    // Whether the window's back buffer still holds a frame after it was swapped (copying swaps keep it):
    // only then is the window drawn into directly, so the presented frame can still be read back.
    bool ProbeBackBufferKept();
    // Probes the swaps the first time the device is windowed (made or reset so).
    void ProbeOnceWindowed();
    // The window is drawn into directly: it is the back buffer's size and its swaps keep the back buffer.
    bool DrawsDirect() const;
    // Binds what this frame draws into: the window itself when it is the back buffer's size and the device
    // windowed, else the offscreen buffer. Returns the framebuffer bound.
    unsigned BindTarget();
    void DestroyTargets();
    // Everything that depends on more than one state or on the vertex format, just before a draw of
    // vertices stride bytes apart from base: an address in memory, or an offset into the buffer object
    // named buffer (0: memory).
    // alphaOne: every fragment of the draw leaves the texture stages with an alpha of 1 (AlphaIsOne).
    void PrepareDraw(const uint8_t* base, unsigned buffer, uint32_t stride, bool alphaOne);
    // Whether, with the current states, every fragment of a draw of count vertices from `vertices` leaves
    // the texture stages with an alpha of exactly 1: blending by that alpha and an alpha test it passes
    // then change no pixel, and the driver is spared both. False without looking when the states neither
    // blend by that alpha nor test it.
    bool AlphaIsOne(const uint8_t* vertices, uint32_t count, uint32_t stride) const;
    // The blend takes the source's alpha and its inverse: an alpha of 1 keeps the fragment's colour.
    bool BlendsBySourceAlpha() const;
    // The alpha test's function and reference let an alpha of 1 through.
    bool TestPassesAlphaOne() const;
    // Whether each texel of stage 0's texture that the vertices' coordinates reach is opaque.
    bool TexelsOpaque(const GlTexture& texture, const uint8_t* vertices, uint32_t count,
                      uint32_t stride) const;
    void ApplyStages(const uint8_t* base, unsigned buffer, uint32_t stride);
    // A state is about to change: what was gathered stays under the states it was made with (drawn first,
    // while a panel's draws are noted).
    void StateChanging();
    // Gathers a triangle-list draw of vertexCount vertices from vertices (indexed: indexCount indices, each
    // in [minIndex, minIndex + vertexCount), else the vertices in order). False when it cannot be gathered.
    bool Gather(const uint8_t* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                uint32_t minIndex);
    // The gathering a draw of vertexCount vertices reaching `reach` joins under the current states: the
    // last one of these states unless a later gathering reaches the same pixels, else a new one.
    struct Gathering;
    Gathering& GatheringFor(const Rect& reach, uint32_t vertexCount);
    // Whether a gathering after `index` reaches a pixel of `reach`.
    bool ReachedAfter(int index, const Rect& reach) const;
    // Draws what was gathered, in the order of its gatherings, each under its states.
    void FlushGathered();
    struct GatheredDraw;
    void DrawGathered(const GatheredDraw& draw, const Rect& reach);
    // Runs a GL draw once for each rectangle outside the draw exclusion, scissored to it (once, without
    // a scissor, when nothing is excluded).
    // The pixels of the target a draw of count vertices from `vertices` can reach with the current
    // transforms (the whole target when that is not known), for leaving out the rectangles it misses.
    Rect ScreenReach(const uint8_t* vertices, uint32_t count, uint32_t stride) const;
    template <class Draw> void DrawOutsideExclusion(const Rect& reach, Draw draw);
    // A texture's picture is about to change, or the texture to go: what was gathered may draw with it.
    static void TextureChanging(void* device);
    void BindArrayBuffer(unsigned name);
    void BindElementBuffer(unsigned name);
    void ApplyFixedTransforms(bool pretransformed);
    void ApplyLight();
    void ApplyMaterial(bool lighting, unsigned colourMaterial);
    // Each sends its GL call only when the value differs from what the context has.
    void LoadMatrix(unsigned mode, const Matrix& matrix);
    void Switch(unsigned cap, bool on, bool& applied);
    void ClientArray(unsigned array, bool on, bool& applied);
    void ActiveUnit(int unit);

    SDL_Window* m_window;
    SDL_GLContext m_context;
    PresentParams m_params;
    DeviceCaps m_caps;
    unsigned m_framebuffer = 0;
    unsigned m_colourBuffer = 0;
    unsigned m_depthBuffer = 0;
    FramePacer m_pacer;
    bool m_presentedOnce = false;
    bool m_backBufferKept = false;
    bool m_backBufferProbed = false;
    bool m_treatedAsDiscarded = false;
    bool m_direct = false;
    bool m_presentedDirect = false;
    bool m_inScene = false;
    int m_textureUnits = 1;
    // The draw exclusion within the back buffer; empty when draws reach every pixel.
    Rect m_exclusion;

    std::array<uint32_t, static_cast<int>(RenderState::Count)> m_renderStates{};
    // The values the GL context was last sent, and whether a value set since differs from them: states go
    // to GL with the next draw or clear, so that a state set and set back between draws costs no GL call.
    std::array<uint32_t, static_cast<int>(RenderState::Count)> m_sentRenderStates{};
    bool m_renderStatesOwed = false;
    std::array<std::array<uint32_t, static_cast<int>(TextureStageState::Count)>, kMaxTextureStages>
        m_stageStates{};
    std::array<GlTexture*, kMaxTextureStages> m_textures{};
    std::array<Matrix, 4> m_transforms{};
    Material m_material;
    Light m_light;
    bool m_lightEnabled = false;
    bool m_lightDirty = true;
    VertexFormat m_format;
    GlBufferStore* m_vertexBuffer = nullptr;
    const uint8_t* m_stream = nullptr;
    uint32_t m_streamStride = 0;
    GlBufferStore* m_indexBuffer = nullptr;
    const uint8_t* m_indices = nullptr;
    uint32_t m_indexBytes = 0;
    uint32_t m_streamBytes = 0;
    uint32_t m_baseVertex = 0;
    // The stride of the draw being prepared.
    uint32_t m_drawStride = 0;

    // Counts the changes of the states draws are made under.
    uint64_t m_stateSerial = 0;
    // World, view and projection together, as of m_reachSerial (for ScreenReach).
    mutable Matrix m_reachMatrix;
    mutable uint64_t m_reachSerial = ~uint64_t{0};
    static constexpr unsigned kUnknownBuffer = ~0u;
    // What the GL context holds of the states the draws set, so that a draw sends only what changed.
    // Nothing is known (everything is sent) until the first draw after the states were all applied.
    struct ArrayPointer {
        unsigned buffer = 0;
        const void* pointer = nullptr;
        int size = 0;
        int stride = 0;
        bool operator==(const ArrayPointer&) const = default;
    };
    struct AppliedStage {
        bool enabled = false;
        unsigned texture = 0;
        bool combinerKnown = false;
        std::array<uint32_t, 6> combiner{};
        bool coordArray = false;
        ArrayPointer coords;
        Matrix textureMatrix;
    };
    struct AppliedState {
        bool known = false;
        uint64_t textureDeletions = 0;
        uint64_t bufferDeletions = 0;
        // The buffer objects bound for vertex arrays and for indices; kUnknownBuffer when not known.
        unsigned arrayBuffer = kUnknownBuffer, elementBuffer = kUnknownBuffer;
        int activeUnit = 0;
        bool depthClamp = false;
        Matrix projection, modelView;
        std::array<AppliedStage, kMaxTextureStages> stages{};
        bool vertexArray = false, normalArray = false, colourArray = false;
        ArrayPointer vertices, normals, colours;
        bool defaultNormal = false, whiteColour = false;
        bool lighting = false;
        bool colourMaterial = false;
        unsigned colourMaterialMode = 0;
        bool materialKnown = false;
        Material material;
        bool fog = false;
        bool blend = false, alphaTest = false;
    };
    AppliedState m_applied;

    // The states a draw is made under, as the setters left them.
    struct DrawStates {
        RenderStateValues renderStates{};
        std::array<StageStateValues, kMaxTextureStages> stageStates{};
        std::array<GlTexture*, kMaxTextureStages> textures{};
        std::array<Matrix, 4> transforms{};
        Material material;
        Light light;
        bool lightEnabled = false;
        VertexFormat format;
        bool operator==(const DrawStates& other) const;
    };
    DrawStates CaptureStates() const;
    // Sets the states back to those captured, sending GL only what changed.
    void RestoreStates(const DrawStates& states);
    // Triangles of draws made under the same states, with everything they are drawn with.
    struct GatheredDraw {
        DrawStates states;
        uint32_t stride = 0;
        uint32_t vertexCount = 0;
        // Every draw gathered leaves an alpha of 1 (AlphaIsOne).
        bool alphaOne = false;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        bool operator==(const GatheredDraw&) const = default;
    };
    // A gathered draw made over the panel.
    using PanelDraw = GatheredDraw;
    // A gathering waiting to be drawn, and the pixels each of its draws may reach.
    struct Gathering {
        GatheredDraw draw;
        Rect bounds;
        std::vector<Rect> reaches;
        // A draw too large to note its reach was gathered (bounds is then the whole target).
        bool unplaced = false;
        // Whether one of its draws may reach a pixel of `pixels`.
        bool Reaches(const Rect& pixels) const;
    };
    // The gatherings in the order they are drawn; the first m_gatherings are in use (the others keep their
    // memory for the next ones).
    std::vector<Gathering> m_gathering;
    int m_gatherings = 0;
    int m_reachesHeld = 0;
    // The gathering the current states drew into last, while m_stateSerial is m_openSerial (else -1).
    int m_open = -1;
    uint64_t m_openSerial = 0;
    struct ClearMade {
        uint32_t flags = 0;
        Argb colour = 0;
        float z = 0;
        uint32_t stencil = 0;
        bool dither = false;
        bool operator==(const ClearMade&) const = default;
    };
    // The frame being drawn.
    struct PanelFrame {
        // A draw reached GL; the frame began with a clear of the target (before any draw).
        bool drawn = false, cleared = false;
        // The exclusion the frame's first draw was made under; a later draw was made under another.
        Rect drawnOutside;
        bool drawnInside = false;
        // Nothing of this frame can be kept for the next one.
        bool spoiled = false;
        ClearMade clear;
        // The clear left out the kept panel, whose pixels still await it unless they are kept.
        bool clearOwed = false;
        // The draws after the exclusion over `rect` ended are noted; deferring: drawn only outside it.
        bool recording = false, deferring = false;
        Rect rect;
        std::vector<PanelDraw> draws;
    };
    // The last presented frame's panel, valid while its pixels are still those in the back buffer.
    struct KeptPanel {
        bool valid = false;
        Rect rect;
        ClearMade clear;
        uint64_t textureChanges = 0;
        std::vector<PanelDraw> draws;
    };
    // The exclusion the draws are made under: the panel's while its draws are deferred.
    const Rect& Excluded() const { return m_frame.deferring ? m_frame.rect : m_exclusion; }
    // The exclusion over rect has ended: the draws that follow are noted (and held, where the panel's
    // pixels may stay).
    void BeginPanel(const Rect& rect);
    // Something other than a gathered draw without depth comes among the panel's draws: those held are
    // drawn inside the panel now, and the frame keeps nothing.
    void StopKeepingPanel();
    // Draws the held draws inside the panel, in their order.
    void DrawPanelInside();
    // At Present: the panel stays as it is, or its held draws are drawn.
    void ResolvePanel();
    // Clears the kept panel's pixels as the frame's clear would have.
    void PayOwedClear();
    PanelFrame m_frame;
    KeptPanel m_kept;
    uint64_t m_textureChanges = 0;
    uint64_t m_panelsKept = 0;
    uint64_t m_drawsSent = 0;
};

} // namespace platform::sdl
