// Names of the device's states and values, for logs and for the recording device.
#include "platform/graphics/GraphicsDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace platform {

bool DeviceTexture::WriteLevel(int level, const void* rows, int pitch) {
    LockedRect rect;
    if (!LockLevel(level, rect))
        return false;
    const size_t rowBytes =
        static_cast<size_t>(Width(level)) * static_cast<size_t>(PixelFormatBytes(Format()));
    const auto* from = static_cast<const uint8_t*>(rows);
    auto* to = static_cast<uint8_t*>(rect.bits);
    for (int y = 0; y < Height(level); ++y)
        std::memcpy(to + static_cast<size_t>(y) * static_cast<size_t>(rect.pitch),
                    from + static_cast<size_t>(y) * static_cast<size_t>(pitch), rowBytes);
    UnlockLevel(level);
    return true;
}

int PixelFormatBytes(PixelFormat format) {
    switch (format) {
    case PixelFormat::R8G8B8:
        return 3;
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::D24X8:
    case PixelFormat::D24S8:
    case PixelFormat::D24X4S4:
    case PixelFormat::D32:
        return 4;
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::A8L8:
    case PixelFormat::D16:
    case PixelFormat::D15S1:
        return 2;
    case PixelFormat::P8:
    case PixelFormat::L8:
        return 1;
    case PixelFormat::Unknown:
        break;
    }
    return 0;
}

int PixelFormatDepthBits(PixelFormat format) {
    switch (format) {
    case PixelFormat::R8G8B8:
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
        return 32;
    default:
        return 16;
    }
}

const char* PixelFormatName(PixelFormat format) {
    switch (format) {
    case PixelFormat::Unknown:
        return "Unknown";
    case PixelFormat::R8G8B8:
        return "R8G8B8";
    case PixelFormat::A8R8G8B8:
        return "A8R8G8B8";
    case PixelFormat::X8R8G8B8:
        return "X8R8G8B8";
    case PixelFormat::R5G6B5:
        return "R5G6B5";
    case PixelFormat::X1R5G5B5:
        return "X1R5G5B5";
    case PixelFormat::A1R5G5B5:
        return "A1R5G5B5";
    case PixelFormat::A4R4G4B4:
        return "A4R4G4B4";
    case PixelFormat::P8:
        return "P8";
    case PixelFormat::D16:
        return "D16";
    case PixelFormat::D15S1:
        return "D15S1";
    case PixelFormat::D24X8:
        return "D24X8";
    case PixelFormat::D24S8:
        return "D24S8";
    case PixelFormat::D24X4S4:
        return "D24X4S4";
    case PixelFormat::D32:
        return "D32";
    case PixelFormat::L8:
        return "L8";
    case PixelFormat::A8L8:
        return "A8L8";
    }
    return "?";
}

const char* RenderStateName(RenderState state) {
    static const char* const names[] = {"Lighting",
                                        "Ambient",
                                        "ShadeMode",
                                        "FillMode",
                                        "CullMode",
                                        "ZEnable",
                                        "ZWriteEnable",
                                        "ZFunc",
                                        "ZBias",
                                        "AlphaBlendEnable",
                                        "SrcBlend",
                                        "DestBlend",
                                        "AlphaTestEnable",
                                        "AlphaRef",
                                        "AlphaFunc",
                                        "DitherEnable",
                                        "FogEnable",
                                        "FogColor",
                                        "FogTableMode",
                                        "FogVertexMode",
                                        "FogStart",
                                        "FogEnd",
                                        "RangeFogEnable",
                                        "ColorVertex",
                                        "DiffuseMaterialSource",
                                        "AmbientMaterialSource",
                                        "SpecularEnable",
                                        "NormalizeNormals"};
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(RenderState::Count));
    int i = static_cast<int>(state);
    return i >= 0 && i < static_cast<int>(RenderState::Count) ? names[i] : "?";
}

const char* TextureStageStateName(TextureStageState state) {
    static const char* const names[] = {"ColorOp",   "ColorArg1", "ColorArg2",     "AlphaOp",
                                        "AlphaArg1", "AlphaArg2", "TexCoordIndex", "TextureTransformFlags",
                                        "AddressU",  "AddressV",  "MagFilter",     "MinFilter",
                                        "MipFilter"};
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(TextureStageState::Count));
    int i = static_cast<int>(state);
    return i >= 0 && i < static_cast<int>(TextureStageState::Count) ? names[i] : "?";
}

namespace {

std::string Number(uint32_t value) {
    return std::to_string(value);
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string Pick(uint32_t value, uint32_t first, std::initializer_list<const char*> names) {
    uint32_t i = first;
    for (const char* name : names) {
        if (value == i)
            return name;
        ++i;
    }
    return Number(value);
}

std::string CompareName(uint32_t v) {
    return Pick(v, 1,
                {"Never", "Less", "Equal", "LessEqual", "Greater", "NotEqual", "GreaterEqual", "Always"});
}

std::string BlendName(uint32_t v) {
    return Pick(v, 1,
                {"Zero", "One", "SrcColor", "InvSrcColor", "SrcAlpha", "InvSrcAlpha", "DestAlpha",
                 "InvDestAlpha", "DestColor", "InvDestColor"});
}

std::string FogName(uint32_t v) {
    return Pick(v, 0, {"None", "Exp", "Exp2", "Linear"});
}
std::string SourceName(uint32_t v) {
    return Pick(v, 0, {"Material", "Color1", "Color2"});
}
std::string FilterName(uint32_t v) {
    return Pick(v, 0, {"None", "Point", "Linear"});
}

} // namespace

std::string RenderStateValueName(RenderState state, uint32_t value) {
    switch (state) {
    case RenderState::Ambient:
    case RenderState::FogColor:
        return Hex(value);
    case RenderState::ShadeMode:
        return Pick(value, 1, {"Flat", "Gouraud"});
    case RenderState::FillMode:
        return Pick(value, 1, {"Point", "Wireframe", "Solid"});
    case RenderState::CullMode:
        return Pick(value, 1, {"None", "Clockwise", "CounterClockwise"});
    case RenderState::ZFunc:
    case RenderState::AlphaFunc:
        return CompareName(value);
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
        return BlendName(value);
    case RenderState::FogTableMode:
    case RenderState::FogVertexMode:
        return FogName(value);
    case RenderState::DiffuseMaterialSource:
    case RenderState::AmbientMaterialSource:
        return SourceName(value);
    case RenderState::FogStart:
    case RenderState::FogEnd: {
        float f;
        static_assert(sizeof f == sizeof value);
        std::memcpy(&f, &value, sizeof f);
        char text[32];
        std::snprintf(text, sizeof text, "%g", f);
        return text;
    }
    default:
        return Number(value);
    }
}

std::string TextureStageValueName(TextureStageState state, uint32_t value) {
    switch (state) {
    case TextureStageState::ColorOp:
    case TextureStageState::AlphaOp:
        return Pick(value, 1, {"Disable", "SelectArg1", "SelectArg2", "Modulate", "Modulate2x", "Add"});
    case TextureStageState::ColorArg1:
    case TextureStageState::ColorArg2:
    case TextureStageState::AlphaArg1:
    case TextureStageState::AlphaArg2:
        return Pick(value, 0, {"Diffuse", "Current", "Texture"});
    case TextureStageState::TextureTransformFlags:
        return Pick(value, 0, {"Disable", "Count1", "Count2", "Count3", "Count4"});
    case TextureStageState::AddressU:
    case TextureStageState::AddressV:
        return Pick(value, 1, {"Wrap", "Mirror", "Clamp"});
    case TextureStageState::MagFilter:
    case TextureStageState::MinFilter:
    case TextureStageState::MipFilter:
        return FilterName(value);
    default:
        return Number(value);
    }
}

const char* TransformKindName(TransformKind kind) {
    switch (kind) {
    case TransformKind::World:
        return "World";
    case TransformKind::View:
        return "View";
    case TransformKind::Projection:
        return "Projection";
    case TransformKind::Texture0:
        return "Texture0";
    }
    return "?";
}

uint64_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitiveCount) {
    const uint64_t n = primitiveCount;
    if (n == 0)
        return 0;
    switch (type) {
    case PrimitiveType::PointList:
        return n;
    case PrimitiveType::LineList:
        return n * 2;
    case PrimitiveType::LineStrip:
        return n + 1;
    case PrimitiveType::TriangleList:
        return n * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return n + 2;
    }
    return 0;
}

const char* PrimitiveTypeName(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::PointList:
        return "PointList";
    case PrimitiveType::LineList:
        return "LineList";
    case PrimitiveType::LineStrip:
        return "LineStrip";
    case PrimitiveType::TriangleList:
        return "TriangleList";
    case PrimitiveType::TriangleStrip:
        return "TriangleStrip";
    case PrimitiveType::TriangleFan:
        return "TriangleFan";
    }
    return "?";
}

RenderStateValues InitialRenderStates(bool depthBuffer) {
    RenderStateValues v{};
    auto set = [&v](RenderState s, uint32_t value) { v[static_cast<int>(s)] = value; };
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    set(RenderState::Lighting, 1);
    set(RenderState::ShadeMode, static_cast<uint32_t>(ShadeMode::Gouraud));
    set(RenderState::FillMode, static_cast<uint32_t>(FillMode::Solid));
    set(RenderState::CullMode, static_cast<uint32_t>(CullMode::CounterClockwise));
    set(RenderState::ZEnable, depthBuffer ? 1 : 0);
    set(RenderState::ZWriteEnable, 1);
    set(RenderState::ZFunc, static_cast<uint32_t>(CompareFunc::LessEqual));
    set(RenderState::SrcBlend, static_cast<uint32_t>(BlendFactor::One));
    set(RenderState::DestBlend, static_cast<uint32_t>(BlendFactor::Zero));
    set(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Always));
    set(RenderState::FogStart, bits(0.0f));
    set(RenderState::FogEnd, bits(1.0f));
    set(RenderState::ColorVertex, 1);
    set(RenderState::DiffuseMaterialSource, static_cast<uint32_t>(MaterialSource::Color1));
    set(RenderState::AmbientMaterialSource, static_cast<uint32_t>(MaterialSource::Material));
    return v;
}

StageStateValues InitialStageStates(int stage) {
    StageStateValues v{};
    auto set = [&v](TextureStageState s, uint32_t value) { v[static_cast<int>(s)] = value; };
    set(TextureStageState::ColorOp,
        static_cast<uint32_t>(stage == 0 ? TextureOp::Modulate : TextureOp::Disable));
    set(TextureStageState::AlphaOp,
        static_cast<uint32_t>(stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable));
    set(TextureStageState::ColorArg1, static_cast<uint32_t>(TextureArg::Texture));
    set(TextureStageState::ColorArg2, static_cast<uint32_t>(TextureArg::Current));
    set(TextureStageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Texture));
    set(TextureStageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Current));
    set(TextureStageState::TexCoordIndex, static_cast<uint32_t>(stage));
    set(TextureStageState::TextureTransformFlags, static_cast<uint32_t>(TextureTransform::Disable));
    set(TextureStageState::AddressU, static_cast<uint32_t>(TextureAddress::Wrap));
    set(TextureStageState::AddressV, static_cast<uint32_t>(TextureAddress::Wrap));
    set(TextureStageState::MagFilter, static_cast<uint32_t>(TextureFilter::Point));
    set(TextureStageState::MinFilter, static_cast<uint32_t>(TextureFilter::Point));
    set(TextureStageState::MipFilter, static_cast<uint32_t>(TextureFilter::None));
    return v;
}

std::string VertexFormat::Describe() const {
    std::string text = position == VertexPosition::XyzRhw ? "XyzRhw" : "Xyz";
    if (normal)
        text += "|Normal";
    if (diffuse)
        text += "|Diffuse";
    if (specular)
        text += "|Specular";
    if (texCoordSets > 0) {
        text += "|Tex" + std::to_string(texCoordSets) + "(";
        for (int i = 0; i < texCoordSets && i < 3; ++i) {
            if (i > 0)
                text += ",";
            text += std::to_string(texCoordSize[i]);
        }
        text += ")";
    }
    return text;
}

const char* DeviceResultName(DeviceResult result) {
    switch (result) {
    case DeviceResult::Ok:
        return "Ok";
    case DeviceResult::DeviceLost:
        return "DeviceLost";
    case DeviceResult::DeviceNotReset:
        return "DeviceNotReset";
    case DeviceResult::InvalidCall:
        return "InvalidCall";
    case DeviceResult::NotAvailable:
        return "NotAvailable";
    case DeviceResult::OutOfVideoMemory:
        return "OutOfVideoMemory";
    case DeviceResult::Failed:
        return "Failed";
    }
    return "?";
}

Rect ClipToTarget(const Rect& rect, int width, int height) {
    Rect clipped{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                 std::min(rect.bottom, height)};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom)
        return Rect{};
    return clipped;
}

bool ExclusionPays(const Rect& excluded, int width, int height) {
    const Rect e = ClipToTarget(excluded, width, height);
    return static_cast<long long>(e.Width()) * e.Height() * 4 >= static_cast<long long>(width) * height &&
           !(e == Rect{});
}

int OutsideRects(const Rect& excluded, int width, int height, Rect out[4]) {
    if (width <= 0 || height <= 0)
        return 0;
    const Rect e = ClipToTarget(excluded, width, height);
    if (e == Rect{}) {
        out[0] = Rect{0, 0, width, height};
        return 1;
    }
    const Rect candidates[4] = {{0, 0, width, e.top},
                                {0, e.bottom, width, height},
                                {0, e.top, e.left, e.bottom},
                                {e.right, e.top, width, e.bottom}};
    int count = 0;
    for (const Rect& r : candidates)
        if (r.left < r.right && r.top < r.bottom)
            out[count++] = r;
    return count;
}

} // namespace platform
