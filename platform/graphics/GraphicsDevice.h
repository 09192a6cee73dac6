// The fixed-function graphics device the game draws with, and the graphics system that lists display
// adapters and modes and makes the device. The game's conventions hold here: row-vector matrices (a point
// is p x M), depth range [0, 1], clockwise front faces with y down on the screen, colours as 0xAARRGGBB,
// pixel formats named by their channels from the high bit down. Backends translate at their boundary.
//
// Lifetime: every buffer and texture must be destroyed before the device that made it; the device before
// the system. Buffers and textures survive a device reset (they are kept by the backend, as a managed
// pool keeps them).
#pragma once

#include "platform/display/Window.h"
#include "platform/math/MathTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class DeviceResult {
    Ok,
    DeviceLost,     // the device cannot be used now; nothing may be drawn until it can be reset
    DeviceNotReset, // the device can be reset with Reset
    InvalidCall,
    NotAvailable,
    OutOfVideoMemory,
    Failed,
};

enum class PixelFormat {
    Unknown,
    R8G8B8,
    A8R8G8B8,
    X8R8G8B8,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
    A4R4G4B4,
    P8, // 8-bit palette indices; the palette is set on the texture
    D16,
    D15S1,
    D24X8,
    D24S8,
    D24X4S4,
    D32,
    L8,   // 8-bit luminance (a greyscale file's own format)
    A8L8, // luminance and alpha, 8 bits each (a grey-with-alpha file's own format; no texture is made in it)
};

// Bytes per pixel of a colour format (1 for P8); depth formats give their storage size; 0 for Unknown.
int PixelFormatBytes(PixelFormat format);
// Bits of colour a display format offers the resolution list: 32 for the 24- and 32-bit formats, else 16.
int PixelFormatDepthBits(PixelFormat format);
const char* PixelFormatName(PixelFormat format);

enum class DeviceType { Hardware, Reference };

// What a format is asked to be used as (format capability queries).
enum class ResourceUsage { Texture, RenderTarget, DepthStencil };

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0; // hertz, 0 = default
    PixelFormat format = PixelFormat::Unknown;
    bool operator==(const DisplayMode&) const = default;
};

struct AdapterInfo {
    std::string description;
    DisplayMode desktopMode;
};

struct DeviceCaps {
    bool hardwareTransformAndLighting = false;
    bool pureDevice = false;
    bool canRenderWindowed = true;
    int maxTextureWidth = 2048;
    int maxTextureHeight = 2048;
    int maxTextureStages = 8;
};

// A window of the platform's window layer, named by its identifier (0 = the program's main window).
using WindowId = uint32_t;

struct PresentParams {
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    PixelFormat backBufferFormat = PixelFormat::Unknown;
    int backBufferCount = 1;
    WindowId window = 0;
    bool windowed = true;
    bool autoDepthStencil = true;
    PixelFormat depthStencilFormat = PixelFormat::D16;
    // Full screen only: present at once instead of on the vertical retrace.
    bool presentImmediately = false;
    bool operator==(const PresentParams&) const = default;
};

enum class RenderState {
    Lighting,              // bool
    Ambient,               // Argb
    ShadeMode,             // ShadeMode
    FillMode,              // FillMode
    CullMode,              // CullMode: which winding is dropped, as seen on the screen with y down
    ZEnable,               // bool: depth test
    ZWriteEnable,          // bool
    ZFunc,                 // CompareFunc
    ZBias,                 // 0..16, larger draws nearer
    AlphaBlendEnable,      // bool
    SrcBlend,              // BlendFactor
    DestBlend,             // BlendFactor
    AlphaTestEnable,       // bool
    AlphaRef,              // 0..255
    AlphaFunc,             // CompareFunc
    DitherEnable,          // bool
    FogEnable,             // bool
    FogColor,              // Argb
    FogTableMode,          // FogMode: per pixel
    FogVertexMode,         // FogMode: per vertex, on eye-space depth
    FogStart,              // float, set with SetRenderStateFloat
    FogEnd,                // float, set with SetRenderStateFloat
    RangeFogEnable,        // bool
    ColorVertex,           // bool: take material colours from the vertex colour where the sources say so
    DiffuseMaterialSource, // MaterialSource
    AmbientMaterialSource, // MaterialSource
    SpecularEnable,        // bool
    NormalizeNormals,      // bool
    Count
};
const char* RenderStateName(RenderState state);

enum class ShadeMode : uint32_t { Flat = 1, Gouraud = 2 };
enum class FillMode : uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class CullMode : uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class CompareFunc : uint32_t {
    Never = 1,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};
enum class BlendFactor : uint32_t {
    Zero = 1,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor
};
enum class FogMode : uint32_t { None = 0, Exp, Exp2, Linear };
enum class MaterialSource : uint32_t { Material = 0, Color1, Color2 };

enum class TextureStageState {
    ColorOp,               // TextureOp
    ColorArg1,             // TextureArg
    ColorArg2,             // TextureArg
    AlphaOp,               // TextureOp
    AlphaArg1,             // TextureArg
    AlphaArg2,             // TextureArg
    TexCoordIndex,         // index of the vertex's texture coordinate set this stage reads
    TextureTransformFlags, // TextureTransform
    AddressU,              // TextureAddress
    AddressV,              // TextureAddress
    MagFilter,             // TextureFilter
    MinFilter,             // TextureFilter
    MipFilter,             // TextureFilter
    Count
};
const char* TextureStageStateName(TextureStageState state);

constexpr int kMaxTextureStages = 8;

enum class TextureOp : uint32_t {
    Disable = 1, // this stage and every later one are off
    SelectArg1,
    SelectArg2,
    Modulate,
    Modulate2x,
    Add,
};
enum class TextureArg : uint32_t { Diffuse = 0, Current, Texture };
enum class TextureAddress : uint32_t { Wrap = 1, Mirror, Clamp };
enum class TextureFilter : uint32_t { None = 0, Point, Linear };
// Texture coordinates pass through the stage's texture transform, keeping this many of the results.
enum class TextureTransform : uint32_t { Disable = 0, Count1, Count2, Count3, Count4 };

using RenderStateValues = std::array<uint32_t, static_cast<int>(RenderState::Count)>;
using StageStateValues = std::array<uint32_t, static_cast<int>(TextureStageState::Count)>;
// The states a device starts with and returns to at Reset; the depth test is on when the device has a
// depth buffer. Stage 0 modulates the texture with the vertex colour and takes the texture's alpha; later
// stages are off.
RenderStateValues InitialRenderStates(bool depthBuffer);
StageStateValues InitialStageStates(int stage);

// Human-readable name of a state's value ("LessEqual", "SrcAlpha", "1", "0xFF102030", "8000").
std::string RenderStateValueName(RenderState state, uint32_t value);
std::string TextureStageValueName(TextureStageState state, uint32_t value);

enum class TransformKind { World, View, Projection, Texture0 };
const char* TransformKindName(TransformKind kind);

struct Material {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0;
    bool operator==(const Material&) const = default;
};

enum class LightType { Point = 1, Spot, Directional };

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse;
    ColorValue specular;
    ColorValue ambient;
    Vec3 position;
    Vec3 direction; // where the light travels (from the light into the scene)
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

// The layout of one vertex: position, then normal, diffuse colour, specular colour and the texture
// coordinate sets, each present or not, packed in that order without gaps.
enum class VertexPosition : uint8_t { Xyz, XyzRhw }; // XyzRhw: pre-transformed screen pixels
struct VertexFormat {
    VertexPosition position = VertexPosition::Xyz;
    bool normal = false;
    bool diffuse = false;
    bool specular = false;
    uint8_t texCoordSets = 0;            // 0..3
    uint8_t texCoordSize[3] = {2, 2, 2}; // floats per set, 1..4
    bool operator==(const VertexFormat&) const = default;

    int PositionBytes() const { return position == VertexPosition::XyzRhw ? 16 : 12; }
    // Byte offsets of each part, -1 when absent.
    int NormalOffset() const { return normal ? PositionBytes() : -1; }
    int DiffuseOffset() const { return diffuse ? PositionBytes() + (normal ? 12 : 0) : -1; }
    int SpecularOffset() const {
        return specular ? PositionBytes() + (normal ? 12 : 0) + (diffuse ? 4 : 0) : -1;
    }
    int TexCoordOffset(int set) const {
        if (set < 0 || set >= texCoordSets)
            return -1;
        int offset = PositionBytes() + (normal ? 12 : 0) + (diffuse ? 4 : 0) + (specular ? 4 : 0);
        for (int i = 0; i < set; ++i)
            offset += 4 * texCoordSize[i];
        return offset;
    }
    int Stride() const {
        int stride = PositionBytes() + (normal ? 12 : 0) + (diffuse ? 4 : 0) + (specular ? 4 : 0);
        for (int i = 0; i < texCoordSets && i < 3; ++i)
            stride += 4 * texCoordSize[i];
        return stride;
    }
    // "Xyz|Normal|Diffuse|Tex2(2,3)" and the like.
    std::string Describe() const;
};

enum class PrimitiveType { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };
const char* PrimitiveTypeName(PrimitiveType type);
// The vertices (indexed: the indices) that a draw of primitiveCount primitives of the type reads: n points,
// 2n for a line list, n + 1 for a line strip, 3n for a triangle list, n + 2 for a triangle strip or fan.
// Whatever the type, 0 primitives read 0 vertices. 64-bit, so that no count overflows.
uint64_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitiveCount);

enum class MemoryPool { Managed, SystemMemory };

// Bits of a buffer's usage.
constexpr uint32_t kUsageWriteOnly = 1;
constexpr uint32_t kUsageDynamic = 2;

// Bits of a lock.
constexpr uint32_t kLockReadOnly = 1;
constexpr uint32_t kLockDiscard = 2;
constexpr uint32_t kLockNoOverwrite = 4;

// Bits of Clear.
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearZBuffer = 2;
constexpr uint32_t kClearStencil = 4;

class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    // The bytes from offset on, size bytes (0 = to the end); null when the range is outside the buffer or
    // the buffer is already locked. Writes become visible to drawing at Unlock.
    virtual void* Lock(uint32_t offset, uint32_t size, uint32_t lockFlags) = 0;
    virtual void Unlock() = 0;
    virtual uint32_t SizeBytes() const = 0;
};

// 16-bit indices.
class IndexBuffer {
public:
    virtual ~IndexBuffer() = default;
    virtual void* Lock(uint32_t offset, uint32_t size, uint32_t lockFlags) = 0;
    virtual void Unlock() = 0;
    virtual uint32_t SizeBytes() const = 0;
};

struct LockedRect {
    void* bits = nullptr;
    int pitch = 0; // bytes from one row to the next
};

// A texture with its chain of mip levels; level 0 is the full size, each next level halves both sides
// (never below 1).
class DeviceTexture {
public:
    virtual ~DeviceTexture() = default;
    virtual PixelFormat Format() const = 0;
    virtual int LevelCount() const = 0;
    virtual int Width(int level) const = 0;
    virtual int Height(int level) const = 0;
    // Rows top first, in the texture's format. False for a level outside the chain or one already locked.
    virtual bool LockLevel(int level, LockedRect& out) = 0;
    // Uploads what was written to the level.
    virtual void UnlockLevel(int level) = 0;
    // The whole level at once from rows in the texture's format, pitch bytes apart: the same as locking
    // it, copying the rows in and unlocking it (which this does unless a texture knows a shorter way).
    // False as LockLevel is.
    virtual bool WriteLevel(int level, const void* rows, int pitch);
    // The 256 colours of a P8 texture; set before the levels are unlocked.
    virtual void SetPalette(const Argb* colours256) = 0;
};

// A copy of a colour buffer: rows top first, each pixel four bytes blue, green, red, alpha (A8R8G8B8 in
// memory), rows pitch bytes apart (pitch >= 4 x width).
struct FrameImage {
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<uint8_t> bytes;
    Argb Pixel(int x, int y) const {
        const uint8_t* p = bytes.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4;
        return Argb(p[0]) | Argb(p[1]) << 8 | Argb(p[2]) << 16 | Argb(p[3]) << 24;
    }
};

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;

    // Ok while the device can draw; DeviceLost while it cannot; DeviceNotReset once Reset may succeed.
    virtual DeviceResult TestCooperativeLevel() = 0;
    // Rebuilds the swap chain with the parameters; every state returns to its initial value. Buffers and
    // textures stay.
    virtual DeviceResult Reset(const PresentParams& params) = 0;
    virtual const PresentParams& GetPresentParams() const = 0;
    virtual const DeviceCaps& GetCaps() const = 0;

    virtual DeviceResult BeginScene() = 0;
    virtual DeviceResult EndScene() = 0;
    // Shows the back buffer. DeviceLost / DeviceNotReset when the device went away.
    virtual DeviceResult Present() = 0;
    // Clears the whole back buffer (kClearTarget), depth (kClearZBuffer) and stencil. The depth buffer is
    // cleared whatever ZWriteEnable says, and the draw exclusion does not hold a clear back.
    virtual void Clear(uint32_t clearFlags, Argb color, float z, uint32_t stencil) = 0;
    // Keeps the draws that follow out of a rectangle of the back buffer, in its pixels: colour, depth and
    // stencil there stay as they are. For what an opaque panel drawn later in the frame will hide. An
    // empty rectangle lets draws reach every pixel again; so do Reset and Present. A device may draw
    // there anyway when keeping them out costs more than it saves (see ExclusionPays).
    virtual void SetDrawExclusion(const Rect& excluded) = 0;

    virtual void SetRenderState(RenderState state, uint32_t value) = 0;
    virtual void SetRenderStateFloat(RenderState state, float value) = 0;
    virtual void SetTextureStageState(int stage, TextureStageState state, uint32_t value) = 0;
    // Null leaves the stage without texture.
    virtual void SetTexture(int stage, DeviceTexture* texture) = 0;
    virtual void SetTransform(TransformKind kind, const Matrix& matrix) = 0;
    virtual void SetMaterial(const Material& material) = 0;
    virtual void SetLight(int index, const Light& light) = 0;
    virtual void LightEnable(int index, bool enable) = 0;

    virtual void SetVertexFormat(const VertexFormat& format) = 0;
    // Stream 0. stride is the vertex size in bytes.
    virtual DeviceResult SetStreamSource(VertexBuffer* buffer, uint32_t stride) = 0;
    // Indices are added to baseVertex.
    virtual DeviceResult SetIndices(IndexBuffer* buffer, uint32_t baseVertex) = 0;
    // Draws primitiveCount primitives from the stream's vertices at startVertex on. InvalidCall when those
    // vertices (PrimitiveVertexCount of them) run past the end of the stream's buffer; 0 primitives draw
    // nothing and succeed.
    virtual DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    // Draws primitiveCount primitives from the index at startIndex on; the indices lie in
    // [minIndex, minIndex + vertexCount). InvalidCall when the indices (PrimitiveVertexCount of them) run
    // past the end of the index buffer or that vertex range past the stream's buffer; 0 primitives draw
    // nothing and succeed.
    virtual DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t startIndex, uint32_t primitiveCount) = 0;

    // Null on failure. usage is a set of kUsage bits.
    virtual std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t sizeBytes, uint32_t usage,
                                                             const VertexFormat& format, MemoryPool pool) = 0;
    virtual std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t sizeBytes, uint32_t usage,
                                                           MemoryPool pool) = 0;
    // levels 0 makes the full chain down to 1 x 1. Null for a format the device cannot texture from or a
    // size it cannot take.
    virtual std::unique_ptr<DeviceTexture> CreateTexture(int width, int height, int levels,
                                                         PixelFormat format, MemoryPool pool) = 0;

    // The last presented frame (the back buffer's size, not the desktop's). False before the first
    // Present or when it cannot be read.
    virtual bool GetFrontBufferData(FrameImage& out) = 0;
};

class GraphicsSystem {
public:
    virtual ~GraphicsSystem() = default;

    virtual int GetAdapterCount() = 0;
    virtual AdapterInfo GetAdapterInfo(int adapter) = 0;
    virtual bool GetAdapterDisplayMode(int adapter, DisplayMode& out) = 0;
    // Every display mode of the adapter, in the order the platform lists them.
    virtual std::vector<DisplayMode> GetAdapterModes(int adapter) = 0;
    // False when the device type does not exist on the adapter.
    virtual bool GetDeviceCaps(int adapter, DeviceType type, DeviceCaps& out) = 0;
    // Whether the device type can show backBufferFormat on a display in displayFormat.
    virtual bool CheckDeviceType(int adapter, DeviceType type, PixelFormat displayFormat,
                                 PixelFormat backBufferFormat, bool windowed) = 0;
    // Whether format can be used as usage on a display in displayFormat.
    virtual bool CheckDeviceFormat(int adapter, DeviceType type, PixelFormat displayFormat,
                                   ResourceUsage usage, PixelFormat format) = 0;
    virtual bool CheckDepthStencilMatch(int adapter, DeviceType type, PixelFormat displayFormat,
                                        PixelFormat renderTargetFormat, PixelFormat depthStencilFormat) = 0;
    // Makes the device on the window named in params. out stays null on failure.
    virtual DeviceResult CreateDevice(int adapter, DeviceType type, const PresentParams& params,
                                      std::unique_ptr<GraphicsDevice>& out) = 0;
};

const char* DeviceResultName(DeviceResult result);

// The rectangles, at most four and none empty, that cover a width x height target outside `excluded`
// (taken within the target): the rows above it and below it across the whole width, then the columns left
// and right of it. Returns how many; an empty or outside rectangle leaves the whole target.
int OutsideRects(const Rect& excluded, int width, int height, Rect out[4]);
// The rectangle within a width x height target; empty rectangles become the empty rectangle {}.
Rect ClipToTarget(const Rect& rect, int width, int height);
// Whether keeping draws out of `excluded` pays on a width x height target: each draw is then made once for
// every rectangle around it (its vertices transformed and its triangles set up again each time), which
// only the fill of a large rectangle makes up for. False below a quarter of the target.
bool ExclusionPays(const Rect& excluded, int width, int height);

} // namespace platform
