// The OpenGL device: states kept in the game's terms and translated to GL, drawing from buffer objects or
// memory, gathered small draws, the offscreen back buffer and its scaled presentation.
#include "platform/sdl/GlDevice.h"

#include "platform/math/VectorMath.h"
#include "platform/sdl/GlBuffers.h"
#include "platform/sdl/GlTexture.h"
#include "platform/sdl/GlTranslate.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sdl {

namespace {

// The most vertices one GL draw call can name (its count is a GLsizei).
constexpr uint64_t kMaxDrawVertices = 0x7FFFFFFF;
// Triangle-list draws of up to this many vertices are gathered with the draws around them that share their
// states (a sprite batch, a trail strip's quad, a small mesh); larger ones are drawn at once.
constexpr uint32_t kGatherVertices = 1024;
// Gathered vertices are indexed with 16 bits.
constexpr uint32_t kGatheredVertexLimit = 65535;
// The most draws held over a panel in one frame.
constexpr size_t kMaxPanelDraws = 4096;
// Gathered draws of up to this many vertices note the pixels they reach, so that a later draw of other
// pixels may join an earlier gathering past them; a larger draw is taken to reach every pixel.
constexpr uint32_t kPlacedVertices = 64;
// The most gatherings waiting, and draws noted in them, before all are drawn.
constexpr int kMaxGatherings = 16;
constexpr int kMaxReachesHeld = 512;

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

const void* Offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

void Enable(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// The game's clip space puts depth in [0, w]; GL's in [-w, w]. Appended to the projection: z' = 2z - w.
const Matrix kDepthRemap = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, -1, 1}}};

} // namespace

GlDevice::GlDevice(SDL_Window* window, SDL_GLContext context, const PresentParams& params,
                   const DeviceCaps& caps)
    : m_window(window), m_context(context), m_params(params), m_caps(caps) {
    GlTexture::SetChangeHook(TextureChanging, this);
}

GlDevice::~GlDevice() {
    GlTexture::SetChangeHook(nullptr, this);
    SDL_GL_MakeCurrent(m_window, m_context);
    DestroyTargets();
}

void GlDevice::TextureChanging(void* device) {
    auto* self = static_cast<GlDevice*>(device);
    self->FlushGathered();
    // Held draws are drawn with the picture they were made with; the next frame's are not the same.
    self->StopKeepingPanel();
    ++self->m_textureChanges;
}

bool GlDevice::Initialise() {
    if (SDL_GL_MakeCurrent(m_window, m_context) != 0)
        return false;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    m_textureUnits = std::clamp(static_cast<int>(units), 1, kMaxTextureStages);
    ProbeOnceWindowed();
    if (!BuildTargets())
        return false;
    SDL_GL_SetSwapInterval(m_params.presentImmediately ? 0 : 1);
    DefaultStates();
    ApplyAllStates();
    return true;
}

bool GlDevice::BuildTargets() {
    DestroyTargets();
    bool made = MakeOffscreen();
    glViewport(0, 0, m_params.backBufferWidth, m_params.backBufferHeight);
    m_presentedOnce = false;
    // A window of the back buffer's size whose swaps keep the back buffer is drawn into directly: the
    // offscreen buffer was made only to know that it can be, and is made again when a frame needs it.
    if (made && DrawsDirect())
        DestroyTargets();
    return made;
}

void GlDevice::ProbeOnceWindowed() {
    // Only a windowed device draws into the window directly; a full-screen one always draws offscreen.
    if (!m_params.windowed || m_backBufferProbed)
        return;
    m_backBufferKept = ProbeBackBufferKept();
    m_backBufferProbed = true;
}

bool GlDevice::DrawsDirect() const {
    return m_backBufferKept && !m_treatedAsDiscarded && WindowIsBackBufferSize();
}

bool GlDevice::WindowIsBackBufferSize() const {
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableW, &drawableH);
    return m_params.windowed && drawableW == m_params.backBufferWidth &&
           drawableH == m_params.backBufferHeight;
}

bool GlDevice::MakeOffscreen() {
    int w = m_params.backBufferWidth, h = m_params.backBufferHeight;
    if (w <= 0 || h <= 0)
        return false;
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colourBuffer);
    if (m_params.autoDepthStencil) {
        GLenum depthFormat = GL_DEPTH24_STENCIL8;
        GLenum attachment = GL_DEPTH_STENCIL_ATTACHMENT;
        switch (m_params.depthStencilFormat) {
        case PixelFormat::D16:
            depthFormat = GL_DEPTH_COMPONENT16;
            attachment = GL_DEPTH_ATTACHMENT;
            break;
        case PixelFormat::D24X8:
            depthFormat = GL_DEPTH_COMPONENT24;
            attachment = GL_DEPTH_ATTACHMENT;
            break;
        case PixelFormat::D32:
            depthFormat = GL_DEPTH_COMPONENT32;
            attachment = GL_DEPTH_ATTACHMENT;
            break;
        default:
            break;
        }
        glGenRenderbuffers(1, &m_depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, m_depthBuffer);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete)
        DestroyTargets();
    return complete;
}

bool GlDevice::ProbeBackBufferKept() {
    // Two frames of different colours are swapped; each must still be in the back buffer after its swap.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bool kept = true;
    for (uint32_t colour : {0xFF5A3C1Eu, 0xFF1E5A3Cu}) {
        float c[4];
        GlColour(colour, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(m_window);
        uint8_t pixel[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, pixel);
        uint32_t read = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 | 0xFF000000u;
        kept = kept && read == colour;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(m_window);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return kept;
}

void GlDevice::DestroyTargets() {
    if (m_framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_framebuffer);
    }
    if (m_colourBuffer)
        glDeleteRenderbuffers(1, &m_colourBuffer);
    if (m_depthBuffer)
        glDeleteRenderbuffers(1, &m_depthBuffer);
    m_framebuffer = m_colourBuffer = m_depthBuffer = 0;
}

void GlDevice::DefaultStates() {
    m_renderStates = InitialRenderStates(m_params.autoDepthStencil);
    for (int stage = 0; stage < kMaxTextureStages; ++stage)
        m_stageStates[stage] = InitialStageStates(stage);
    m_textures.fill(nullptr);
    m_transforms.fill(Matrix::Identity());
    m_material = Material{};
    m_light = Light{};
    m_lightEnabled = false;
    m_lightDirty = true;
    m_format = VertexFormat{};
    m_vertexBuffer = nullptr;
    m_stream = nullptr;
    m_streamBytes = 0;
    m_indexBuffer = nullptr;
    m_indices = nullptr;
    m_indexBytes = 0;
    m_gatherings = 0;
    m_reachesHeld = 0;
    m_open = -1;
    m_exclusion = Rect{};
    m_frame = PanelFrame{};
    m_kept.valid = false;
    ++m_stateSerial;
}

void GlDevice::ApplyAllStates() {
    m_applied = AppliedState{};
    glMatrixMode(GL_MODELVIEW);
    BindTarget();
    glViewport(0, 0, m_params.backBufferWidth, m_params.backBufferHeight);
    glDepthRange(0.0, 1.0);
    glHint(GL_FOG_HINT, GL_NICEST);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    Enable(GL_LIGHT0, m_lightEnabled);
    for (int i = 0; i < static_cast<int>(RenderState::Count); ++i)
        ApplyRenderState(static_cast<RenderState>(i));
    m_sentRenderStates = m_renderStates;
    m_renderStatesOwed = false;
}

void GlDevice::SendRenderStates() {
    if (!m_renderStatesOwed)
        return;
    m_renderStatesOwed = false;
    for (int i = 0; i < static_cast<int>(RenderState::Count); ++i)
        if (m_renderStates[i] != m_sentRenderStates[i]) {
            m_sentRenderStates[i] = m_renderStates[i];
            ApplyRenderState(static_cast<RenderState>(i));
        }
}

// The GL calls of a state, from the values the device holds (SendRenderStates sends them before a draw or a
// clear). Blending and the alpha test are switched on by the draw: a draw they cannot change goes without.
void GlDevice::ApplyRenderState(RenderState state) {
    uint32_t v = m_renderStates[static_cast<int>(state)];
    switch (state) {
    case RenderState::Ambient: {
        float c[4];
        GlColour(static_cast<Argb>(v), c);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
        break;
    }
    case RenderState::ShadeMode:
        glShadeModel(static_cast<ShadeMode>(v) == ShadeMode::Flat ? GL_FLAT : GL_SMOOTH);
        break;
    case RenderState::FillMode:
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<FillMode>(v) == FillMode::Point       ? GL_POINT
                                         : static_cast<FillMode>(v) == FillMode::Wireframe ? GL_LINE
                                                                                           : GL_FILL);
        break;
    case RenderState::CullMode:
        // Windings are named as seen on the screen; GL's window has y up, so a face that looks clockwise is
        // clockwise to GL as well: cull the faces that look the named way.
        switch (static_cast<CullMode>(v)) {
        case CullMode::None:
            glDisable(GL_CULL_FACE);
            break;
        case CullMode::Clockwise:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(GL_BACK);
            break;
        case CullMode::CounterClockwise:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
            break;
        }
        break;
    case RenderState::ZEnable:
        Enable(GL_DEPTH_TEST, v != 0);
        break;
    case RenderState::ZWriteEnable:
        glDepthMask(v ? GL_TRUE : GL_FALSE);
        break;
    case RenderState::ZFunc:
        glDepthFunc(GlCompare(v));
        break;
    case RenderState::ZBias:
        Enable(GL_POLYGON_OFFSET_FILL, v != 0);
        Enable(GL_POLYGON_OFFSET_LINE, v != 0);
        glPolygonOffset(0.0f, -static_cast<float>(v));
        break;
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
        glBlendFunc(GlBlend(m_renderStates[static_cast<int>(RenderState::SrcBlend)]),
                    GlBlend(m_renderStates[static_cast<int>(RenderState::DestBlend)]));
        break;
    case RenderState::AlphaRef:
    case RenderState::AlphaFunc:
        // The reference is a byte; GL compares against a fraction of 1.
        glAlphaFunc(GlCompare(m_renderStates[static_cast<int>(RenderState::AlphaFunc)]),
                    static_cast<float>(m_renderStates[static_cast<int>(RenderState::AlphaRef)] & 0xFF) /
                        255.0f);
        break;
    case RenderState::DitherEnable:
        Enable(GL_DITHER, v != 0);
        break;
    case RenderState::FogColor: {
        float c[4];
        GlColour(static_cast<Argb>(v), c);
        glFogfv(GL_FOG_COLOR, c);
        break;
    }
    case RenderState::FogStart:
        glFogf(GL_FOG_START, BitsFloat(v));
        break;
    case RenderState::FogEnd:
        glFogf(GL_FOG_END, BitsFloat(v));
        break;
    case RenderState::NormalizeNormals:
        Enable(GL_NORMALIZE, v != 0);
        break;
    default:
        break;
    }
}

DeviceResult GlDevice::TestCooperativeLevel() {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) && !m_params.windowed
               ? DeviceResult::DeviceLost
               : DeviceResult::Ok;
}

DeviceResult GlDevice::Reset(const PresentParams& params) {
    if (m_inScene)
        return DeviceResult::InvalidCall;
    SDL_GL_MakeCurrent(m_window, m_context);
    if (m_frame.clearOwed)
        PayOwedClear();
    PresentParams previous = m_params;
    m_params = params;
    ProbeOnceWindowed();
    if (!BuildTargets()) {
        m_params = previous;
        BuildTargets();
        return DeviceResult::NotAvailable;
    }
    SDL_GL_SetSwapInterval(m_params.presentImmediately ? 0 : 1);
    DefaultStates();
    ApplyAllStates();
    return DeviceResult::Ok;
}

unsigned GlDevice::BindTarget() {
    // A window exactly the back buffer's size is drawn into directly where its swaps keep the back buffer
    // (the presented frame is read back from it); any other is shown the offscreen buffer, scaled.
    // The offscreen buffer is kept only while frames are drawn into it: the window may come to the back
    // buffer's size after the device was made (the shell's window starts small).
    m_direct = DrawsDirect();
    // Only the window's own back buffer is kept from frame to frame.
    if (!m_direct) {
        m_kept.valid = false;
        m_frame.clearOwed = false;
    }
    if (m_direct && m_framebuffer)
        DestroyTargets();
    else if (!m_direct && !m_framebuffer)
        MakeOffscreen();
    unsigned target = m_direct ? 0 : m_framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    return target;
}

DeviceResult GlDevice::BeginScene() {
    if (m_inScene)
        return DeviceResult::InvalidCall;
    m_inScene = true;
    BindTarget();
    return DeviceResult::Ok;
}

DeviceResult GlDevice::EndScene() {
    if (!m_inScene)
        return DeviceResult::InvalidCall;
    FlushGathered();
    m_inScene = false;
    return DeviceResult::Ok;
}

DeviceResult GlDevice::Present() {
    if (m_inScene)
        return DeviceResult::InvalidCall;
    FlushGathered();
    ResolvePanel();
    m_exclusion = Rect{};
    if (TestCooperativeLevel() != DeviceResult::Ok) {
        m_kept.valid = false;
        return DeviceResult::DeviceLost;
    }
    if (m_direct) {
        SDL_GL_SwapWindow(m_window);
        if (!m_params.presentImmediately)
            m_pacer.FramePresented(m_window);
        m_presentedOnce = true;
        m_presentedDirect = true;
        return DeviceResult::Ok;
    }
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableW, &drawableH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    if (drawableW != m_params.backBufferWidth || drawableH != m_params.backBufferHeight) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBlitFramebuffer(0, 0, m_params.backBufferWidth, m_params.backBufferHeight, 0, 0, drawableW, drawableH,
                      GL_COLOR_BUFFER_BIT,
                      drawableW == m_params.backBufferWidth && drawableH == m_params.backBufferHeight
                          ? GL_NEAREST
                          : GL_LINEAR);
    SDL_GL_SwapWindow(m_window);
    if (!m_params.presentImmediately)
        m_pacer.FramePresented(m_window);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    m_presentedOnce = true;
    m_presentedDirect = false;
    return DeviceResult::Ok;
}

void GlDevice::Clear(uint32_t clearFlags, Argb color, float z, uint32_t stencil) {
    FlushGathered();
    ++m_stateSerial;
    SendRenderStates();
    StopKeepingPanel();
    bool direct = BindTarget() == 0;
    bool depthBuffer = direct ? m_params.autoDepthStencil : m_depthBuffer != 0;
    GLbitfield mask = 0;
    if (clearFlags & kClearTarget) {
        float c[4];
        GlColour(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearFlags & kClearZBuffer) && depthBuffer) {
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // The window's depth buffer carries stencil bits that nothing draws with: clearing them with the depth
    // spares the driver keeping them apart.
    if (((clearFlags & kClearStencil) || (direct && (mask & GL_DEPTH_BUFFER_BIT))) && depthBuffer) {
        glClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // The depth buffer is cleared whatever the depth-write switch says.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const ClearMade made{clearFlags, color, z, stencil,
                         m_renderStates[static_cast<int>(RenderState::DitherEnable)] != 0};
    const bool first = (clearFlags & kClearTarget) && !m_frame.drawn && !m_frame.cleared && !m_frame.spoiled;
    if (!first) {
        // A later clear reaches the kept panel too: nothing of this frame is kept.
        if (m_frame.clearOwed)
            PayOwedClear();
        m_kept.valid = false;
        m_frame.spoiled = true;
    } else if (!(made == m_kept.clear)) {
        m_kept.valid = false;
    }
    if (first) {
        m_frame.cleared = true;
        m_frame.clear = made;
    }
    if (first && m_kept.valid && direct) {
        // The last frame's panel may stay: its pixels wait for the clear until the frame shows whether
        // they can.
        if (mask & ~GLbitfield(GL_COLOR_BUFFER_BIT))
            glClear(mask & ~GLbitfield(GL_COLOR_BUFFER_BIT));
        Rect outside[4];
        const int count =
            OutsideRects(m_kept.rect, m_params.backBufferWidth, m_params.backBufferHeight, outside);
        glEnable(GL_SCISSOR_TEST);
        for (int i = 0; i < count; ++i) {
            const Rect& r = outside[i];
            glScissor(r.left, m_params.backBufferHeight - r.bottom, r.Width(), r.Height());
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        m_frame.clearOwed = true;
    } else {
        glClear(mask);
    }
    glDepthMask(m_renderStates[static_cast<int>(RenderState::ZWriteEnable)] ? GL_TRUE : GL_FALSE);
}

void GlDevice::SetDrawExclusion(const Rect& excluded) {
    const int w = m_params.backBufferWidth, h = m_params.backBufferHeight;
    // A small rectangle (a gauge of the HUD, a button) saves less fill than the scissored draws cost.
    const Rect clipped = ExclusionPays(excluded, w, h) ? ClipToTarget(excluded, w, h) : Rect{};
    if (clipped == m_exclusion)
        return;
    // What was gathered was drawn under the exclusion before.
    FlushGathered();
    if (m_frame.recording)
        StopKeepingPanel();
    else if (clipped == Rect{})
        BeginPanel(m_exclusion);
    m_exclusion = clipped;
}

void GlDevice::BeginPanel(const Rect& rect) {
    // Only a frame that began with its clear and was kept out of the panel until now can be kept.
    if (m_frame.spoiled || !m_frame.cleared || !m_direct || m_frame.drawnInside ||
        (m_frame.drawn && !(m_frame.drawnOutside == rect)))
        return;
    m_frame.recording = true;
    m_frame.rect = rect;
    m_frame.draws.clear();
    m_frame.deferring = m_frame.clearOwed && m_kept.valid && rect == m_kept.rect;
}

void GlDevice::StopKeepingPanel() {
    if (!m_frame.recording)
        return;
    FlushGathered();
    if (m_frame.deferring) {
        m_frame.deferring = false;
        DrawPanelInside();
    }
    m_frame.recording = false;
    m_frame.spoiled = true;
    m_frame.draws.clear();
}

void GlDevice::DrawPanelInside() {
    const DrawStates now = CaptureStates();
    const Rect& r = m_frame.rect;
    for (const PanelDraw& d : m_frame.draws) {
        RestoreStates(d.states);
        PrepareDraw(d.vertices.data(), 0, d.stride, d.alphaOne);
        BindElementBuffer(0);
        // The parts outside the panel were drawn when the draw was made.
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.left, m_params.backBufferHeight - r.bottom, r.Width(), r.Height());
        ++m_drawsSent;
        glDrawRangeElements(GL_TRIANGLES, 0, d.vertexCount - 1, static_cast<GLsizei>(d.indices.size()),
                            GL_UNSIGNED_SHORT, d.indices.data());
        glDisable(GL_SCISSOR_TEST);
    }
    RestoreStates(now);
}

void GlDevice::ResolvePanel() {
    const bool recorded = m_frame.recording;
    // The panel's pixels are what the same draws on the same clear left there in the last frame.
    const bool same = recorded && m_frame.deferring && m_textureChanges == m_kept.textureChanges &&
                      m_frame.draws == m_kept.draws;
    if (same) {
        m_frame.clearOwed = false;
        ++m_panelsKept;
    } else if (m_frame.deferring) {
        m_frame.deferring = false;
        DrawPanelInside();
    }
    if (m_frame.clearOwed)
        PayOwedClear();
    m_kept.valid = recorded && m_direct;
    if (recorded) {
        m_kept.rect = m_frame.rect;
        m_kept.clear = m_frame.clear;
        m_kept.textureChanges = m_textureChanges;
        if (!same)
            m_kept.draws.swap(m_frame.draws);
    }
    m_frame.drawn = m_frame.cleared = m_frame.spoiled = m_frame.drawnInside = false;
    m_frame.drawnOutside = Rect{};
    m_frame.clearOwed = m_frame.recording = m_frame.deferring = false;
    m_frame.rect = Rect{};
    m_frame.draws.clear();
}

void GlDevice::PayOwedClear() {
    m_frame.clearOwed = false;
    m_kept.valid = false;
    const Rect& r = m_kept.rect;
    float c[4];
    GlColour(m_frame.clear.colour, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Enable(GL_DITHER, m_frame.clear.dither);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, m_params.backBufferHeight - r.bottom, r.Width(), r.Height());
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    Enable(GL_DITHER, m_sentRenderStates[static_cast<int>(RenderState::DitherEnable)] != 0);
}

bool GlDevice::DrawStates::operator==(const DrawStates& o) const {
    if (!(format == o.format) || renderStates != o.renderStates || stageStates != o.stageStates ||
        textures != o.textures)
        return false;
    const int texture = static_cast<int>(TransformKind::Texture0);
    if (std::memcmp(&transforms[texture], &o.transforms[texture], sizeof(Matrix)) != 0)
        return false;
    // Screen-space vertices are drawn neither through the camera's transforms nor lit.
    if (format.position == VertexPosition::XyzRhw)
        return true;
    for (int i = 0; i < static_cast<int>(transforms.size()); ++i)
        if (std::memcmp(&transforms[i], &o.transforms[i], sizeof(Matrix)) != 0)
            return false;
    return std::memcmp(&material, &o.material, sizeof material) == 0 &&
           std::memcmp(&light, &o.light, sizeof light) == 0 && lightEnabled == o.lightEnabled;
}

GlDevice::DrawStates GlDevice::CaptureStates() const {
    DrawStates s;
    s.renderStates = m_renderStates;
    s.stageStates = m_stageStates;
    s.textures = m_textures;
    s.transforms = m_transforms;
    s.material = m_material;
    s.light = m_light;
    s.lightEnabled = m_lightEnabled;
    s.format = m_format;
    return s;
}

void GlDevice::RestoreStates(const DrawStates& s) {
    if (m_renderStates != s.renderStates) {
        m_renderStates = s.renderStates;
        m_renderStatesOwed = true;
    }
    if (std::memcmp(&m_light, &s.light, sizeof m_light) != 0 ||
        std::memcmp(&m_transforms[static_cast<int>(TransformKind::View)],
                    &s.transforms[static_cast<int>(TransformKind::View)], sizeof(Matrix)) != 0)
        m_lightDirty = true;
    if (m_lightEnabled != s.lightEnabled) {
        m_lightEnabled = s.lightEnabled;
        Enable(GL_LIGHT0, m_lightEnabled);
    }
    m_stageStates = s.stageStates;
    m_textures = s.textures;
    m_transforms = s.transforms;
    m_material = s.material;
    m_light = s.light;
    m_format = s.format;
    ++m_stateSerial;
}

Rect GlDevice::ScreenReach(const uint8_t* vertices, uint32_t count, uint32_t stride) const {
    const int w = m_params.backBufferWidth, h = m_params.backBufferHeight;
    const Rect whole{0, 0, w, h};
    if (count == 0)
        return Rect{};
    const bool screen = m_format.position == VertexPosition::XyzRhw;
    // The transforms change only with the state serial.
    if (m_reachSerial != m_stateSerial) {
        m_reachMatrix = m_transforms[static_cast<int>(TransformKind::World)] *
                        m_transforms[static_cast<int>(TransformKind::View)] *
                        m_transforms[static_cast<int>(TransformKind::Projection)];
        m_reachSerial = m_stateSerial;
    }
    const Matrix& m = m_reachMatrix;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (uint32_t i = 0; i < count; ++i) {
        float p[3];
        std::memcpy(p, vertices + static_cast<size_t>(i) * stride, sizeof p);
        float x = p[0], y = p[1];
        if (!screen) {
            const float cx = p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0] + m.m[3][0];
            const float cy = p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1] + m.m[3][1];
            const float cw = p[0] * m.m[0][3] + p[1] * m.m[1][3] + p[2] * m.m[2][3] + m.m[3][3];
            // A vertex at or behind the eye projects nowhere useful: the draw may reach anywhere.
            if (!(cw > 1e-6f))
                return whole;
            x = (cx / cw * 0.5f + 0.5f) * static_cast<float>(w);
            y = (0.5f - cy / cw * 0.5f) * static_cast<float>(h);
        }
        if (!(std::fabs(x) < 1e7f && std::fabs(y) < 1e7f))
            return whole;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // Two pixels more each way cover the half-pixel shift and the rounding of the rasteriser.
    auto at = [](float v, int limit) {
        return static_cast<int>(std::clamp(v, -4.0f, static_cast<float>(limit) + 4.0f));
    };
    return ClipToTarget(Rect{at(std::floor(x0), w) - 2, at(std::floor(y0), h) - 2, at(std::ceil(x1), w) + 2,
                             at(std::ceil(y1), h) + 2},
                        w, h);
}

template <class Draw> void GlDevice::DrawOutsideExclusion(const Rect& reach, Draw glDraw) {
    auto draw = [this, &glDraw] {
        ++m_drawsSent;
        glDraw();
    };
    if (Excluded() == Rect{}) {
        draw();
        return;
    }
    Rect outside[4];
    const int count = OutsideRects(Excluded(), m_params.backBufferWidth, m_params.backBufferHeight, outside);
    // Pixels keep their rasterisation under a scissor, so the rectangles together draw exactly what one
    // draw would have drawn there. GL's rows count from the bottom. A rectangle the draw's vertices do not
    // reach is left out: its draw would set up every triangle again for nothing; a draw within one
    // rectangle needs no scissor.
    int reached = 0;
    for (int i = 0; i < count; ++i)
        if (Overlap(outside[i], reach))
            outside[reached++] = outside[i];
    if (reached == 1 && Inside(reach, outside[0])) {
        draw();
        return;
    }
    if (reached == 0)
        return;
    glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < reached; ++i) {
        const Rect& r = outside[i];
        glScissor(r.left, m_params.backBufferHeight - r.bottom, r.Width(), r.Height());
        draw();
    }
    glDisable(GL_SCISSOR_TEST);
}

void GlDevice::SetRenderState(RenderState state, uint32_t value) {
    // A value the device already holds changes nothing.
    if (state >= RenderState::Count || m_renderStates[static_cast<int>(state)] == value)
        return;
    StateChanging();
    m_renderStates[static_cast<int>(state)] = value;
    m_renderStatesOwed = true;
}

void GlDevice::SetRenderStateFloat(RenderState state, float value) {
    SetRenderState(state, FloatBits(value));
}

void GlDevice::SetTextureStageState(int stage, TextureStageState state, uint32_t value) {
    if (stage < 0 || stage >= kMaxTextureStages || state >= TextureStageState::Count ||
        m_stageStates[stage][static_cast<int>(state)] == value)
        return;
    StateChanging();
    m_stageStates[stage][static_cast<int>(state)] = value;
}

void GlDevice::SetTexture(int stage, DeviceTexture* texture) {
    if (stage < 0 || stage >= kMaxTextureStages)
        return;
    GlTexture* gl = dynamic_cast<GlTexture*>(texture);
    if (m_textures[stage] == gl)
        return;
    StateChanging();
    m_textures[stage] = gl;
}

void GlDevice::SetTransform(TransformKind kind, const Matrix& matrix) {
    if (std::memcmp(&m_transforms[static_cast<int>(kind)], &matrix, sizeof matrix) == 0)
        return;
    StateChanging();
    m_transforms[static_cast<int>(kind)] = matrix;
    if (kind == TransformKind::View)
        m_lightDirty = true;
}

void GlDevice::SetMaterial(const Material& material) {
    if (std::memcmp(&m_material, &material, sizeof material) == 0)
        return;
    StateChanging();
    m_material = material;
}

void GlDevice::SetLight(int index, const Light& light) {
    if (index != 0)
        return;
    StateChanging();
    m_light = light;
    m_lightDirty = true;
}

void GlDevice::LightEnable(int index, bool enable) {
    if (index != 0 || m_lightEnabled == enable)
        return;
    StateChanging();
    m_lightEnabled = enable;
    Enable(GL_LIGHT0, enable);
}

void GlDevice::SetVertexFormat(const VertexFormat& format) {
    if (m_format == format)
        return;
    StateChanging();
    m_format = format;
}

DeviceResult GlDevice::SetStreamSource(VertexBuffer* buffer, uint32_t stride) {
    auto* gl = dynamic_cast<GlVertexBuffer*>(buffer);
    if (buffer && !gl)
        return DeviceResult::InvalidCall;
    m_vertexBuffer = gl ? &gl->Store() : nullptr;
    m_stream = gl ? gl->Data() : nullptr;
    m_streamBytes = gl ? gl->SizeBytes() : 0;
    m_streamStride = stride;
    return DeviceResult::Ok;
}

DeviceResult GlDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertex) {
    auto* gl = dynamic_cast<GlIndexBuffer*>(buffer);
    if (buffer && !gl)
        return DeviceResult::InvalidCall;
    m_indexBuffer = gl ? &gl->Store() : nullptr;
    m_indices = gl ? gl->Data() : nullptr;
    m_indexBytes = gl ? gl->SizeBytes() : 0;
    m_baseVertex = baseVertex;
    return DeviceResult::Ok;
}

void GlDevice::ApplyLight() {
    // GL places a light with the model-view matrix current when it is set: the view alone keeps it in
    // world space. A directional light's GL position points towards the light, against its direction.
    LoadMatrix(GL_MODELVIEW, m_transforms[static_cast<int>(TransformKind::View)]);
    float c[4];
    GlColour(m_light.diffuse, c);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, c);
    GlColour(m_light.specular, c);
    glLightfv(GL_LIGHT0, GL_SPECULAR, c);
    GlColour(m_light.ambient, c);
    glLightfv(GL_LIGHT0, GL_AMBIENT, c);
    if (m_light.type == LightType::Directional) {
        float position[4] = {-m_light.direction.x, -m_light.direction.y, -m_light.direction.z, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
        glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
    } else {
        float position[4] = {m_light.position.x, m_light.position.y, m_light.position.z, 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        float direction[3] = {m_light.direction.x, m_light.direction.y, m_light.direction.z};
        glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF,
                 m_light.type == LightType::Spot ? std::min(90.0f, m_light.phi * 0.5f * 57.29578f) : 180.0f);
        glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, m_light.attenuation0);
        glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, m_light.attenuation1);
        glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, m_light.attenuation2);
    }
    m_lightDirty = false;
}

void GlDevice::LoadMatrix(unsigned mode, const Matrix& matrix) {
    Matrix* applied = mode == GL_PROJECTION ? &m_applied.projection
                      : mode == GL_TEXTURE  ? &m_applied.stages[m_applied.activeUnit].textureMatrix
                                            : &m_applied.modelView;
    if (m_applied.known && std::memcmp(applied, &matrix, sizeof matrix) == 0)
        return;
    *applied = matrix;
    if (mode != GL_MODELVIEW)
        glMatrixMode(mode);
    glLoadMatrixf(&matrix.m[0][0]);
    if (mode != GL_MODELVIEW)
        glMatrixMode(GL_MODELVIEW);
}

void GlDevice::Switch(unsigned cap, bool on, bool& applied) {
    if (m_applied.known && applied == on)
        return;
    applied = on;
    Enable(cap, on);
}

void GlDevice::ClientArray(unsigned array, bool on, bool& applied) {
    if (m_applied.known && applied == on)
        return;
    applied = on;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

void GlDevice::ActiveUnit(int unit) {
    if (m_applied.known && m_applied.activeUnit == unit)
        return;
    m_applied.activeUnit = unit;
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
}

void GlDevice::ApplyFixedTransforms(bool pretransformed) {
    // Screen-space vertices are never cut away by depth: overlays are drawn with depths far above 1 (their
    // sort order), which clamp to the far plane instead.
    Switch(GL_DEPTH_CLAMP, pretransformed, m_applied.depthClamp);
    if (pretransformed) {
        // Screen pixels with y down and depth in [0, 1] to GL's clip space. Pixel centres lie on whole
        // coordinates for the game and half-way for GL, hence the half-pixel shift.
        float w = static_cast<float>(m_params.backBufferWidth),
              h = static_cast<float>(m_params.backBufferHeight);
        Matrix screen = {
            {{2.0f / w, 0, 0, 0}, {0, -2.0f / h, 0, 0}, {0, 0, 2, 0}, {-1 + 1 / w, 1 - 1 / h, -1, 1}}};
        LoadMatrix(GL_PROJECTION, screen);
        LoadMatrix(GL_MODELVIEW, Matrix::Identity());
        return;
    }
    // Row-vector matrices loaded as they are are GL's column-major matrices.
    LoadMatrix(GL_PROJECTION, m_transforms[static_cast<int>(TransformKind::Projection)] * kDepthRemap);
    if (m_lightDirty)
        ApplyLight();
    LoadMatrix(GL_MODELVIEW, m_transforms[static_cast<int>(TransformKind::World)] *
                                 m_transforms[static_cast<int>(TransformKind::View)]);
}

void GlDevice::ApplyStages(const uint8_t* base, unsigned buffer, uint32_t stride) {
    if (m_applied.textureDeletions != GlTexture::Deletions()) {
        for (AppliedStage& stage : m_applied.stages)
            stage.texture = 0;
        m_applied.textureDeletions = GlTexture::Deletions();
    }
    // A disabled stage switches off every later one.
    bool on = true;
    for (int stage = 0; stage < m_textureUnits; ++stage) {
        const auto& s = m_stageStates[stage];
        auto get = [&s](TextureStageState state) { return s[static_cast<int>(state)]; };
        AppliedStage& applied = m_applied.stages[stage];
        GlTexture* texture = m_textures[stage];
        if (on && (get(TextureStageState::ColorOp) == V(TextureOp::Disable) || !texture))
            on = false;
        if (!on) {
            // Units already off need no call at all.
            if (m_applied.known && !applied.enabled && !applied.coordArray)
                continue;
            ActiveUnit(stage);
            Switch(GL_TEXTURE_2D, false, applied.enabled);
            ClientArray(GL_TEXTURE_COORD_ARRAY, false, applied.coordArray);
            continue;
        }
        ActiveUnit(stage);
        Switch(GL_TEXTURE_2D, true, applied.enabled);
        if (!m_applied.known || applied.texture != texture->GetName()) {
            applied.texture = texture->GetName();
            glBindTexture(GL_TEXTURE_2D, texture->GetName());
        }
        // Filtering and addressing belong to the stage; GL keeps them in the texture object, so they are
        // applied to whichever texture the stage draws with.
        uint32_t minF = get(TextureStageState::MinFilter), magF = get(TextureStageState::MagFilter),
                 mipF = get(TextureStageState::MipFilter);
        bool minLinear = minF == V(TextureFilter::Linear);
        GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mipF == V(TextureFilter::Point))
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mipF == V(TextureFilter::Linear))
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        auto wrap = [](uint32_t a) -> GLint {
            return a == V(TextureAddress::Clamp)    ? GL_CLAMP_TO_EDGE
                   : a == V(TextureAddress::Mirror) ? GL_MIRRORED_REPEAT
                                                    : GL_REPEAT;
        };
        texture->ApplySampling(minFilter, magF == V(TextureFilter::Linear) ? GL_LINEAR : GL_NEAREST,
                               wrap(get(TextureStageState::AddressU)),
                               wrap(get(TextureStageState::AddressV)));
        std::array<uint32_t, 6> combiner = {
            get(TextureStageState::ColorOp),   get(TextureStageState::ColorArg1),
            get(TextureStageState::ColorArg2), get(TextureStageState::AlphaOp),
            get(TextureStageState::AlphaArg1), get(TextureStageState::AlphaArg2)};
        if (!m_applied.known || !applied.combinerKnown || applied.combiner != combiner) {
            if (!applied.combinerKnown)
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            SetCombiner(false, combiner[0], combiner[1], combiner[2]);
            SetCombiner(true, combiner[3], combiner[4], combiner[5]);
            applied.combiner = combiner;
            applied.combinerKnown = true;
        }

        int set = static_cast<int>(get(TextureStageState::TexCoordIndex) & 0xFFFF);
        int offset = m_format.TexCoordOffset(set);
        ClientArray(GL_TEXTURE_COORD_ARRAY, offset >= 0, applied.coordArray);
        if (offset >= 0) {
            ArrayPointer wanted{buffer, base + offset, m_format.texCoordSize[set], static_cast<int>(stride)};
            if (!m_applied.known || applied.coords != wanted) {
                applied.coords = wanted;
                glTexCoordPointer(wanted.size, GL_FLOAT, wanted.stride, wanted.pointer);
            }
        } else {
            glMultiTexCoord4f(static_cast<GLenum>(GL_TEXTURE0 + stage), 0, 0, 0, 1);
        }
        bool transformed =
            stage == 0 && get(TextureStageState::TextureTransformFlags) != V(TextureTransform::Disable);
        LoadMatrix(GL_TEXTURE, transformed ? m_transforms[static_cast<int>(TransformKind::Texture0)]
                                           : Matrix::Identity());
    }
    ActiveUnit(0);
}

void GlDevice::ApplyMaterial(bool lighting, unsigned colourMaterial) {
    // While colour material is on, GL overwrites the material colours it tracks with each vertex colour:
    // the material is known only together with the colour-material mode it was set under.
    if (!lighting) {
        if (!m_applied.known || m_applied.colourMaterialMode != 0) {
            Switch(GL_COLOR_MATERIAL, false, m_applied.colourMaterial);
            m_applied.colourMaterialMode = 0;
            m_applied.materialKnown = false;
        }
        return;
    }
    Material material = m_material;
    if (!m_renderStates[static_cast<int>(RenderState::SpecularEnable)])
        material.specular = ColorValue{};
    if (m_applied.known && m_applied.materialKnown && m_applied.colourMaterialMode == colourMaterial &&
        std::memcmp(&material, &m_applied.material, sizeof material) == 0)
        return;
    // The material is set with colour material off, so that no vertex colour overrides it.
    Switch(GL_COLOR_MATERIAL, false, m_applied.colourMaterial);
    float c[4];
    GlColour(material.diffuse, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    GlColour(material.ambient, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    GlColour(material.specular, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
    GlColour(material.emissive, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.power, 0.0f, 128.0f));
    if (colourMaterial) {
        glColorMaterial(GL_FRONT_AND_BACK, colourMaterial);
        Switch(GL_COLOR_MATERIAL, true, m_applied.colourMaterial);
    }
    m_applied.material = material;
    m_applied.materialKnown = true;
    m_applied.colourMaterialMode = colourMaterial;
}

bool GlDevice::TexelsOpaque(const GlTexture& texture, const uint8_t* vertices, uint32_t count,
                            uint32_t stride) const {
    const int w = texture.Width(0), h = texture.Height(0);
    if (texture.OpaqueIn(0, 0, w, h))
        return true;
    const auto& s = m_stageStates[0];
    auto get = [&s](TextureStageState state) { return s[static_cast<int>(state)]; };
    // Only level 0 is known texel by texel: a mip chain or transformed coordinates reach further.
    if (get(TextureStageState::MipFilter) != V(TextureFilter::None) ||
        get(TextureStageState::TextureTransformFlags) != V(TextureTransform::Disable))
        return false;
    const int set = static_cast<int>(get(TextureStageState::TexCoordIndex) & 0xFFFF);
    const int offset = m_format.TexCoordOffset(set);
    // Without coordinates in the vertices every fragment samples at (0, 0).
    float lo[2] = {0, 0}, hi[2] = {0, 0};
    if (offset >= 0 && count > 0) {
        const int size = std::min<int>(m_format.texCoordSize[set], 2);
        lo[0] = lo[1] = 1e30f;
        hi[0] = hi[1] = -1e30f;
        if (size < 2)
            lo[1] = hi[1] = 0;
        for (uint32_t i = 0; i < count; ++i) {
            float uv[2];
            std::memcpy(uv, vertices + static_cast<size_t>(i) * stride + offset, sizeof(float) * size);
            for (int c = 0; c < size; ++c) {
                if (!(uv[c] >= lo[c]))
                    lo[c] = uv[c];
                if (!(uv[c] <= hi[c]))
                    hi[c] = uv[c];
            }
        }
    }
    // The texels the coordinates span, one more each way when filtering is linear; a wrapped coordinate
    // must stay on the texture, edge to edge included.
    const bool linear = get(TextureStageState::MinFilter) == V(TextureFilter::Linear) ||
                        get(TextureStageState::MagFilter) == V(TextureFilter::Linear);
    const int margin = linear ? 1 : 0;
    int from[2], to[2];
    const int texels[2] = {w, h};
    const TextureStageState address[2] = {TextureStageState::AddressU, TextureStageState::AddressV};
    for (int c = 0; c < 2; ++c) {
        if (!(lo[c] >= -1e6f && hi[c] <= 1e6f))
            return false;
        from[c] = static_cast<int>(std::floor(lo[c] * static_cast<float>(texels[c]))) - margin;
        to[c] = static_cast<int>(std::ceil(hi[c] * static_cast<float>(texels[c]))) + margin;
        if (to[c] == from[c])
            ++to[c];
        if (get(address[c]) != V(TextureAddress::Clamp) && (from[c] < 0 || to[c] > texels[c]))
            return false;
    }
    return texture.OpaqueIn(from[0], from[1], to[0], to[1]);
}

bool GlDevice::BlendsBySourceAlpha() const {
    return m_renderStates[static_cast<int>(RenderState::SrcBlend)] == V(BlendFactor::SrcAlpha) &&
           m_renderStates[static_cast<int>(RenderState::DestBlend)] == V(BlendFactor::InvSrcAlpha);
}

bool GlDevice::TestPassesAlphaOne() const {
    const uint32_t func = m_renderStates[static_cast<int>(RenderState::AlphaFunc)];
    const uint32_t ref = m_renderStates[static_cast<int>(RenderState::AlphaRef)] & 0xFF;
    return func == V(CompareFunc::GreaterEqual) || (func == V(CompareFunc::Greater) && ref < 0xFF);
}

bool GlDevice::AlphaIsOne(const uint8_t* vertices, uint32_t count, uint32_t stride) const {
    auto rs = [this](RenderState s) { return m_renderStates[static_cast<int>(s)]; };
    // Only a draw blended by its source alpha or tested against it is drawn otherwise for an alpha of 1:
    // for any other the vertices and texels are not looked at.
    if (!(rs(RenderState::AlphaBlendEnable) != 0 && BlendsBySourceAlpha()) &&
        !(rs(RenderState::AlphaTestEnable) != 0 && TestPassesAlphaOne()))
        return false;
    const bool lighting = m_format.position != VertexPosition::XyzRhw && rs(RenderState::Lighting) != 0;
    // The diffuse alpha: the vertices' (unlit, or lit with the material's diffuse taken from them), the
    // material's when lit, else GL's current colour, white.
    const bool fromVertices =
        m_format.diffuse &&
        (!lighting || (rs(RenderState::ColorVertex) != 0 &&
                       rs(RenderState::DiffuseMaterialSource) == V(MaterialSource::Color1)));
    bool diffuseOne = true;
    if (fromVertices) {
        const int alpha = m_format.DiffuseOffset() + 3;
        for (uint32_t i = 0; i < count && diffuseOne; ++i)
            diffuseOne = vertices[static_cast<size_t>(i) * stride + alpha] == 0xFF;
    } else if (lighting) {
        diffuseOne = m_material.diffuse.a >= 1.0f;
    }
    // The stages as ApplyStages sets them: a stage without a texture or with its colour off ends them.
    const auto& s = m_stageStates[0];
    auto get = [&s](TextureStageState state) { return s[static_cast<int>(state)]; };
    const GlTexture* texture = m_textures[0];
    if (!texture || get(TextureStageState::ColorOp) == V(TextureOp::Disable))
        return diffuseOne;
    if (m_textureUnits > 1 && m_textures[1] &&
        m_stageStates[1][static_cast<int>(TextureStageState::ColorOp)] != V(TextureOp::Disable))
        return false;
    const uint32_t arg1 = get(TextureStageState::AlphaArg1), arg2 = get(TextureStageState::AlphaArg2);
    bool texel = false, diffuse = false;
    switch (static_cast<TextureOp>(get(TextureStageState::AlphaOp))) {
    case TextureOp::Disable:
        diffuse = true;
        break;
    case TextureOp::SelectArg1:
        (arg1 == V(TextureArg::Texture) ? texel : diffuse) = true;
        break;
    case TextureOp::SelectArg2:
        (arg2 == V(TextureArg::Texture) ? texel : diffuse) = true;
        break;
    case TextureOp::Modulate:
    case TextureOp::Modulate2x:
    case TextureOp::Add:
        // Products of ones, and sums clamped to one; anything but the texture is the diffuse colour at
        // the first stage.
        for (uint32_t arg : {arg1, arg2})
            (arg == V(TextureArg::Texture) ? texel : diffuse) = true;
        break;
    default:
        return false;
    }
    if (diffuse && !diffuseOne)
        return false;
    return !texel || TexelsOpaque(*texture, vertices, count, stride);
}

void GlDevice::PrepareDraw(const uint8_t* base, unsigned buffer, uint32_t vertexStride, bool alphaOne) {
    SendRenderStates();
    if (!m_frame.drawn)
        m_frame.drawnOutside = Excluded();
    else if (!(m_frame.drawnOutside == Excluded()))
        m_frame.drawnInside = true;
    m_frame.drawn = true;
    // A draw that may reach the kept panel's pixels finds them cleared, as the frame's clear left them.
    if (m_frame.clearOwed && !(Excluded() == m_kept.rect))
        PayOwedClear();
    bool pretransformed = m_format.position == VertexPosition::XyzRhw;
    auto rs = [this](RenderState s) { return m_renderStates[static_cast<int>(s)]; };
    int stride = static_cast<int>(vertexStride);
    if (m_applied.bufferDeletions != GlBufferStore::Deletions()) {
        // A deleted object is unbound, and its name may be given to a new one.
        m_applied.bufferDeletions = GlBufferStore::Deletions();
        m_applied.arrayBuffer = m_applied.elementBuffer = kUnknownBuffer;
        for (ArrayPointer* pointer : {&m_applied.vertices, &m_applied.normals, &m_applied.colours})
            pointer->buffer = kUnknownBuffer;
        for (AppliedStage& stage : m_applied.stages)
            stage.coords.buffer = kUnknownBuffer;
    }
    BindArrayBuffer(buffer);

    ApplyFixedTransforms(pretransformed);
    ApplyStages(base, buffer, vertexStride);

    ClientArray(GL_VERTEX_ARRAY, true, m_applied.vertexArray);
    ArrayPointer vertices{buffer, base, 3, stride};
    if (!m_applied.known || m_applied.vertices != vertices) {
        m_applied.vertices = vertices;
        glVertexPointer(3, GL_FLOAT, stride, base);
    }
    ClientArray(GL_NORMAL_ARRAY, m_format.normal, m_applied.normalArray);
    if (m_format.normal) {
        ArrayPointer normals{buffer, base + m_format.NormalOffset(), 3, stride};
        if (!m_applied.known || m_applied.normals != normals) {
            m_applied.normals = normals;
            glNormalPointer(GL_FLOAT, stride, normals.pointer);
        }
    } else if (!m_applied.known || !m_applied.defaultNormal) {
        m_applied.defaultNormal = true;
        glNormal3f(0, 0, 1);
    }
    ClientArray(GL_COLOR_ARRAY, m_format.diffuse, m_applied.colourArray);
    if (m_format.diffuse) {
        ArrayPointer colours{buffer, base + m_format.DiffuseOffset(), 4, stride};
        if (!m_applied.known || m_applied.colours != colours) {
            m_applied.colours = colours;
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, colours.pointer);
        }
        // Drawing from a colour array leaves GL's current colour undefined.
        m_applied.whiteColour = false;
    } else if (!m_applied.known || !m_applied.whiteColour) {
        m_applied.whiteColour = true;
        glColor4f(1, 1, 1, 1);
    }
    if (m_format.normal)
        m_applied.defaultNormal = false;

    bool lighting = !pretransformed && rs(RenderState::Lighting) != 0;
    Switch(GL_LIGHTING, lighting, m_applied.lighting);
    unsigned colourMaterial = 0;
    // Vertex colours feed the material only when the vertices have them.
    if (lighting && m_format.diffuse && rs(RenderState::ColorVertex)) {
        bool diffuse = rs(RenderState::DiffuseMaterialSource) == V(MaterialSource::Color1);
        bool ambient = rs(RenderState::AmbientMaterialSource) == V(MaterialSource::Color1);
        colourMaterial = diffuse && ambient ? GL_AMBIENT_AND_DIFFUSE
                         : diffuse          ? GL_DIFFUSE
                         : ambient          ? GL_AMBIENT
                                            : 0;
    }
    ApplyMaterial(lighting, colourMaterial);

    // Linear fog on eye-space depth (GL's default fog coordinate), never on screen-space vertices.
    bool fog = !pretransformed && rs(RenderState::FogEnable) != 0 &&
               (rs(RenderState::FogVertexMode) != V(FogMode::None) ||
                rs(RenderState::FogTableMode) != V(FogMode::None));
    Switch(GL_FOG, fog, m_applied.fog);

    // Blending by an alpha of 1 (or ONE, ZERO) keeps the fragment's colour as it is, and an alpha of 1 passes
    // the test against any reference: the driver is spared blending and testing that change nothing.
    const bool blendKeeps = (rs(RenderState::SrcBlend) == V(BlendFactor::One) &&
                             rs(RenderState::DestBlend) == V(BlendFactor::Zero)) ||
                            (alphaOne && BlendsBySourceAlpha());
    Switch(GL_BLEND, rs(RenderState::AlphaBlendEnable) != 0 && !blendKeeps, m_applied.blend);
    const bool testPasses =
        rs(RenderState::AlphaFunc) == V(CompareFunc::Always) || (alphaOne && TestPassesAlphaOne());
    Switch(GL_ALPHA_TEST, rs(RenderState::AlphaTestEnable) != 0 && !testPasses, m_applied.alphaTest);
    m_applied.known = true;
}

void GlDevice::BindArrayBuffer(unsigned name) {
    if (m_applied.arrayBuffer == name)
        return;
    m_applied.arrayBuffer = name;
    glBindBuffer(GL_ARRAY_BUFFER, name);
}

void GlDevice::BindElementBuffer(unsigned name) {
    if (m_applied.elementBuffer == name)
        return;
    m_applied.elementBuffer = name;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

void GlDevice::StateChanging() {
    // A panel's draws are noted with the states they were made under, in their order.
    if (m_frame.recording)
        FlushGathered();
    ++m_stateSerial;
}

bool GlDevice::Gathering::Reaches(const Rect& pixels) const {
    if (!Overlap(bounds, pixels))
        return false;
    for (const Rect& r : reaches)
        if (Overlap(r, pixels))
            return true;
    return false;
}

bool GlDevice::ReachedAfter(int index, const Rect& reach) const {
    for (int i = index + 1; i < m_gatherings; ++i)
        if (m_gathering[i].Reaches(reach))
            return true;
    return false;
}

GlDevice::Gathering& GlDevice::GatheringFor(const Rect& reach, uint32_t vertexCount) {
    auto fits = [&](const Gathering& g) {
        return g.draw.stride == m_streamStride && g.draw.vertexCount + vertexCount <= kGatheredVertexLimit;
    };
    if (m_open >= 0 && m_openSerial == m_stateSerial) {
        if (fits(m_gathering[m_open]) && !ReachedAfter(m_open, reach))
            return m_gathering[m_open];
    }
    // The states as they are: those of a new gathering, and perhaps, once they changed since the last draw,
    // back to those of a waiting gathering that no later one overlaps here.
    const DrawStates now = CaptureStates();
    if (m_openSerial != m_stateSerial && !m_frame.recording) {
        for (int i = m_gatherings - 1; i >= 0; --i) {
            if (fits(m_gathering[i]) && m_gathering[i].draw.states == now) {
                m_open = i;
                m_openSerial = m_stateSerial;
                return m_gathering[i];
            }
            if (m_gathering[i].Reaches(reach))
                break;
        }
    }
    if (m_gatherings == kMaxGatherings || m_reachesHeld >= kMaxReachesHeld)
        FlushGathered();
    if (m_gatherings == static_cast<int>(m_gathering.size()))
        m_gathering.emplace_back();
    Gathering& g = m_gathering[m_gatherings];
    m_open = m_gatherings++;
    m_openSerial = m_stateSerial;
    g.draw.states = now;
    g.draw.stride = m_streamStride;
    g.draw.vertexCount = 0;
    g.draw.alphaOne = true;
    g.draw.vertices.clear();
    g.draw.indices.clear();
    g.bounds = Rect{};
    g.reaches.clear();
    g.unplaced = false;
    return g;
}

bool GlDevice::Gather(const uint8_t* vertices, uint32_t vertexCount, const uint16_t* indices,
                      uint32_t indexCount, uint32_t minIndex) {
    if (vertexCount > kGatherVertices || m_streamStride == 0)
        return false;
    if (indices)
        for (uint32_t i = 0; i < indexCount; ++i)
            if (indices[i] < minIndex || indices[i] - minIndex >= vertexCount)
                return false;
    const Rect whole{0, 0, m_params.backBufferWidth, m_params.backBufferHeight};
    const bool placed = vertexCount <= kPlacedVertices;
    const Rect reach = placed ? ScreenReach(vertices, vertexCount, m_streamStride) : whole;
    const bool alphaOne = AlphaIsOne(vertices, vertexCount, m_streamStride);
    Gathering& g = GatheringFor(reach, vertexCount);
    g.unplaced = g.unplaced || !placed;
    GatheredDraw& d = g.draw;
    d.alphaOne = d.alphaOne && alphaOne;
    const uint32_t base = d.vertexCount;
    d.vertices.insert(d.vertices.end(), vertices,
                      vertices + static_cast<size_t>(vertexCount) * m_streamStride);
    if (indices)
        for (uint32_t i = 0; i < indexCount; ++i)
            d.indices.push_back(static_cast<uint16_t>(base + indices[i] - minIndex));
    else
        for (uint32_t i = 0; i < indexCount; ++i)
            d.indices.push_back(static_cast<uint16_t>(base + i));
    d.vertexCount += vertexCount;
    if (!(reach == Rect{})) {
        g.bounds = g.bounds == Rect{}
                       ? reach
                       : Rect{std::min(g.bounds.left, reach.left), std::min(g.bounds.top, reach.top),
                              std::max(g.bounds.right, reach.right), std::max(g.bounds.bottom, reach.bottom)};
        g.reaches.push_back(reach);
        ++m_reachesHeld;
    }
    return true;
}

void GlDevice::DrawGathered(const GatheredDraw& d, const Rect& reach) {
    if (d.indices.empty())
        return;
    // A panel's draws are held only while they leave the depth buffer alone, and only so many.
    if (m_frame.recording && (m_renderStates[static_cast<int>(RenderState::ZEnable)] != 0 ||
                              m_frame.draws.size() >= kMaxPanelDraws))
        StopKeepingPanel();
    if (m_frame.recording)
        m_frame.draws.push_back(d);
    PrepareDraw(d.vertices.data(), 0, d.stride, d.alphaOne);
    BindElementBuffer(0);
    DrawOutsideExclusion(reach, [&d] {
        glDrawRangeElements(GL_TRIANGLES, 0, d.vertexCount - 1, static_cast<GLsizei>(d.indices.size()),
                            GL_UNSIGNED_SHORT, d.indices.data());
    });
}

void GlDevice::FlushGathered() {
    const int count = m_gatherings;
    if (count == 0)
        return;
    // Taken out first: drawing may come back here (a panel that stops being kept draws what it held).
    m_gatherings = 0;
    m_reachesHeld = 0;
    const bool current = count == 1 && m_open == 0 && m_openSerial == m_stateSerial;
    m_open = -1;
    DrawStates now;
    if (!current)
        now = CaptureStates();
    for (int i = 0; i < count; ++i) {
        const Gathering& g = m_gathering[i];
        if (!current)
            RestoreStates(g.draw.states);
        // A gathering with a draw too large to have noted its reach finds it now, for the exclusion.
        const Rect reach = g.unplaced && !(Excluded() == Rect{})
                               ? ScreenReach(g.draw.vertices.data(), g.draw.vertexCount, g.draw.stride)
                               : g.bounds;
        DrawGathered(g.draw, reach);
    }
    if (!current)
        RestoreStates(now);
}

DeviceResult GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    const uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    if (count == 0)
        return DeviceResult::Ok;
    if (count > kMaxDrawVertices || (startVertex + count) * m_streamStride > m_streamBytes)
        return DeviceResult::InvalidCall;
    if (!m_vertexBuffer || m_streamStride == 0)
        return DeviceResult::InvalidCall;
    const size_t first = static_cast<size_t>(startVertex) * m_streamStride;
    if (type == PrimitiveType::TriangleList &&
        Gather(m_stream + first, static_cast<uint32_t>(count), nullptr, static_cast<uint32_t>(count), 0))
        return DeviceResult::Ok;
    FlushGathered();
    StopKeepingPanel();
    const bool alphaOne = AlphaIsOne(m_stream + first, static_cast<uint32_t>(count), m_streamStride);
    const unsigned buffer = m_vertexBuffer->Prepare(m_applied.arrayBuffer);
    PrepareDraw(buffer ? static_cast<const uint8_t*>(Offset(first)) : m_stream + first, buffer,
                m_streamStride, alphaOne);
    const Rect reach = Excluded() == Rect{}
                           ? Rect{}
                           : ScreenReach(m_stream + first, static_cast<uint32_t>(count), m_streamStride);
    DrawOutsideExclusion(reach,
                         [type, count] { glDrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(count)); });
    return DeviceResult::Ok;
}

DeviceResult GlDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                            uint32_t startIndex, uint32_t primitiveCount) {
    const uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    if (count == 0)
        return DeviceResult::Ok;
    if (!m_indices || count > kMaxDrawVertices || (startIndex + count) * 2 > m_indexBytes)
        return DeviceResult::InvalidCall;
    if ((static_cast<uint64_t>(m_baseVertex) + minIndex + vertexCount) * m_streamStride > m_streamBytes)
        return DeviceResult::InvalidCall;
    if (!m_vertexBuffer || m_streamStride == 0)
        return DeviceResult::InvalidCall;
    // Indices beyond the buffer would read outside it: refuse the draw. Most buffers hold no index that
    // could, which spares reading the draw's indices.
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_indices) + startIndex;
    const uint32_t limit = m_streamBytes / m_streamStride;
    uint32_t lowest = 0, highest = limit - 1 - m_baseVertex;
    const bool scanned = static_cast<uint64_t>(m_baseVertex) + m_indexBuffer->LargestIndex() >= limit ||
                         m_vertexBuffer->Streamed();
    if (scanned) {
        lowest = 0xFFFF;
        highest = 0;
        for (uint64_t i = 0; i < count; ++i) {
            if (static_cast<uint64_t>(m_baseVertex) + indices[i] >= limit)
                return DeviceResult::InvalidCall;
            lowest = std::min<uint32_t>(lowest, indices[i]);
            highest = std::max<uint32_t>(highest, indices[i]);
        }
    }
    const size_t base = static_cast<size_t>(m_baseVertex) * m_streamStride;
    if (type == PrimitiveType::TriangleList && vertexCount <= kGatherVertices &&
        Gather(m_stream + base + static_cast<size_t>(minIndex) * m_streamStride, vertexCount, indices,
               static_cast<uint32_t>(count), minIndex))
        return DeviceResult::Ok;
    FlushGathered();
    StopKeepingPanel();
    const bool alphaOne = AlphaIsOne(m_stream + base + static_cast<size_t>(minIndex) * m_streamStride,
                                     vertexCount, m_streamStride);
    const unsigned vertexObject = m_vertexBuffer->Prepare(m_applied.arrayBuffer);
    PrepareDraw(vertexObject ? static_cast<const uint8_t*>(Offset(base)) : m_stream + base, vertexObject,
                m_streamStride, alphaOne);
    const unsigned indexObject = m_indexBuffer->Prepare(m_applied.elementBuffer);
    BindElementBuffer(indexObject);
    const void* from = indexObject ? Offset(static_cast<size_t>(startIndex) * 2) : indices;
    // Drawn from memory, the vertices the indices reach are copied: name only those.
    const Rect reach = Excluded() == Rect{}
                           ? Rect{}
                           : ScreenReach(m_stream + base + static_cast<size_t>(minIndex) * m_streamStride,
                                         vertexCount, m_streamStride);
    DrawOutsideExclusion(reach, [&] {
        if (vertexObject)
            glDrawElements(GlPrimitive(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, from);
        else
            glDrawRangeElements(GlPrimitive(type), lowest, highest, static_cast<GLsizei>(count),
                                GL_UNSIGNED_SHORT, from);
    });
    return DeviceResult::Ok;
}

std::unique_ptr<VertexBuffer> GlDevice::CreateVertexBuffer(uint32_t sizeBytes, uint32_t, const VertexFormat&,
                                                           MemoryPool) {
    if (sizeBytes == 0)
        return nullptr;
    return std::make_unique<GlVertexBuffer>(sizeBytes, GL_ARRAY_BUFFER);
}

std::unique_ptr<IndexBuffer> GlDevice::CreateIndexBuffer(uint32_t sizeBytes, uint32_t, MemoryPool) {
    if (sizeBytes == 0)
        return nullptr;
    return std::make_unique<GlIndexBuffer>(sizeBytes, GL_ELEMENT_ARRAY_BUFFER);
}

std::unique_ptr<DeviceTexture> GlDevice::CreateTexture(int width, int height, int levels, PixelFormat format,
                                                       MemoryPool) {
    if (width <= 0 || height <= 0 || width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight)
        return nullptr;
    switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::R8G8B8:
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::P8:
    case PixelFormat::L8:
        break;
    default:
        return nullptr;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    auto texture = std::make_unique<GlTexture>(width, height, levels, format);
    if (!texture->Valid())
        return nullptr;
    return texture;
}

bool GlDevice::GetFrontBufferData(FrameImage& out) {
    FlushGathered();
    StopKeepingPanel();
    if (!m_presentedOnce || (!m_presentedDirect && !m_framebuffer))
        return false;
    int w = m_params.backBufferWidth, h = m_params.backBufferHeight;
    while (glGetError() != GL_NO_ERROR) {
    }
    // A frame drawn straight into the window is still in its back buffer (the device draws so only where
    // swaps keep it), one drawn offscreen in the offscreen buffer; either until the next frame is drawn.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_presentedDirect ? 0 : m_framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_direct ? 0 : m_framebuffer);
    out.width = w;
    out.height = h;
    out.pitch = w * 4;
    out.bytes.resize(rows.size());
    // GL's rows run bottom up.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(out.pitch),
                    rows.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4,
                    static_cast<size_t>(w) * 4);
    return glGetError() == GL_NO_ERROR;
}

} // namespace platform::sdl
