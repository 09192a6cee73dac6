// The device's values in GL's terms, for the OpenGL device and the bare replay of a recorded frame:
// comparison and blend functions, primitive modes, colours, and the fixed-function texture combiners.
#pragma once

#include "platform/graphics/GraphicsDevice.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstring>

namespace platform::sdl {

template <typename E> inline uint32_t V(E e) {
    return static_cast<uint32_t>(e);
}

inline uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline float BitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline GLenum GlCompare(uint32_t func) {
    switch (static_cast<CompareFunc>(func)) {
    case CompareFunc::Never:
        return GL_NEVER;
    case CompareFunc::Less:
        return GL_LESS;
    case CompareFunc::Equal:
        return GL_EQUAL;
    case CompareFunc::LessEqual:
        return GL_LEQUAL;
    case CompareFunc::Greater:
        return GL_GREATER;
    case CompareFunc::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual:
        return GL_GEQUAL;
    case CompareFunc::Always:
        return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

inline GLenum GlBlend(uint32_t factor) {
    switch (static_cast<BlendFactor>(factor)) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColor:
        return GL_DST_COLOR;
    case BlendFactor::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

inline GLenum GlPrimitive(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

inline void GlColour(Argb c, float out[4]) {
    out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>(c >> 24) / 255.0f;
}

inline void GlColour(const ColorValue& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

inline GLenum GlTextureSource(uint32_t arg) {
    switch (static_cast<TextureArg>(arg)) {
    case TextureArg::Diffuse:
        return GL_PRIMARY_COLOR;
    case TextureArg::Current:
        return GL_PREVIOUS;
    case TextureArg::Texture:
        return GL_TEXTURE;
    }
    return GL_PREVIOUS;
}

// One combiner (colour or alpha) of a unit from the stage's operation and arguments.
inline void SetCombiner(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
    GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    GLenum source0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
    GLenum source1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
    GLenum operand0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
    GLenum operand1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
    GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    GLenum operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    glTexEnvi(GL_TEXTURE_ENV, operand0, static_cast<GLint>(operand));
    glTexEnvi(GL_TEXTURE_ENV, operand1, static_cast<GLint>(operand));
    glTexEnvf(GL_TEXTURE_ENV, scale, 1.0f);
    switch (static_cast<TextureOp>(op)) {
    case TextureOp::SelectArg1:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, source0, static_cast<GLint>(GlTextureSource(arg1)));
        break;
    case TextureOp::SelectArg2:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, source0, static_cast<GLint>(GlTextureSource(arg2)));
        break;
    case TextureOp::Modulate:
    case TextureOp::Modulate2x:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, source0, static_cast<GLint>(GlTextureSource(arg1)));
        glTexEnvi(GL_TEXTURE_ENV, source1, static_cast<GLint>(GlTextureSource(arg2)));
        if (static_cast<TextureOp>(op) == TextureOp::Modulate2x)
            glTexEnvf(GL_TEXTURE_ENV, scale, 2.0f);
        break;
    case TextureOp::Add:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, source0, static_cast<GLint>(GlTextureSource(arg1)));
        glTexEnvi(GL_TEXTURE_ENV, source1, static_cast<GLint>(GlTextureSource(arg2)));
        break;
    case TextureOp::Disable:
        // The alpha of a stage whose alpha operation is off passes through.
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, source0, GL_PREVIOUS);
        break;
    }
}

} // namespace platform::sdl
