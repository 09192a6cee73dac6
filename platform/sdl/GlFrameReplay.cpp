// The bare OpenGL replay of a recorded frame: merge the draws, upload the textures, then a plain frame loop.
#include "platform/sdl/GlFrameReplay.h"

#include "platform/math/VectorMath.h"
#include "platform/sdl/GlContext.h"
#include "platform/sdl/GlTranslate.h"
#include "platform/system/Process.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

namespace platform::sdl {

namespace {

bool IsList(PrimitiveType type) {
    return type == PrimitiveType::PointList || type == PrimitiveType::LineList ||
           type == PrimitiveType::TriangleList;
}

// The exclusion the device keeps a draw out of: none where it would not pay.
Rect Exclusion(const RecordedDraw& d, int width, int height) {
    return ExclusionPays(d.exclusion, width, height) ? d.exclusion : Rect{};
}

bool SameMatrix(const Matrix& a, const Matrix& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Two draws one draw call can do: the same list type, layout, texture and every state alike.
bool SameBatch(const RecordedDraw& a, const RecordedDraw& b) {
    return a.type == b.type && IsList(a.type) && a.format == b.format && a.texture == b.texture &&
           a.renderStates == b.renderStates && a.stageStates == b.stageStates &&
           SameMatrix(a.world, b.world) && SameMatrix(a.view, b.view) &&
           SameMatrix(a.projection, b.projection) && SameMatrix(a.texture0, b.texture0) &&
           std::memcmp(&a.material, &b.material, sizeof a.material) == 0 && a.exclusion == b.exclusion;
}

struct Batch {
    const RecordedDraw* states = nullptr;
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices; // empty: the vertices in order
    GLsizei count = 0;
};

std::vector<Batch> MergeDraws(const RecordedFrame& frame) {
    std::vector<Batch> batches;
    for (const RecordedDraw& draw : frame.draws) {
        uint32_t stride = static_cast<uint32_t>(draw.format.Stride());
        uint32_t count = static_cast<uint32_t>(PrimitiveVertexCount(draw.type, draw.primitiveCount));
        if (count == 0 || stride == 0)
            continue;
        if (batches.empty() || !SameBatch(*batches.back().states, draw)) {
            Batch batch;
            batch.states = &draw;
            batches.push_back(std::move(batch));
        }
        Batch& batch = batches.back();
        uint32_t base = static_cast<uint32_t>(batch.vertices.size() / stride);
        bool wasPlain = batch.indices.empty() && batch.count > 0;
        if (draw.indices.empty() && (batch.count == 0 || wasPlain)) {
            batch.vertices.insert(batch.vertices.end(), draw.vertices.begin(),
                                  draw.vertices.begin() + static_cast<long>(count) * stride);
        } else {
            // Indexed from here on: a batch that ran in order gets its indices written out.
            if (wasPlain)
                for (uint32_t i = 0; i < static_cast<uint32_t>(batch.count); ++i)
                    batch.indices.push_back(i);
            batch.vertices.insert(batch.vertices.end(), draw.vertices.begin(), draw.vertices.end());
            if (draw.indices.empty())
                for (uint32_t i = 0; i < count; ++i)
                    batch.indices.push_back(base + i);
            else
                for (uint32_t i = 0; i < count; ++i)
                    batch.indices.push_back(base + draw.indices[i]);
        }
        batch.count += static_cast<GLsizei>(count);
    }
    return batches;
}

// The GL state the replay has set, so that each is sent only when it changes.
class StateShadow {
public:
    void Switch(GLenum cap, bool on) {
        auto it = m_caps.find(cap);
        if (it != m_caps.end() && it->second == on)
            return;
        m_caps[cap] = on;
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
    void ClientArray(GLenum array, bool on) {
        auto it = m_arrays.find(array);
        if (it != m_arrays.end() && it->second == on)
            return;
        m_arrays[array] = on;
        if (on)
            glEnableClientState(array);
        else
            glDisableClientState(array);
    }
    // True (and remembered) when the value differs from the last one given under that name.
    template <typename T> bool Changed(int name, const T& value) {
        std::vector<uint8_t>& last = m_values[name];
        if (last.size() == sizeof value && std::memcmp(last.data(), &value, sizeof value) == 0)
            return false;
        last.assign(reinterpret_cast<const uint8_t*>(&value),
                    reinterpret_cast<const uint8_t*>(&value) + sizeof value);
        return true;
    }

private:
    std::map<GLenum, bool> m_caps;
    std::map<GLenum, bool> m_arrays;
    std::map<int, std::vector<uint8_t>> m_values;
};

enum ValueName {
    kProjection,
    kModelView,
    kLightView,
    kTextureMatrix,
    kBlendFunc,
    kAlphaFunc,
    kDepthFunc,
    kDepthMask,
    kCull,
    kPolygonMode,
    kPolygonOffset,
    kShadeModel,
    kMaterial,
    kColourMaterial,
    kFog,
    kAmbient,
    kTexture,
    kCombiner,
};

struct Sampling {
    GLint minFilter, magFilter, wrapS, wrapT;
    bool operator==(const Sampling&) const = default;
};

Sampling SamplingOf(const StageStateValues& s) {
    auto get = [&s](TextureStageState state) { return s[static_cast<int>(state)]; };
    bool minLinear = get(TextureStageState::MinFilter) == V(TextureFilter::Linear);
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    uint32_t mip = get(TextureStageState::MipFilter);
    if (mip == V(TextureFilter::Point))
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip == V(TextureFilter::Linear))
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    auto wrap = [](uint32_t a) -> GLint {
        return a == V(TextureAddress::Clamp)    ? GL_CLAMP_TO_EDGE
               : a == V(TextureAddress::Mirror) ? GL_MIRRORED_REPEAT
                                                : GL_REPEAT;
    };
    return {minFilter, get(TextureStageState::MagFilter) == V(TextureFilter::Linear) ? GL_LINEAR : GL_NEAREST,
            wrap(get(TextureStageState::AddressU)), wrap(get(TextureStageState::AddressV))};
}

const Matrix kDepthRemap = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, -1, 1}}};

class Replay {
public:
    Replay(const RecordedFrame& frame) : m_frame(frame), m_batches(MergeDraws(frame)) {}
    ~Replay() {
        if (!m_names.empty())
            glDeleteTextures(static_cast<GLsizei>(m_names.size()), m_names.data());
    }
    int DrawCalls() const { return static_cast<int>(m_batches.size()); }

    void Upload() {
        m_names.resize(m_frame.textures.size());
        m_sampling.resize(m_frame.textures.size(), Sampling{-1, -1, -1, -1});
        if (!m_names.empty())
            glGenTextures(static_cast<GLsizei>(m_names.size()), m_names.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (size_t i = 0; i < m_frame.textures.size(); ++i) {
            const RecordedTexture& texture = m_frame.textures[i];
            glBindTexture(GL_TEXTURE_2D, m_names[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                            static_cast<GLint>(texture.levels.size()) - 1);
            for (size_t level = 0; level < texture.levels.size(); ++level) {
                const RecordedTexture::Level& l = texture.levels[level];
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, l.width, l.height, 0,
                             GL_BGRA, GL_UNSIGNED_BYTE, l.bgra.data());
            }
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glViewport(0, 0, m_frame.width, m_frame.height);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glHint(GL_FOG_HINT, GL_NICEST);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glMatrixMode(GL_MODELVIEW);
    }

    void Draw() {
        float clear[4];
        GlColour(m_frame.clearColour, clear);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glDepthMask(GL_TRUE);
        m_shadow.Changed(kDepthMask, GLboolean{GL_TRUE});
        m_shadow.Switch(GL_SCISSOR_TEST, false);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (const Batch& batch : m_batches)
            DrawBatch(batch);
    }

private:
    void ApplyStates(const RecordedDraw& d) {
        auto rs = [&d](RenderState s) { return d.renderStates[static_cast<int>(s)]; };
        bool pretransformed = d.format.position == VertexPosition::XyzRhw;
        // Transforms: screen pixels for pre-transformed vertices, else the projection and world x view.
        if (pretransformed) {
            float w = static_cast<float>(m_frame.width), h = static_cast<float>(m_frame.height);
            Matrix screen = {
                {{2.0f / w, 0, 0, 0}, {0, -2.0f / h, 0, 0}, {0, 0, 2, 0}, {-1 + 1 / w, 1 - 1 / h, -1, 1}}};
            SetMatrix(kProjection, GL_PROJECTION, screen);
            SetMatrix(kModelView, GL_MODELVIEW, Matrix::Identity());
        } else {
            if (m_frame.lightEnabled && m_shadow.Changed(kLightView, d.view))
                PlaceLight(d.view);
            SetMatrix(kProjection, GL_PROJECTION, d.projection * kDepthRemap);
            SetMatrix(kModelView, GL_MODELVIEW, d.world * d.view);
        }
        m_shadow.Switch(GL_DEPTH_CLAMP, pretransformed);
        m_shadow.Switch(GL_LIGHT0, m_frame.lightEnabled);

        bool lighting = !pretransformed && rs(RenderState::Lighting) != 0;
        m_shadow.Switch(GL_LIGHTING, lighting);
        if (lighting) {
            Material m = d.material;
            if (!rs(RenderState::SpecularEnable))
                m.specular = ColorValue{};
            if (m_shadow.Changed(kMaterial, m)) {
                GlColour(m.diffuse, c);
                glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
                GlColour(m.ambient, c);
                glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
                GlColour(m.specular, c);
                glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
                GlColour(m.emissive, c);
                glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
                glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, 128.0f));
            }
        }
        GLenum colourMaterial = 0;
        if (lighting && d.format.diffuse && rs(RenderState::ColorVertex)) {
            bool diffuse = rs(RenderState::DiffuseMaterialSource) == V(MaterialSource::Color1);
            bool ambient = rs(RenderState::AmbientMaterialSource) == V(MaterialSource::Color1);
            colourMaterial = diffuse && ambient ? GL_AMBIENT_AND_DIFFUSE
                             : diffuse          ? GL_DIFFUSE
                             : ambient          ? GL_AMBIENT
                                                : 0;
        }
        if (colourMaterial && m_shadow.Changed(kColourMaterial, colourMaterial))
            glColorMaterial(GL_FRONT_AND_BACK, colourMaterial);
        m_shadow.Switch(GL_COLOR_MATERIAL, colourMaterial != 0);
        if (m_shadow.Changed(kAmbient, rs(RenderState::Ambient))) {
            GlColour(static_cast<Argb>(rs(RenderState::Ambient)), c);
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
        }

        bool fog = !pretransformed && rs(RenderState::FogEnable) != 0 &&
                   (rs(RenderState::FogVertexMode) != V(FogMode::None) ||
                    rs(RenderState::FogTableMode) != V(FogMode::None));
        m_shadow.Switch(GL_FOG, fog);
        uint32_t fogValues[3] = {rs(RenderState::FogColor), rs(RenderState::FogStart),
                                 rs(RenderState::FogEnd)};
        if (fog && m_shadow.Changed(kFog, fogValues)) {
            GlColour(static_cast<Argb>(fogValues[0]), c);
            glFogfv(GL_FOG_COLOR, c);
            glFogf(GL_FOG_START, BitsFloat(fogValues[1]));
            glFogf(GL_FOG_END, BitsFloat(fogValues[2]));
        }

        m_shadow.Switch(GL_BLEND, rs(RenderState::AlphaBlendEnable) != 0);
        uint32_t blend[2] = {rs(RenderState::SrcBlend), rs(RenderState::DestBlend)};
        if (rs(RenderState::AlphaBlendEnable) && m_shadow.Changed(kBlendFunc, blend))
            glBlendFunc(GlBlend(blend[0]), GlBlend(blend[1]));
        m_shadow.Switch(GL_ALPHA_TEST, rs(RenderState::AlphaTestEnable) != 0);
        uint32_t alpha[2] = {rs(RenderState::AlphaFunc), rs(RenderState::AlphaRef) & 0xFF};
        if (rs(RenderState::AlphaTestEnable) && m_shadow.Changed(kAlphaFunc, alpha))
            glAlphaFunc(GlCompare(alpha[0]), static_cast<float>(alpha[1]) / 255.0f);
        m_shadow.Switch(GL_DEPTH_TEST, rs(RenderState::ZEnable) != 0);
        if (m_shadow.Changed(kDepthFunc, rs(RenderState::ZFunc)))
            glDepthFunc(GlCompare(rs(RenderState::ZFunc)));
        GLboolean depthMask = rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE;
        if (m_shadow.Changed(kDepthMask, depthMask))
            glDepthMask(depthMask);
        uint32_t cull = rs(RenderState::CullMode);
        m_shadow.Switch(GL_CULL_FACE, cull != V(CullMode::None));
        if (cull != V(CullMode::None) && m_shadow.Changed(kCull, cull))
            glFrontFace(cull == V(CullMode::Clockwise) ? GL_CCW : GL_CW);
        uint32_t fill = rs(RenderState::FillMode);
        if (!IsLineOrPoint(d.type) && m_shadow.Changed(kPolygonMode, fill))
            glPolygonMode(GL_FRONT_AND_BACK, fill == V(FillMode::Point)       ? GL_POINT
                                             : fill == V(FillMode::Wireframe) ? GL_LINE
                                                                              : GL_FILL);
        uint32_t bias = rs(RenderState::ZBias);
        m_shadow.Switch(GL_POLYGON_OFFSET_FILL, bias != 0);
        m_shadow.Switch(GL_POLYGON_OFFSET_LINE, bias != 0);
        if (bias && m_shadow.Changed(kPolygonOffset, bias))
            glPolygonOffset(0.0f, -static_cast<float>(bias));
        if (m_shadow.Changed(kShadeModel, rs(RenderState::ShadeMode)))
            glShadeModel(rs(RenderState::ShadeMode) == V(ShadeMode::Flat) ? GL_FLAT : GL_SMOOTH);
        m_shadow.Switch(GL_NORMALIZE, rs(RenderState::NormalizeNormals) != 0);
        m_shadow.Switch(GL_DITHER, rs(RenderState::DitherEnable) != 0);

        auto st = [&d](TextureStageState s) { return d.stageStates[static_cast<int>(s)]; };
        bool textured = d.texture >= 0 && st(TextureStageState::ColorOp) != V(TextureOp::Disable);
        m_shadow.Switch(GL_TEXTURE_2D, textured);
        if (textured) {
            if (m_shadow.Changed(kTexture, d.texture))
                glBindTexture(GL_TEXTURE_2D, m_names[static_cast<size_t>(d.texture)]);
            Sampling wanted = SamplingOf(d.stageStates);
            Sampling& has = m_sampling[static_cast<size_t>(d.texture)];
            if (!(has == wanted)) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, wanted.minFilter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, wanted.magFilter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wanted.wrapS);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wanted.wrapT);
                has = wanted;
            }
            uint32_t combiner[6] = {st(TextureStageState::ColorOp),   st(TextureStageState::ColorArg1),
                                    st(TextureStageState::ColorArg2), st(TextureStageState::AlphaOp),
                                    st(TextureStageState::AlphaArg1), st(TextureStageState::AlphaArg2)};
            if (m_shadow.Changed(kCombiner, combiner)) {
                SetCombiner(false, combiner[0], combiner[1], combiner[2]);
                SetCombiner(true, combiner[3], combiner[4], combiner[5]);
            }
            bool transformed = st(TextureStageState::TextureTransformFlags) != V(TextureTransform::Disable);
            SetMatrix(kTextureMatrix, GL_TEXTURE, transformed ? d.texture0 : Matrix::Identity());
        }
    }

    static bool IsLineOrPoint(PrimitiveType type) {
        return type == PrimitiveType::PointList || type == PrimitiveType::LineList ||
               type == PrimitiveType::LineStrip;
    }

    void SetMatrix(ValueName name, GLenum mode, const Matrix& m) {
        if (!m_shadow.Changed(name, m))
            return;
        glMatrixMode(mode);
        glLoadMatrixf(&m.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
    }

    void PlaceLight(const Matrix& view) {
        const Light& light = m_frame.light;
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&view.m[0][0]);
        m_shadow.Changed(kModelView, view);
        GlColour(light.diffuse, c);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, c);
        GlColour(light.specular, c);
        glLightfv(GL_LIGHT0, GL_SPECULAR, c);
        GlColour(light.ambient, c);
        glLightfv(GL_LIGHT0, GL_AMBIENT, c);
        if (light.type == LightType::Directional) {
            float position[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 0.0f};
            glLightfv(GL_LIGHT0, GL_POSITION, position);
        } else {
            float position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
            glLightfv(GL_LIGHT0, GL_POSITION, position);
            glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, light.attenuation0);
            glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, light.attenuation1);
            glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, light.attenuation2);
        }
    }

    void DrawBatch(const Batch& batch) {
        const RecordedDraw& d = *batch.states;
        ApplyStates(d);
        const VertexFormat& f = d.format;
        GLsizei stride = static_cast<GLsizei>(f.Stride());
        const uint8_t* base = batch.vertices.data();
        m_shadow.ClientArray(GL_VERTEX_ARRAY, true);
        glVertexPointer(3, GL_FLOAT, stride, base);
        m_shadow.ClientArray(GL_NORMAL_ARRAY, f.normal);
        if (f.normal)
            glNormalPointer(GL_FLOAT, stride, base + f.NormalOffset());
        m_shadow.ClientArray(GL_COLOR_ARRAY, f.diffuse);
        if (f.diffuse)
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + f.DiffuseOffset());
        else
            glColor4f(1, 1, 1, 1);
        int set =
            static_cast<int>(d.stageStates[static_cast<int>(TextureStageState::TexCoordIndex)] & 0xFFFF);
        int offset = d.texture >= 0 ? f.TexCoordOffset(set) : -1;
        m_shadow.ClientArray(GL_TEXTURE_COORD_ARRAY, offset >= 0);
        if (offset >= 0)
            glTexCoordPointer(f.texCoordSize[set], GL_FLOAT, stride, base + offset);
        // The device's draw exclusion: a scissored draw for each rectangle outside it.
        Rect outside[4];
        const Rect exclusion = Exclusion(d, m_frame.width, m_frame.height);
        const int parts = OutsideRects(exclusion, m_frame.width, m_frame.height, outside);
        const bool scissored = !(exclusion == Rect{});
        m_shadow.Switch(GL_SCISSOR_TEST, scissored);
        for (int i = 0; i < parts; ++i) {
            if (scissored)
                glScissor(outside[i].left, m_frame.height - outside[i].bottom, outside[i].Width(),
                          outside[i].Height());
            if (batch.indices.empty())
                glDrawArrays(GlPrimitive(d.type), 0, batch.count);
            else
                glDrawElements(GlPrimitive(d.type), batch.count, GL_UNSIGNED_INT, batch.indices.data());
        }
    }

    const RecordedFrame& m_frame;
    std::vector<Batch> m_batches;
    std::vector<GLuint> m_names;
    std::vector<Sampling> m_sampling;
    StateShadow m_shadow;
    float c[4] = {};
};

void ReadBack(int width, int height, FrameImage& out) {
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    out.width = width;
    out.height = height;
    out.pitch = width * 4;
    out.bytes.resize(rows.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(out.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(out.pitch),
                    rows.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4,
                    static_cast<size_t>(width) * 4);
}

} // namespace

FrameReplayResult RunFrameReplay(const RecordedFrame& frame, int warmUpFrames, int timedFrames,
                                 FrameImage* picture) {
    FrameReplayResult result;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        result.error = SDL_GetError();
        return result;
    }
    PrepareGlAttributes();
    SDL_Window* window =
        SDL_CreateWindow("Korvane frame replay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, frame.width,
                         frame.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? CreateGlContext(window) : nullptr;
    if (!context) {
        result.error = SDL_GetError();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return result;
    }
    SDL_GL_SetSwapInterval(0);
    {
        Replay replay(frame);
        replay.Upload();
        result.drawCalls = replay.DrawCalls();
        auto frameOnce = [&](bool swap) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            replay.Draw();
            if (swap)
                SDL_GL_SwapWindow(window);
        };
        if (picture) {
            frameOnce(false);
            ReadBack(frame.width, frame.height, *picture);
            SDL_GL_SwapWindow(window);
        }
        for (int i = 0; i < warmUpFrames; ++i)
            frameOnce(true);
        auto start = std::chrono::steady_clock::now();
        const double processorStart = ProcessorSeconds();
        for (int i = 0; i < timedFrames; ++i)
            frameOnce(true);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.processorSeconds = ProcessorSeconds() - processorStart;
        result.framesPerSecond = seconds > 0 ? timedFrames / seconds : 0;
        result.ok = glGetError() == GL_NO_ERROR;
        if (!result.ok)
            result.error = "GL reported an error";
    }
    DestroyGlContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return result;
}

} // namespace platform::sdl
