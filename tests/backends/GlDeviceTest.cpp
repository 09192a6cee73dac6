// The OpenGL device under Xvfb and Mesa, checked by reading back what it drew: clear, depth range, culling
// by on-screen winding, pre-transformed vertices, fog, alpha test, light direction, colour material,
// texture formats, disabled stages and per-stage filtering, and the draws it gathers and the buffers it keeps
// as GL objects: each draw still shows with its own states, bytes and texture picture, in the order made.
#include "platform/Platform.h"
#include "platform/display/Window.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/graphics/MemoryTexture.h"
#include "platform/image/TextureLoader.h"
#include "platform/math/VectorMath.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace platform;

namespace {

constexpr int kWidth = 64, kHeight = 48;

struct ScreenVertex {
    float x, y, z, rhw;
    Argb colour;
    float u, v;
};
struct WorldVertex {
    float x, y, z;
    float nx, ny, nz;
    Argb colour;
};

const VertexFormat kScreenFormat{VertexPosition::XyzRhw, false, true, false, 1, {2, 2, 2}};
const VertexFormat kWorldFormat{VertexPosition::Xyz, true, true, false, 0, {2, 2, 2}};
const VertexFormat kWorldNoColour{VertexPosition::Xyz, true, false, false, 0, {2, 2, 2}};

template <typename E> uint32_t V(E e) {
    return static_cast<uint32_t>(e);
}

class GlDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return;
        sdl::InstallSdlWindow();
        Window* window = GetWindow();
        if (!window || !window->Create("gl device test", 0, 0, kWidth, kHeight))
            return;
        system = new sdl::GlGraphicsSystem;
        PresentParams params;
        params.backBufferWidth = kWidth;
        params.backBufferHeight = kHeight;
        params.backBufferFormat = PixelFormat::X8R8G8B8;
        params.depthStencilFormat = PixelFormat::D24S8;
        std::unique_ptr<GraphicsDevice> made;
        if (system->CreateDevice(0, DeviceType::Hardware, params, made) == DeviceResult::Ok)
            device = made.release();
    }
    static void TearDownTestSuite() {
        delete device;
        device = nullptr;
        delete system;
        system = nullptr;
        InstallWindow(nullptr);
    }
    void SetUp() override {
        if (!device)
            GTEST_SKIP() << "no display with OpenGL";
        device->Reset(device->GetPresentParams());
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::CullMode, V(CullMode::None));
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    }

    // Draws a list of screen-space triangles (three vertices each).
    void DrawScreen(const std::vector<ScreenVertex>& vertices,
                    PrimitiveType type = PrimitiveType::TriangleList) {
        auto vb = device->CreateVertexBuffer(static_cast<uint32_t>(vertices.size() * sizeof(ScreenVertex)), 0,
                                             kScreenFormat, MemoryPool::Managed);
        std::memcpy(vb->Lock(0, 0, 0), vertices.data(), vertices.size() * sizeof(ScreenVertex));
        vb->Unlock();
        device->SetVertexFormat(kScreenFormat);
        device->SetStreamSource(vb.get(), sizeof(ScreenVertex));
        uint32_t count = type == PrimitiveType::TriangleList ? static_cast<uint32_t>(vertices.size() / 3)
                                                             : static_cast<uint32_t>(vertices.size() - 2);
        ASSERT_EQ(device->DrawPrimitive(type, 0, count), DeviceResult::Ok);
    }
    void DrawWorld(const std::vector<WorldVertex>& vertices, const VertexFormat& format = kWorldFormat) {
        auto vb = device->CreateVertexBuffer(static_cast<uint32_t>(vertices.size() * sizeof(WorldVertex)), 0,
                                             format, MemoryPool::Managed);
        std::memcpy(vb->Lock(0, 0, 0), vertices.data(), vertices.size() * sizeof(WorldVertex));
        vb->Unlock();
        device->SetVertexFormat(format);
        device->SetStreamSource(vb.get(), sizeof(WorldVertex));
        ASSERT_EQ(
            device->DrawPrimitive(PrimitiveType::TriangleList, 0, static_cast<uint32_t>(vertices.size() / 3)),
            DeviceResult::Ok);
    }
    // A quad over the whole target as a strip.
    static std::vector<ScreenVertex> FullQuad(Argb colour, float z = 0.5f) {
        float w = kWidth, h = kHeight;
        return {{0, 0, z, 1, colour, 0, 0},
                {w, 0, z, 1, colour, 1, 0},
                {0, h, z, 1, colour, 0, 1},
                {w, h, z, 1, colour, 1, 1}};
    }
    FrameImage Frame() {
        EXPECT_EQ(device->Present(), DeviceResult::Ok);
        FrameImage image;
        EXPECT_TRUE(device->GetFrontBufferData(image));
        return image;
    }
    static int Channel(Argb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
    // Two blends in turn: half-transparent over what is there, and half-transparent added to it.
    static void UseBlend(bool additive) {
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device->SetRenderState(RenderState::SrcBlend, V(BlendFactor::SrcAlpha));
        device->SetRenderState(RenderState::DestBlend,
                               V(additive ? BlendFactor::One : BlendFactor::InvSrcAlpha));
    }

    static sdl::GlGraphicsSystem* system;
    static GraphicsDevice* device;
};

sdl::GlGraphicsSystem* GlDeviceTest::system = nullptr;
GraphicsDevice* GlDeviceTest::device = nullptr;

TEST_F(GlDeviceTest, ClearAndReadBackTopRowFirst) {
    device->Clear(kClearTarget, 0xFF336699, 1.0f, 0);
    // A red bar over the top ten rows, in screen pixels with y down.
    Argb red = 0xFFFF0000;
    DrawScreen({{0, 0, 0.5f, 1, red, 0, 0},
                {kWidth, 0, 0.5f, 1, red, 0, 0},
                {0, 10, 0.5f, 1, red, 0, 0},
                {kWidth, 0, 0.5f, 1, red, 0, 0},
                {kWidth, 10, 0.5f, 1, red, 0, 0},
                {0, 10, 0.5f, 1, red, 0, 0}});
    FrameImage image = Frame();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    EXPECT_EQ(image.Pixel(3, 2), 0xFFFF0000u);
    EXPECT_EQ(image.Pixel(kWidth - 1, kHeight - 1), 0xFF336699u);
}

TEST_F(GlDeviceTest, ClearWritesDepthEvenWithDepthWritesOff) {
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->Clear(kClearZBuffer, 0, 0.25f, 0);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    device->SetRenderState(RenderState::ZFunc, V(CompareFunc::LessEqual));
    DrawScreen(FullQuad(0xFFFFFFFF, 0.5f), PrimitiveType::TriangleStrip);
    EXPECT_EQ(Frame().Pixel(10, 10), 0xFF000000u) << "depth 0.5 lies behind the cleared 0.25";
}

TEST_F(GlDeviceTest, CullingFollowsTheWindingSeenOnScreen) {
    // Top-left, top-right, bottom-left: clockwise as seen with y down.
    std::vector<ScreenVertex> clockwise = {{4, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                           {60, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                           {4, 44, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    struct Case {
        CullMode cull;
        bool drawn;
    } cases[] = {{CullMode::CounterClockwise, true}, {CullMode::Clockwise, false}, {CullMode::None, true}};
    for (const auto& c : cases) {
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        device->SetRenderState(RenderState::CullMode, V(c.cull));
        DrawScreen(clockwise);
        EXPECT_EQ(Frame().Pixel(8, 8) == 0xFFFFFFFFu, c.drawn) << static_cast<int>(c.cull);
    }
    // The same in world space through the transforms: identity view and projection put x right, y up.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::CullMode, V(CullMode::CounterClockwise));
    DrawWorld({{-0.9f, 0.9f, 0.5f, 0, 0, -1, 0xFF00FF00},
               {0.9f, 0.9f, 0.5f, 0, 0, -1, 0xFF00FF00},
               {-0.9f, -0.9f, 0.5f, 0, 0, -1, 0xFF00FF00}});
    EXPECT_EQ(Frame().Pixel(8, 8), 0xFF00FF00u) << "clockwise on screen is the front";
}

TEST_F(GlDeviceTest, DepthRangeIsZeroToOne) {
    device->SetRenderState(RenderState::ZEnable, 1);
    device->SetRenderState(RenderState::ZFunc, V(CompareFunc::LessEqual));
    struct Case {
        float z;
        bool drawn;
    } cases[] = {{0.5f, true}, {0.001f, true}, {-0.1f, false}, {1.2f, false}};
    for (const auto& c : cases) {
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        float z = c.z;
        DrawWorld({{-1, 1, z, 0, 0, -1, 0xFFFFFFFF},
                   {1, 1, z, 0, 0, -1, 0xFFFFFFFF},
                   {-1, -1, z, 0, 0, -1, 0xFFFFFFFF},
                   {1, 1, z, 0, 0, -1, 0xFFFFFFFF},
                   {1, -1, z, 0, 0, -1, 0xFFFFFFFF},
                   {-1, -1, z, 0, 0, -1, 0xFFFFFFFF}});
        EXPECT_EQ(Frame().Pixel(32, 24) == 0xFFFFFFFFu, c.drawn) << "z " << z;
    }
    // Nearer wins with LessEqual.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    DrawWorld({{-1, 1, 0.3f, 0, 0, -1, 0xFF0000FF},
               {1, 1, 0.3f, 0, 0, -1, 0xFF0000FF},
               {-1, -1, 0.3f, 0, 0, -1, 0xFF0000FF}});
    DrawWorld({{-1, 1, 0.6f, 0, 0, -1, 0xFFFF0000},
               {1, 1, 0.6f, 0, 0, -1, 0xFFFF0000},
               {-1, -1, 0.6f, 0, 0, -1, 0xFFFF0000}});
    EXPECT_EQ(Frame().Pixel(8, 8), 0xFF0000FFu);
}

TEST_F(GlDeviceTest, LinearFogOnEyeDepthToTheFogColour) {
    device->SetRenderState(RenderState::FogEnable, 1);
    device->SetRenderState(RenderState::FogVertexMode, V(FogMode::Linear));
    device->SetRenderState(RenderState::FogColor, 0xFF0000FF);
    device->SetRenderStateFloat(RenderState::FogStart, 0.0f);
    device->SetRenderStateFloat(RenderState::FogEnd, 1.0f);
    // Eye-space depth 0.75 with identity transforms: three quarters fog.
    DrawWorld({{-1, 1, 0.75f, 0, 0, -1, 0xFFFF0000},
               {1, 1, 0.75f, 0, 0, -1, 0xFFFF0000},
               {-1, -1, 0.75f, 0, 0, -1, 0xFFFF0000}});
    Argb c = Frame().Pixel(4, 4);
    EXPECT_NEAR(Channel(c, 16), 64, 6) << std::hex << c;
    EXPECT_NEAR(Channel(c, 0), 191, 6) << std::hex << c;
    // Screen-space vertices are never fogged.
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    DrawScreen(FullQuad(0xFFFF0000), PrimitiveType::TriangleStrip);
    EXPECT_EQ(Frame().Pixel(4, 4), 0xFFFF0000u);
}

TEST_F(GlDeviceTest, AlphaTestReferenceIsAByte) {
    device->SetRenderState(RenderState::AlphaTestEnable, 1);
    device->SetRenderState(RenderState::AlphaRef, 1);
    device->SetRenderState(RenderState::AlphaFunc, V(CompareFunc::GreaterEqual));
    struct Case {
        Argb colour;
        bool drawn;
    } cases[] = {{0x00FFFFFF, false}, {0x01FFFFFF, true}, {0xFFFFFFFF, true}};
    for (const auto& c : cases) {
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        DrawScreen(FullQuad(c.colour), PrimitiveType::TriangleStrip);
        EXPECT_EQ((Frame().Pixel(10, 10) & 0xFFFFFF) == 0xFFFFFF, c.drawn) << std::hex << c.colour;
    }
}

TEST_F(GlDeviceTest, DirectionalLightShinesAlongItsDirection) {
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::Ambient, 0);
    device->SetRenderState(RenderState::ColorVertex, 0);
    Material material;
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    device->SetMaterial(material);
    Light light;
    light.type = LightType::Directional;
    light.diffuse = {1, 0, 0, 1};
    light.direction = {0, 0, 1}; // travelling away from the viewer, into the screen
    device->SetLight(0, light);
    device->LightEnable(0, true);
    struct Case {
        float nz;
        int red;
    } cases[] = {{-1, 255}, {1, 0}};
    for (const auto& c : cases) {
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        DrawWorld({{-1, 1, 0.5f, 0, 0, c.nz, 0}, {1, 1, 0.5f, 0, 0, c.nz, 0}, {-1, -1, 0.5f, 0, 0, c.nz, 0}},
                  kWorldNoColour);
        EXPECT_NEAR(Channel(Frame().Pixel(4, 4), 16), c.red, 3) << "normal z " << c.nz;
    }
}

TEST_F(GlDeviceTest, ColourMaterialOnlyWithVertexColours) {
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::Ambient, 0xFFFFFFFF);
    device->SetRenderState(RenderState::ColorVertex, 1);
    device->SetRenderState(RenderState::DiffuseMaterialSource, V(MaterialSource::Color1));
    device->SetRenderState(RenderState::AmbientMaterialSource, V(MaterialSource::Color1));
    device->LightEnable(0, false);
    Material material;
    material.diffuse = {0, 1, 0, 1};
    material.ambient = {0, 1, 0, 1};
    device->SetMaterial(material);
    std::vector<WorldVertex> triangle = {{-1, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
                                         {1, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
                                         {-1, -1, 0.5f, 0, 0, -1, 0xFFFF0000}};
    DrawWorld(triangle, kWorldFormat);
    EXPECT_EQ(Frame().Pixel(4, 4) & 0xFFFFFF, 0xFF0000u) << "the vertex colour feeds ambient";
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    DrawWorld(triangle, kWorldNoColour);
    EXPECT_EQ(Frame().Pixel(4, 4) & 0xFFFFFF, 0x00FF00u) << "without vertex colours the material holds";
}

TEST_F(GlDeviceTest, StatesKeptBetweenDrawsFollowEveryChange) {
    // The device sends only what changed since the last draw: a texture deleted and replaced (its GL name
    // given out again), a material after colour material, a moved world matrix must all still show.
    DecodedImage green;
    green.width = green.height = 1;
    green.pixels = {0xFF00FF00};
    DecodedImage red = green;
    red.pixels = {0xFFFF0000};
    std::string error;
    device->SetTextureStageState(0, TextureStageState::ColorOp, V(TextureOp::Modulate));
    {
        TextureFromFile first;
        ASSERT_TRUE(CreateTextureFromImage(*device, green, 1, 1, PixelFormat::A8R8G8B8, first, error))
            << error;
        device->SetTexture(0, first.texture.get());
        DrawScreen(FullQuad(0xFFFFFFFF), PrimitiveType::TriangleStrip);
        device->SetTexture(0, nullptr);
    }
    TextureFromFile second;
    ASSERT_TRUE(CreateTextureFromImage(*device, red, 1, 1, PixelFormat::A8R8G8B8, second, error)) << error;
    device->SetTexture(0, second.texture.get());
    DrawScreen(FullQuad(0xFFFFFFFF), PrimitiveType::TriangleStrip);
    EXPECT_EQ(Frame().Pixel(10, 10) & 0xFFFFFF, 0xFF0000u) << "the replacing texture";
    device->SetTexture(0, nullptr);

    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::Ambient, 0xFFFFFFFF);
    device->SetRenderState(RenderState::AmbientMaterialSource, V(MaterialSource::Color1));
    device->LightEnable(0, false);
    Material material;
    material.ambient = {0, 0, 1, 1};
    device->SetMaterial(material);
    std::vector<WorldVertex> left = {{-1, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
                                     {0, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
                                     {-1, -1, 0.5f, 0, 0, -1, 0xFFFF0000}};
    DrawWorld(left, kWorldNoColour); // blue, from the material
    Matrix moved;
    moved.m[3][0] = 1; // one unit right: the right half
    device->SetTransform(TransformKind::World, moved);
    DrawWorld(left, kWorldFormat); // red, from the vertices
    device->SetTransform(TransformKind::World, Matrix{});
    std::vector<WorldVertex> bottom = {{-1, -0.5f, 0.5f, 0, 0, -1, 0xFFFF0000},
                                       {1, -0.5f, 0.5f, 0, 0, -1, 0xFFFF0000},
                                       {-1, -1, 0.5f, 0, 0, -1, 0xFFFF0000}};
    DrawWorld(bottom, kWorldNoColour); // blue again: the same material after colour material
    FrameImage frame = Frame();
    EXPECT_EQ(frame.Pixel(4, 4) & 0xFFFFFF, 0x0000FFu) << "the material";
    EXPECT_EQ(frame.Pixel(kWidth / 2 + 4, 4) & 0xFFFFFF, 0xFF0000u) << "the moved draw with vertex colours";
    EXPECT_EQ(frame.Pixel(4, kHeight - 3) & 0xFFFFFF, 0x0000FFu) << "the material once more";
}

TEST_F(GlDeviceTest, TextureFormatsUploadAsTheirColours) {
    DecodedImage image;
    image.width = 2;
    image.height = 2;
    image.pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    DecodedImage paletted;
    paletted.width = 2;
    paletted.height = 2;
    paletted.paletted = true;
    paletted.indices = {3, 2, 1, 0};
    paletted.palette[0] = 0xFFFFFFFF;
    paletted.palette[1] = 0xFF0000FF;
    paletted.palette[2] = 0xFF00FF00;
    paletted.palette[3] = 0xFFFF0000;
    device->SetRenderState(RenderState::Lighting, 0);
    for (PixelFormat format :
         {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5, PixelFormat::X1R5G5B5,
          PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4, PixelFormat::P8}) {
        SCOPED_TRACE(PixelFormatName(format));
        TextureFromFile texture;
        std::string error;
        ASSERT_TRUE(CreateTextureFromImage(*device, format == PixelFormat::P8 ? paletted : image, 2, 2,
                                           format, texture, error))
            << error;
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        device->SetTexture(0, texture.texture.get());
        device->SetTextureStageState(0, TextureStageState::ColorOp, V(TextureOp::Modulate));
        device->SetTextureStageState(0, TextureStageState::AlphaOp, V(TextureOp::Modulate));
        device->SetTextureStageState(0, TextureStageState::MinFilter, V(TextureFilter::Point));
        device->SetTextureStageState(0, TextureStageState::MagFilter, V(TextureFilter::Point));
        DrawScreen(FullQuad(0xFFFFFFFF), PrimitiveType::TriangleStrip);
        FrameImage frame = Frame();
        EXPECT_EQ(frame.Pixel(5, 5) & 0xFFFFFF, 0xFF0000u) << "top left";
        EXPECT_EQ(frame.Pixel(60, 5) & 0xFFFFFF, 0x00FF00u) << "top right";
        EXPECT_EQ(frame.Pixel(5, 40) & 0xFFFFFF, 0x0000FFu) << "bottom left";
        EXPECT_EQ(frame.Pixel(60, 40) & 0xFFFFFF, 0xFFFFFFu) << "bottom right";
        device->SetTexture(0, nullptr);
    }
}

// The driver holds the uploaded levels: the device's textures keep no copy of their own.
TEST_F(GlDeviceTest, TexturesKeepNoCopyOfTheirUploadedLevels) {
    DecodedImage image;
    image.width = 8;
    image.height = 4;
    image.pixels.assign(32, 0xFF336699);
    TextureFromFile texture;
    std::string error;
    ASSERT_TRUE(CreateTextureFromImage(*device, image, 8, 4, PixelFormat::A8R8G8B8, texture, error)) << error;
    auto* memory = dynamic_cast<MemoryTexture*>(texture.texture.get());
    ASSERT_TRUE(memory);
    EXPECT_FALSE(memory->KeepsLevels());
    for (int level = 0; level < memory->LevelCount(); ++level)
        EXPECT_TRUE(memory->LevelBytes(level).empty()) << "level " << level;
}

TEST_F(GlDeviceTest, ADisabledStageSwitchesOffTheLaterOnes) {
    DecodedImage image;
    image.width = image.height = 1;
    image.pixels = {0xFF000000};
    TextureFromFile black;
    std::string error;
    ASSERT_TRUE(CreateTextureFromImage(*device, image, 1, 1, PixelFormat::A8R8G8B8, black, error));
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, TextureStageState::ColorOp, V(TextureOp::Disable));
    device->SetTexture(1, black.texture.get());
    device->SetTextureStageState(1, TextureStageState::ColorOp, V(TextureOp::Modulate));
    device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 0);
    DrawScreen(FullQuad(0xFFFFFF00), PrimitiveType::TriangleStrip);
    EXPECT_EQ(Frame().Pixel(10, 10) & 0xFFFFFF, 0xFFFF00u) << "stage 1's black texture must not darken it";
    device->SetTexture(1, nullptr);
}

// The device goes without blending and the alpha test only where every fragment's alpha is 1: a quad over a
// blue backdrop with a texture whose left half is opaque red and right half red of alpha 0 still blends
// (or is tested away) wherever a fragment's alpha falls short, through the vertices or the texels reached.
TEST_F(GlDeviceTest, BlendingAndTheAlphaTestHoldWhereTheAlphaIsNotOne) {
    DecodedImage image;
    image.width = 8;
    image.height = 1;
    image.pixels = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000,
                    0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000};
    TextureFromFile texture;
    std::string error;
    ASSERT_TRUE(CreateTextureFromImage(*device, image, 8, 1, PixelFormat::A8R8G8B8, texture, error)) << error;
    struct Case {
        const char* what;
        bool blend; // else the alpha test alone
        float u1;   // the quad's texture coordinates run from 0 to u1
        Argb vertexColour;
        bool linear;
        int x;              // the pixel looked at
        bool showsBackdrop; // its blue channel is the backdrop's (blended or tested away)
    };
    const Case cases[] = {
        {"opaque texels, opaque vertices", true, 0.5f, 0xFFFFFFFF, false, kWidth - 1, false},
        {"opaque texels, translucent vertices", true, 0.5f, 0x80FFFFFF, false, 10, true},
        {"linear filtering reaches a clear texel", true, 0.5f, 0xFFFFFFFF, true, kWidth - 1, true},
        {"clear texels blended", true, 1.0f, 0xFFFFFFFF, false, kWidth - 2, true},
        {"clear texels tested away", false, 1.0f, 0xFFFFFFFF, false, kWidth - 2, true},
        {"opaque texels pass the test", false, 0.5f, 0xFFFFFFFF, false, kWidth - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
        device->SetRenderState(RenderState::AlphaBlendEnable, c.blend ? 1 : 0);
        device->SetRenderState(RenderState::SrcBlend, V(BlendFactor::SrcAlpha));
        device->SetRenderState(RenderState::DestBlend, V(BlendFactor::InvSrcAlpha));
        device->SetRenderState(RenderState::AlphaTestEnable, 1);
        device->SetRenderState(RenderState::AlphaRef, 1);
        device->SetRenderState(RenderState::AlphaFunc, V(CompareFunc::GreaterEqual));
        device->SetTexture(0, texture.texture.get());
        for (auto [state, value] : {std::pair{TextureStageState::ColorOp, V(TextureOp::Modulate)},
                                    {TextureStageState::AlphaOp, V(TextureOp::Modulate)},
                                    {TextureStageState::ColorArg1, V(TextureArg::Texture)},
                                    {TextureStageState::AlphaArg1, V(TextureArg::Texture)},
                                    {TextureStageState::ColorArg2, V(TextureArg::Diffuse)},
                                    {TextureStageState::AlphaArg2, V(TextureArg::Diffuse)},
                                    {TextureStageState::AddressU, V(TextureAddress::Clamp)},
                                    {TextureStageState::MipFilter, V(TextureFilter::None)}})
            device->SetTextureStageState(0, state, value);
        const uint32_t filter = V(c.linear ? TextureFilter::Linear : TextureFilter::Point);
        device->SetTextureStageState(0, TextureStageState::MinFilter, filter);
        device->SetTextureStageState(0, TextureStageState::MagFilter, filter);
        std::vector<ScreenVertex> quad = FullQuad(c.vertexColour);
        for (ScreenVertex& v : quad)
            v.u *= c.u1;
        DrawScreen(quad, PrimitiveType::TriangleStrip);
        const Argb pixel = Frame().Pixel(c.x, kHeight / 2);
        EXPECT_EQ(Channel(pixel, 0) > 0, c.showsBackdrop) << std::hex << pixel;
    }
    device->SetTexture(0, nullptr);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(RenderState::AlphaTestEnable, 0);
}

TEST_F(GlDeviceTest, FilteringBelongsToTheStageNotTheTexture) {
    DecodedImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {0xFF000000, 0xFFFFFFFF};
    TextureFromFile a, b;
    std::string error;
    ASSERT_TRUE(CreateTextureFromImage(*device, image, 2, 1, PixelFormat::A8R8G8B8, a, error));
    ASSERT_TRUE(CreateTextureFromImage(*device, image, 2, 1, PixelFormat::A8R8G8B8, b, error));
    device->SetTextureStageState(0, TextureStageState::ColorOp, V(TextureOp::SelectArg1));
    device->SetTextureStageState(0, TextureStageState::AddressU, V(TextureAddress::Clamp));
    auto middle = [&](DeviceTexture* texture, TextureFilter filter) {
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, TextureStageState::MagFilter, V(filter));
        device->SetTextureStageState(0, TextureStageState::MinFilter, V(filter));
        DrawScreen(FullQuad(0xFFFFFFFF), PrimitiveType::TriangleStrip);
        return Channel(Frame().Pixel(kWidth / 2, 20), 16);
    };
    EXPECT_NEAR(middle(a.texture.get(), TextureFilter::Linear), 128, 12);
    EXPECT_NEAR(middle(b.texture.get(), TextureFilter::Linear), 128, 12)
        << "a newly bound texture filters too";
    int point = middle(a.texture.get(), TextureFilter::Point);
    EXPECT_TRUE(point < 10 || point > 245) << point;
    device->SetTexture(0, nullptr);
}

TEST_F(GlDeviceTest, CameraMatricesShowTheWorldWithZUp) {
    // The game's camera: right-handed, Z up, looking along +y from the origin.
    device->SetTransform(TransformKind::View, LookAtRH({0, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    device->SetTransform(TransformKind::Projection,
                         PerspectiveFovRH(0.785398f, static_cast<float>(kWidth) / kHeight, 1.0f, 1000.0f));
    device->SetRenderState(RenderState::CullMode, V(CullMode::CounterClockwise));
    device->SetRenderState(RenderState::ZEnable, 1);
    // Top-left, top-right, bottom-left as the viewer sees them: +x is to the right, +z up.
    auto quadrant = [](float y, float x0, float x1, float z0, float z1, Argb colour) {
        return std::vector<WorldVertex>{
            {x0, y, z1, 0, -1, 0, colour}, {x1, y, z1, 0, -1, 0, colour}, {x0, y, z0, 0, -1, 0, colour}};
    };
    DrawWorld(quadrant(10, -3, 0, 0, 3, 0xFFFF0000)); // upper left, near
    DrawWorld(quadrant(20, -6, 0, 0, 6, 0xFF00FF00)); // twice as far and twice as big: hidden
    DrawWorld(quadrant(10, 0, 3, -3, 0, 0xFF0000FF)); // lower right
    std::vector<WorldVertex> reversed = quadrant(10, 0, 3, 0, 3, 0xFFFFFFFF);
    std::swap(reversed[1], reversed[2]); // counter-clockwise on screen: the back, culled
    DrawWorld(reversed);
    // Pixels of world points inside each triangle at y = 10: (-2, 2.5), (0.5, -0.5) and (0.5, 2.5).
    FrameImage frame = Frame();
    EXPECT_EQ(frame.Pixel(20, 9) & 0xFFFFFF, 0xFF0000u) << "upper left, nearest wins";
    EXPECT_EQ(frame.Pixel(35, 27) & 0xFFFFFF, 0x0000FFu) << "lower right";
    EXPECT_EQ(frame.Pixel(35, 9) & 0xFFFFFF, 0x000000u) << "back face culled";
    // The far triangle covers exactly the near one on screen: the depth test hides all of it.
    int green = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            green += (frame.Pixel(x, y) & 0xFFFFFF) == 0x00FF00u;
    EXPECT_EQ(green, 0);
    device->SetTransform(TransformKind::View, Matrix{});
    device->SetTransform(TransformKind::Projection, Matrix{});
}

// A screen rectangle as two triangles of a triangle list.
std::vector<ScreenVertex> Rect(float x0, float y0, float x1, float y1, Argb colour) {
    return {{x0, y0, 0.5f, 1, colour, 0, 0}, {x1, y0, 0.5f, 1, colour, 1, 0},
            {x0, y1, 0.5f, 1, colour, 0, 1}, {x1, y0, 0.5f, 1, colour, 1, 0},
            {x1, y1, 0.5f, 1, colour, 1, 1}, {x0, y1, 0.5f, 1, colour, 0, 1}};
}

TEST_F(GlDeviceTest, SmallDrawsUnderTheSameStatesStillDrawInOrder) {
    // Half-transparent red, then half-transparent green over the same pixels: the second lies on top.
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, V(BlendFactor::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, V(BlendFactor::InvSrcAlpha));
    DrawScreen(Rect(0, 0, 32, 48, 0x80FF0000));
    DrawScreen(Rect(0, 0, 32, 48, 0x8000FF00));
    // A state change between two draws holds for the second one only.
    DrawScreen(Rect(32, 0, 64, 24, 0x80FF0000));
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    DrawScreen(Rect(32, 24, 64, 48, 0x800000FF));
    FrameImage frame = Frame();
    device->SetRenderState(RenderState::SrcBlend, V(BlendFactor::One));
    device->SetRenderState(RenderState::DestBlend, V(BlendFactor::Zero));
    const Argb overlaid = frame.Pixel(10, 10);
    EXPECT_GT(Channel(overlaid, 8), Channel(overlaid, 16)) << "green over red";
    EXPECT_GT(Channel(overlaid, 16), 0x20) << "red shows through";
    const Argb blended = frame.Pixel(48, 10);
    EXPECT_NEAR(Channel(blended, 16), 0x80, 4) << "red blended over black";
    EXPECT_EQ(frame.Pixel(48, 40) & 0xFFFFFF, 0x0000FFu) << "blue drawn without blending";
}

TEST_F(GlDeviceTest, DrawsInTurnUnderTwoStatesKeepTheirOrderWhereTheyMeet) {
    // Red over black, green added, blue over both: (64, 64, 128). Blue drawn with the red, before the
    // green, would leave (64, 128, 128). The green comes once in screen space and once through the
    // camera's transforms (the same pixels), so that where a draw reaches is found either way.
    struct Case {
        const char* name;
        bool worldGreen;
    } cases[] = {{"screen", false}, {"world", true}};
    for (const Case& c : cases) {
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        const uint64_t before = sdl::DrawsSent(*device);
        UseBlend(false);
        DrawScreen(Rect(0, 0, 32, 24, 0x80FF0000));
        UseBlend(true);
        if (c.worldGreen)
            DrawWorld({{-1, 1, 0.5f, 0, 0, -1, 0x8000FF00},
                       {0, 1, 0.5f, 0, 0, -1, 0x8000FF00},
                       {-1, 0, 0.5f, 0, 0, -1, 0x8000FF00}});
        else
            DrawScreen(Rect(0, 0, 32, 24, 0x8000FF00));
        UseBlend(false);
        DrawScreen(Rect(0, 0, 32, 24, 0x800000FF));
        FrameImage frame = Frame();
        const Argb p = frame.Pixel(4, 4);
        EXPECT_NEAR(Channel(p, 16), 64, 4) << c.name;
        EXPECT_NEAR(Channel(p, 8), 64, 4) << c.name << ": green under the blue";
        EXPECT_NEAR(Channel(p, 0), 128, 4) << c.name;
        EXPECT_EQ(sdl::DrawsSent(*device) - before, 3u) << c.name;
    }
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

TEST_F(GlDeviceTest, DrawsInTurnUnderTwoStatesThatShareNoPixelAreDrawnAsTwo) {
    // Eight small squares along the top row, apart, the blends in turn (as a scene's sprites and trails come
    // sorted by depth): each shows its own blend, and the device makes one GL draw for each blend.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF404040, 1.0f, 0);
    const uint64_t before = sdl::DrawsSent(*device);
    for (int i = 0; i < 8; ++i) {
        UseBlend(i % 2 == 1);
        const float x = static_cast<float>(i * 8);
        DrawScreen(Rect(x, 0, x + 3, 3, 0x80FF0000));
    }
    // A bar across the bottom rows, under the first blend, after them all: it too joins its blend's draw.
    UseBlend(false);
    DrawScreen(Rect(0, 40, kWidth, kHeight, 0xFF0000FF));
    FrameImage frame = Frame();
    for (int i = 0; i < 8; ++i) {
        const Argb p = frame.Pixel(i * 8 + 1, 1);
        // Over grey 0x40: red 0xFF * 0.5 + 0x40 * 0.5 = 0xA0, or added: 0x80 + 0x40 = 0xC0.
        EXPECT_NEAR(Channel(p, 16), i % 2 == 1 ? 0xC0 : 0xA0, 4) << "square " << i;
        EXPECT_NEAR(Channel(p, 8), i % 2 == 1 ? 0x40 : 0x20, 4) << "square " << i;
    }
    EXPECT_EQ(frame.Pixel(3, 44) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(sdl::DrawsSent(*device) - before, 2u);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

TEST_F(GlDeviceTest, ADrawWaitingUnderEarlierStatesIsDrawnBeforeAClear) {
    // Red made, the states changed (the red waits in its gathering), then a clear of the target to blue:
    // the red was drawn before the clear, which covers it.
    UseBlend(false);
    DrawScreen(Rect(0, 0, 16, 16, 0x80FF0000));
    UseBlend(true);
    device->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    FrameImage frame = Frame();
    EXPECT_EQ(frame.Pixel(8, 8) & 0xFFFFFF, 0x0000FFu);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

TEST_F(GlDeviceTest, EachDrawShowsTheBytesAndTransformItWasMadeWith) {
    // One buffer rewritten between draws, as the sprite batcher does with its queue: every draw keeps
    // what the buffer held when it was made, in this frame and in the next ones.
    auto vb = device->CreateVertexBuffer(6 * sizeof(ScreenVertex), kUsageWriteOnly, kScreenFormat,
                                         MemoryPool::Managed);
    device->SetVertexFormat(kScreenFormat);
    device->SetStreamSource(vb.get(), sizeof(ScreenVertex));
    auto put = [&](const std::vector<ScreenVertex>& rect) {
        std::memcpy(vb->Lock(0, 0, 0), rect.data(), rect.size() * sizeof(ScreenVertex));
        vb->Unlock();
    };
    struct Case {
        float x0;
        Argb colour;
    } cases[] = {{0, 0xFFFF0000}, {16, 0xFF00FF00}, {32, 0xFF0000FF}, {48, 0xFFFFFF00}};
    for (int frame = 0; frame < 3; ++frame) {
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        for (const Case& c : cases) {
            put(Rect(c.x0, 0, c.x0 + 16, 24, c.colour));
            ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), DeviceResult::Ok);
        }
        FrameImage image = Frame();
        for (const Case& c : cases)
            EXPECT_EQ(image.Pixel(static_cast<int>(c.x0) + 8, 12) & 0xFFFFFF, c.colour & 0xFFFFFF)
                << "frame " << frame << " at " << c.x0;
    }
    // An unchanged buffer drawn indexed with a base vertex, under two world matrices in turn.
    std::vector<WorldVertex> corners = {{0, 0, 0, 0, 0, -1, 0}, // unused: the base vertex skips it
                                        {-1, 1, 0.5f, 0, 0, -1, 0xFF00FFFF},
                                        {-0.5f, 1, 0.5f, 0, 0, -1, 0xFF00FFFF},
                                        {-1, 0.5f, 0.5f, 0, 0, -1, 0xFF00FFFF}};
    auto world = device->CreateVertexBuffer(static_cast<uint32_t>(corners.size() * sizeof(WorldVertex)),
                                            kUsageWriteOnly, kWorldFormat, MemoryPool::Managed);
    std::memcpy(world->Lock(0, 0, 0), corners.data(), corners.size() * sizeof(WorldVertex));
    world->Unlock();
    auto ib = device->CreateIndexBuffer(6, kUsageWriteOnly, MemoryPool::Managed);
    const uint16_t triangle[3] = {0, 1, 2};
    std::memcpy(ib->Lock(0, 0, 0), triangle, sizeof triangle);
    ib->Unlock();
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetVertexFormat(kWorldFormat);
    device->SetStreamSource(world.get(), sizeof(WorldVertex));
    device->SetIndices(ib.get(), 1);
    for (int frame = 0; frame < 2; ++frame) {
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 1), DeviceResult::Ok);
        Matrix moved;
        moved.m[3][0] = 1; // one unit right
        device->SetTransform(TransformKind::World, moved);
        ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 1), DeviceResult::Ok);
        device->SetTransform(TransformKind::World, Matrix{});
        FrameImage image = Frame();
        EXPECT_EQ(image.Pixel(2, 2) & 0xFFFFFF, 0x00FFFFu) << "frame " << frame << ", in place";
        EXPECT_EQ(image.Pixel(kWidth / 2 + 2, 2) & 0xFFFFFF, 0x00FFFFu) << "frame " << frame << ", moved";
        EXPECT_EQ(image.Pixel(kWidth / 4 + 4, 2) & 0xFFFFFF, 0u) << "frame " << frame << ", between";
    }
    device->SetIndices(nullptr, 0);
    device->SetStreamSource(nullptr, 0);
}

TEST_F(GlDeviceTest, ADrawKeepsTheTexturePictureItWasMadeWith) {
    // A texture drawn, then given a new picture, then drawn again; and one drawn and then deleted.
    DecodedImage picture;
    picture.width = picture.height = 1;
    picture.pixels = {0xFFFF0000};
    std::string error;
    TextureFromFile changing;
    ASSERT_TRUE(CreateTextureFromImage(*device, picture, 1, 1, PixelFormat::A8R8G8B8, changing, error))
        << error;
    device->SetTextureStageState(0, TextureStageState::ColorOp, V(TextureOp::Modulate));
    device->SetTexture(0, changing.texture.get());
    DrawScreen(Rect(0, 0, 32, 24, 0xFFFFFFFF));
    LockedRect rect;
    ASSERT_TRUE(changing.texture->LockLevel(0, rect));
    *static_cast<uint32_t*>(rect.bits) = 0xFF00FF00;
    changing.texture->UnlockLevel(0);
    DrawScreen(Rect(32, 0, 64, 24, 0xFFFFFFFF));
    {
        picture.pixels = {0xFF0000FF};
        TextureFromFile gone;
        ASSERT_TRUE(CreateTextureFromImage(*device, picture, 1, 1, PixelFormat::A8R8G8B8, gone, error))
            << error;
        device->SetTexture(0, gone.texture.get());
        DrawScreen(Rect(0, 24, 64, 48, 0xFFFFFFFF));
    }
    FrameImage frame = Frame();
    device->SetTexture(0, nullptr);
    EXPECT_EQ(frame.Pixel(8, 8) & 0xFFFFFF, 0xFF0000u) << "the first picture";
    EXPECT_EQ(frame.Pixel(40, 8) & 0xFFFFFF, 0x00FF00u) << "the new picture";
    EXPECT_EQ(frame.Pixel(8, 40) & 0xFFFFFF, 0x0000FFu) << "the deleted texture's picture";
}

TEST_F(GlDeviceTest, AWrittenLevelShowsItsRowsAndAnEarlierDrawKeepsItsPicture) {
    DecodedImage picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {0xFFFF0000, 0xFFFF0000};
    std::string error;
    TextureFromFile texture;
    ASSERT_TRUE(CreateTextureFromImage(*device, picture, 2, 1, PixelFormat::A8R8G8B8, texture, error))
        << error;
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetTextureStageState(0, TextureStageState::ColorOp, V(TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::MinFilter, V(TextureFilter::Point));
    device->SetTextureStageState(0, TextureStageState::MagFilter, V(TextureFilter::Point));
    device->SetTexture(0, texture.texture.get());
    DrawScreen(Rect(0, 0, 64, 24, 0xFFFFFFFF));
    const uint32_t rows[2] = {0xFF00FF00, 0xFF0000FF};
    ASSERT_TRUE(texture.texture->WriteLevel(0, rows, 8));
    DrawScreen(Rect(0, 24, 64, 48, 0xFFFFFFFF));
    LockedRect rect;
    ASSERT_TRUE(texture.texture->LockLevel(1, rect));
    EXPECT_FALSE(texture.texture->WriteLevel(1, rows, 4)) << "a locked level is not written";
    texture.texture->UnlockLevel(1);
    FrameImage frame = Frame();
    device->SetTexture(0, nullptr);
    EXPECT_EQ(frame.Pixel(5, 5) & 0xFFFFFF, 0xFF0000u) << "the first picture, left";
    EXPECT_EQ(frame.Pixel(60, 5) & 0xFFFFFF, 0xFF0000u) << "the first picture, right";
    EXPECT_EQ(frame.Pixel(5, 40) & 0xFFFFFF, 0x00FF00u) << "the written row, left";
    EXPECT_EQ(frame.Pixel(60, 40) & 0xFFFFFF, 0x0000FFu) << "the written row, right";
    auto* memory = dynamic_cast<MemoryTexture*>(texture.texture.get());
    ASSERT_TRUE(memory);
    EXPECT_TRUE(memory->LevelBytes(0).empty()) << "no copy of the written level";
}

TEST_F(GlDeviceTest, OddSizedBackBufferReadsBackWhole) {
    PresentParams odd = device->GetPresentParams();
    odd.backBufferWidth = 37;
    odd.backBufferHeight = 21;
    ASSERT_EQ(device->Reset(odd), DeviceResult::Ok);
    device->Clear(kClearTarget, 0xFF102030, 1.0f, 0);
    FrameImage image = Frame();
    EXPECT_EQ(image.width, 37);
    EXPECT_EQ(image.height, 21);
    EXPECT_GE(image.pitch, 37 * 4);
    EXPECT_EQ(image.Pixel(36, 20), 0xFF102030u);
    PresentParams back = odd;
    back.backBufferWidth = kWidth;
    back.backBufferHeight = kHeight;
    ASSERT_EQ(device->Reset(back), DeviceResult::Ok);
}

// Resizes the window and waits (up to two seconds) until the window reports the size.
bool ResizeWindow(int width, int height) {
    Window* window = GetWindow();
    window->SetBounds(0, 0, width, height, false);
    for (int i = 0; i < 200; ++i) {
        WindowEvent event;
        while (window->PollEvent(event)) {
        }
        platform::Rect client = window->GetClientRect();
        if (client.Width() == width && client.Height() == height)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(GlDeviceTest, OffscreenBufferGoesOnceTheWindowIsTheBackBufferSize) {
    // The shell makes its window small and sizes it after the device: frames drawn before go offscreen,
    // the later ones straight into the window, and the offscreen buffer is let go.
    ASSERT_TRUE(ResizeWindow(kWidth / 2, kHeight / 2));
    device->Clear(kClearTarget, 0xFF204060, 1.0f, 0);
    FrameImage offscreen = Frame();
    EXPECT_TRUE(sdl::HoldsOffscreenBuffer(*device));
    EXPECT_EQ(offscreen.Pixel(kWidth - 1, kHeight - 1), 0xFF204060u);
    ASSERT_TRUE(ResizeWindow(kWidth, kHeight));
    device->Clear(kClearTarget, 0xFF604020, 1.0f, 0);
    FrameImage direct = Frame();
    EXPECT_FALSE(sdl::HoldsOffscreenBuffer(*device));
    EXPECT_EQ(direct.width, kWidth);
    EXPECT_EQ(direct.Pixel(kWidth - 1, kHeight - 1), 0xFF604020u);
}

TEST_F(GlDeviceTest, WindowWhoseSwapsDiscardTheBackBufferIsDrawnOffscreen) {
    // A window of the back buffer's size is drawn into directly only where a swap keeps the frame in the
    // back buffer, where it is read back from; else each frame goes offscreen and is read back from there.
    ASSERT_TRUE(ResizeWindow(kWidth, kHeight));
    sdl::TreatBackBufferAsDiscarded(*device, true);
    for (Argb colour : {0xFF306090u, 0xFF906030u}) {
        device->Clear(kClearTarget, colour, 1.0f, 0);
        FrameImage frame = Frame();
        EXPECT_TRUE(sdl::HoldsOffscreenBuffer(*device));
        EXPECT_EQ(frame.Pixel(0, 0), colour);
        EXPECT_EQ(frame.Pixel(kWidth - 1, kHeight - 1), colour);
    }
    sdl::TreatBackBufferAsDiscarded(*device, false);
    device->Clear(kClearTarget, 0xFF603090, 1.0f, 0);
    FrameImage direct = Frame();
    EXPECT_FALSE(sdl::HoldsOffscreenBuffer(*device));
    EXPECT_EQ(direct.Pixel(kWidth - 1, kHeight - 1), 0xFF603090u);
}

} // namespace

// The draw exclusion keeps draws out of its rectangle, pixel for pixel, whichever way they are drawn
// (a strip at once, a gathered triangle list); draws outside it come out as without it, so a backdrop
// drawn under the exclusion and then covered by an opaque panel over the rectangle is the same picture.
TEST_F(GlDeviceTest, DrawExclusionLeavesItsRectangleAndNothingElse) {
    const platform::Rect excluded{10, 8, 50, 40};
    // A backdrop whose colour changes across the whole target, so that every pixel tells where it was
    // drawn from.
    auto backdrop = [](PrimitiveType type) {
        std::vector<ScreenVertex> v;
        const float w = kWidth, h = kHeight;
        const ScreenVertex tl{0, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, tr{w, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
            bl{0, h, 0.5f, 1, 0xFF0000FF, 0, 0}, br{w, h, 0.5f, 1, 0xFFFFFFFF, 0, 0};
        if (type == PrimitiveType::TriangleStrip)
            return std::vector<ScreenVertex>{tl, tr, bl, br};
        return std::vector<ScreenVertex>{tl, tr, bl, tr, br, bl};
    };
    auto panel = [&excluded](Argb colour) {
        const float l = excluded.left - 0.5f, t = excluded.top - 0.5f, r = excluded.right - 0.5f,
                    b = excluded.bottom - 0.5f;
        return std::vector<ScreenVertex>{{l, t, 0.5f, 1, colour, 0, 0}, {r, t, 0.5f, 1, colour, 0, 0},
                                         {l, b, 0.5f, 1, colour, 0, 0}, {r, t, 0.5f, 1, colour, 0, 0},
                                         {r, b, 0.5f, 1, colour, 0, 0}, {l, b, 0.5f, 1, colour, 0, 0}};
    };
    for (PrimitiveType type : {PrimitiveType::TriangleStrip, PrimitiveType::TriangleList}) {
        SCOPED_TRACE(PrimitiveTypeName(type));
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        DrawScreen(backdrop(type), type);
        DrawScreen(panel(0xFF204060));
        const FrameImage plain = Frame();

        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        device->SetDrawExclusion(excluded);
        DrawScreen(backdrop(type), type);
        device->SetDrawExclusion(platform::Rect{});
        const FrameImage partial = Frame();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool inside =
                    x >= excluded.left && x < excluded.right && y >= excluded.top && y < excluded.bottom;
                ASSERT_EQ(partial.Pixel(x, y), inside ? 0xFF000000u : plain.Pixel(x, y)) << x << "," << y;
            }

        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        device->SetDrawExclusion(excluded);
        DrawScreen(backdrop(type), type);
        device->SetDrawExclusion(platform::Rect{});
        DrawScreen(panel(0xFF204060));
        const FrameImage covered = Frame();
        ASSERT_EQ(covered.bytes, plain.bytes);
    }
}

// Under an exclusion a draw is made only in the rectangles around it that its vertices reach: screen and
// world draws that lie in one rectangle each still show there, whichever side of the panel that is.
TEST_F(GlDeviceTest, DrawExclusionDrawsEachDrawWhereItReaches) {
    const platform::Rect excluded{10, 8, 50, 40};
    auto screenQuad = [](float l, float t, float r, float b) {
        const Argb c = 0xFF00FF00;
        return std::vector<ScreenVertex>{{l, t, 0.5f, 1, c, 0, 0}, {r, t, 0.5f, 1, c, 0, 0},
                                         {l, b, 0.5f, 1, c, 0, 0}, {r, t, 0.5f, 1, c, 0, 0},
                                         {r, b, 0.5f, 1, c, 0, 0}, {l, b, 0.5f, 1, c, 0, 0}};
    };
    // Clip space with identity transforms: y up, the target's top row at y = 1.
    auto worldBand = [](float bottom, float top) {
        const Argb c = 0xFF00FF00;
        return std::vector<WorldVertex>{{-0.5f, bottom, 0.5f, 0, 0, 1, c}, {0.5f, bottom, 0.5f, 0, 0, 1, c},
                                        {-0.5f, top, 0.5f, 0, 0, 1, c},    {0.5f, bottom, 0.5f, 0, 0, 1, c},
                                        {0.5f, top, 0.5f, 0, 0, 1, c},     {-0.5f, top, 0.5f, 0, 0, 1, c}};
    };
    struct Case {
        const char* what;
        std::vector<ScreenVertex> screen;
        std::vector<WorldVertex> world;
        int x, y;
    };
    const Case cases[] = {
        {"screen quad above the panel", screenQuad(20, 1, 40, 6), {}, 30, 3},
        {"screen quad right of the panel", screenQuad(52, 20, 62, 30), {}, 57, 25},
        {"world band above the panel", {}, worldBand(0.8f, 0.95f), 32, 3},
        {"world band below the panel", {}, worldBand(-0.95f, -0.8f), 32, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        device->SetDrawExclusion(excluded);
        if (!c.screen.empty())
            DrawScreen(c.screen);
        else
            DrawWorld(c.world);
        device->SetDrawExclusion(platform::Rect{});
        EXPECT_EQ(Frame().Pixel(c.x, c.y), 0xFF00FF00u);
    }
}

TEST_F(GlDeviceTest, AGatheredDrawWithinOneRectangleAroundTheExclusionIsMadeOnce) {
    // Above the panel, as one quad and as a strip of 22 quads (more vertices than a draw notes its reach
    // for): either is one GL draw, not one for each rectangle around the panel.
    const platform::Rect excluded{10, 8, 50, 40};
    for (const int quads : {1, 22}) {
        SCOPED_TRACE(quads);
        std::vector<ScreenVertex> strip;
        for (int i = 0; i < quads; ++i) {
            const float l = 10 + 40.0f * static_cast<float>(i) / static_cast<float>(quads);
            const float r = l + 40.0f / static_cast<float>(quads);
            const Argb c = 0xFF00FF00;
            strip.insert(strip.end(), {{l, 1, 0.5f, 1, c, 0, 0},
                                       {r, 1, 0.5f, 1, c, 0, 0},
                                       {l, 5, 0.5f, 1, c, 0, 0},
                                       {r, 1, 0.5f, 1, c, 0, 0},
                                       {r, 5, 0.5f, 1, c, 0, 0},
                                       {l, 5, 0.5f, 1, c, 0, 0}});
        }
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        device->SetDrawExclusion(excluded);
        const uint64_t before = sdl::DrawsSent(*device);
        DrawScreen(strip);
        device->SetDrawExclusion(platform::Rect{});
        EXPECT_EQ(sdl::DrawsSent(*device) - before, 1u);
        EXPECT_EQ(Frame().Pixel(30, 3), 0xFF00FF00u);
    }
}

// A small rectangle (a HUD gauge) is not kept out of: drawing around it would cost more than its fill.
TEST_F(GlDeviceTest, DrawExclusionOfASmallRectangleIsNotMade) {
    device->SetDrawExclusion(platform::Rect{10, 8, 26, 20});
    DrawScreen(FullQuad(0xFF00FF00), PrimitiveType::TriangleStrip);
    device->SetDrawExclusion(platform::Rect{});
    EXPECT_EQ(Frame().Pixel(12, 10), 0xFF00FF00u);
}

// Present and Reset end the exclusion: the next frame draws everywhere.
TEST_F(GlDeviceTest, DrawExclusionEndsWithTheFrame) {
    device->SetDrawExclusion(platform::Rect{0, 0, kWidth, kHeight});
    DrawScreen(FullQuad(0xFF00FF00), PrimitiveType::TriangleStrip);
    EXPECT_EQ(Frame().Pixel(5, 5), 0xFF000000u);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    DrawScreen(FullQuad(0xFF00FF00), PrimitiveType::TriangleStrip);
    EXPECT_EQ(Frame().Pixel(5, 5), 0xFF00FF00u);
}

// Behind an opaque panel the frame's earlier draws are kept out; where the window keeps its back buffer,
// the panel and what is drawn over it are not drawn again while they are drawn as in the last frame. Each
// frame must still be the picture of the same frame drawn whole (offscreen, where nothing is kept), and any
// change over the panel (its colour, a cursor, a texture's picture, the dialog closing or opening, the
// window resized) shows in the very frame it is made.
TEST_F(GlDeviceTest, APanelDrawnAsBeforeKeepsItsPixelsAndEveryChangeShowsAtOnce) {
    const platform::Rect excluded{10, 8, 50, 40};
    struct Step {
        const char* what;
        bool dialog;
        Argb backdrop, panel, picture;
        float cursorX;
        bool halfWindow;
        bool kept;
    };
    const Step steps[] = {
        {"the first frame", true, 0xFF804020, 0xFF204060, 0xFF30C030, 44, false, false},
        {"only the backdrop changes", true, 0xFF208040, 0xFF204060, 0xFF30C030, 44, false, true},
        {"the panel's colour changes", true, 0xFF208040, 0xFF406020, 0xFF30C030, 44, false, false},
        {"nothing changes", true, 0xFF208040, 0xFF406020, 0xFF30C030, 44, false, true},
        {"the cursor moves", true, 0xFF208040, 0xFF406020, 0xFF30C030, 20, false, false},
        {"a texture's picture changes", true, 0xFF208040, 0xFF406020, 0xFFC03030, 20, false, false},
        {"nothing changes again", true, 0xFF804020, 0xFF406020, 0xFFC03030, 20, false, true},
        {"the dialog closes", false, 0xFF804020, 0xFF406020, 0xFFC03030, 20, false, false},
        {"the dialog opens", true, 0xFF804020, 0xFF406020, 0xFFC03030, 20, false, false},
        {"the window is resized", true, 0xFF804020, 0xFF406020, 0xFFC03030, 20, true, false},
        {"the window is sized back", true, 0xFF804020, 0xFF406020, 0xFFC03030, 20, false, false},
        {"the same once more", true, 0xFF804020, 0xFF406020, 0xFFC03030, 20, false, true},
    };
    auto texture = device->CreateTexture(8, 8, 1, PixelFormat::A8R8G8B8, MemoryPool::Managed);
    ASSERT_TRUE(texture);
    Argb picture = 0;
    auto quad = [](float l, float t, float r, float b, Argb c) {
        return std::vector<ScreenVertex>{{l, t, 0.5f, 1, c, 0, 0}, {r, t, 0.5f, 1, c, 1, 0},
                                         {l, b, 0.5f, 1, c, 0, 1}, {r, t, 0.5f, 1, c, 1, 0},
                                         {r, b, 0.5f, 1, c, 1, 1}, {l, b, 0.5f, 1, c, 0, 1}};
    };
    auto draw = [&](const Step& s) {
        if (s.picture != picture) {
            std::vector<Argb> texels(64, s.picture);
            texels[9] = 0xFFFFFFFF;
            ASSERT_TRUE(texture->WriteLevel(0, texels.data(), 8 * 4));
            picture = s.picture;
        }
        device->SetRenderState(RenderState::ZEnable, 0);
        device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        device->SetTexture(0, nullptr);
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        if (s.dialog)
            device->SetDrawExclusion(excluded);
        // A backdrop that shades across the target, in two draws.
        std::vector<ScreenVertex> backdrop = quad(0, 0, kWidth, kHeight, s.backdrop);
        backdrop[1].colour = backdrop[3].colour = 0xFFFFFFFF;
        DrawScreen(backdrop);
        DrawScreen(quad(0, 30, kWidth, kHeight, s.backdrop ^ 0x00FFFFFF));
        if (!s.dialog)
            return;
        device->SetDrawExclusion(platform::Rect{});
        DrawScreen(quad(excluded.left - 0.5f, excluded.top - 0.5f, excluded.right - 0.5f,
                        excluded.bottom - 0.5f, s.panel));
        device->SetTexture(0, texture.get());
        DrawScreen(quad(14, 12, 30, 24, 0xFFFFFFFF));
        // A translucent cursor, at 44 across the panel's right edge.
        device->SetTexture(0, nullptr);
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device->SetRenderState(RenderState::SrcBlend, V(BlendFactor::SrcAlpha));
        device->SetRenderState(RenderState::DestBlend, V(BlendFactor::InvSrcAlpha));
        DrawScreen(quad(s.cursorX, 20, s.cursorX + 12, 30, 0x80FFFFFF));
    };
    // Each frame drawn whole: offscreen, nothing is kept.
    std::vector<FrameImage> whole;
    sdl::TreatBackBufferAsDiscarded(*device, true);
    for (const Step& s : steps) {
        draw(s);
        whole.push_back(Frame());
    }
    sdl::TreatBackBufferAsDiscarded(*device, false);
    ASSERT_TRUE(ResizeWindow(kWidth, kHeight));
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(ResizeWindow(s.halfWindow ? kWidth / 2 : kWidth, s.halfWindow ? kHeight / 2 : kHeight));
        const uint64_t keptBefore = sdl::PanelsKept(*device);
        draw(s);
        const FrameImage frame = Frame();
        EXPECT_EQ(sdl::PanelsKept(*device) - keptBefore, s.kept ? 1u : 0u);
        ASSERT_EQ(frame.width, whole[i].width);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                // The window keeps no alpha; the offscreen buffer does.
                ASSERT_EQ(frame.Pixel(x, y) & 0xFFFFFF, whole[i].Pixel(x, y) & 0xFFFFFF) << x << "," << y;
    }
    EXPECT_EQ(whole[2].Pixel(30, 35), 0xFF406020u);
    device->SetTexture(0, nullptr);
}
