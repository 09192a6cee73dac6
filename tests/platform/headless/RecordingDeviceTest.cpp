// The device contract as the recording backend keeps it: vertex layouts, call texts, state after reset,
// mip chains, captured geometry and read-back.
#include "platform/headless/RecordingDevice.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "tests/support/engine/ScopedRecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;
using namespace platform::headless;

namespace {

PresentParams SmallParams(int w = 4, int h = 3) {
    PresentParams p = BackBufferParams(w, h);
    p.backBufferFormat = PixelFormat::X8R8G8B8;
    return p;
}

TEST(VertexFormatTest, OffsetsAndStrides) {
    struct Case {
        VertexFormat format;
        int normal, diffuse, tex0, tex1, tex2, stride;
    } cases[] = {
        // model meshes: position, normal, colour, two 2-float sets and one 3-float set
        {{VertexPosition::Xyz, true, true, false, 3, {2, 2, 3}}, 12, 24, 28, 36, 44, 56},
        // sprites and trails: position, colour, one set
        {{VertexPosition::Xyz, false, true, false, 1, {2, 2, 2}}, -1, 12, 16, -1, -1, 24},
        // screen text and sprites: pre-transformed position, colour, one set
        {{VertexPosition::XyzRhw, false, true, false, 1, {2, 2, 2}}, -1, 16, 20, -1, -1, 28},
        // debug spheres: position and normal
        {{VertexPosition::Xyz, true, false, false, 0, {2, 2, 2}}, 12, -1, -1, -1, -1, 24},
        // grid lines: position and colour
        {{VertexPosition::Xyz, false, true, false, 0, {2, 2, 2}}, -1, 12, -1, -1, -1, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.Describe());
        EXPECT_EQ(c.format.NormalOffset(), c.normal);
        EXPECT_EQ(c.format.DiffuseOffset(), c.diffuse);
        EXPECT_EQ(c.format.TexCoordOffset(0), c.tex0);
        EXPECT_EQ(c.format.TexCoordOffset(1), c.tex1);
        EXPECT_EQ(c.format.TexCoordOffset(2), c.tex2);
        EXPECT_EQ(c.format.Stride(), c.stride);
    }
}

TEST(RecordingDeviceTest, CallsCarryStateNamesAndValues) {
    RecordingDevice device(SmallParams());
    device.SetRenderState(RenderState::ZFunc, static_cast<uint32_t>(CompareFunc::LessEqual));
    device.SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(BlendFactor::SrcAlpha));
    device.SetRenderState(RenderState::FogColor, 0xFF102030);
    device.SetRenderStateFloat(RenderState::FogStart, 8000.0f);
    device.SetTextureStageState(1, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Disable));
    device.SetTextureStageState(0, TextureStageState::MinFilter,
                                static_cast<uint32_t>(TextureFilter::Linear));
    device.SetTexture(2, nullptr);
    device.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    std::vector<std::string> expected = {
        "SetRenderState ZFunc LessEqual",
        "SetRenderState SrcBlend SrcAlpha",
        "SetRenderState FogColor 0xFF102030",
        "SetRenderState FogStart 8000",
        "SetTextureStageState 1 ColorOp Disable",
        "SetTextureStageState 0 MinFilter Linear",
        "SetTexture 2 none",
        "Clear 3 0xFF000000 1 0",
    };
    EXPECT_EQ(device.CallTexts(), expected);
    EXPECT_EQ(device.CallCount(), expected.size());
    EXPECT_FLOAT_EQ(device.GetRenderStateFloat(RenderState::FogStart), 8000.0f);
    EXPECT_EQ(device.GetRenderState(RenderState::SrcBlend), static_cast<uint32_t>(BlendFactor::SrcAlpha));
}

TEST(RecordingDeviceTest, ResetRestoresInitialStateAndKeepsResources) {
    RecordingDevice device(SmallParams());
    auto texture = device.CreateTexture(8, 8, 1, PixelFormat::A8R8G8B8, MemoryPool::Managed);
    ASSERT_TRUE(texture);
    device.SetRenderState(RenderState::Lighting, 0);
    device.SetTexture(0, texture.get());
    device.SetCooperativeLevel(DeviceResult::DeviceNotReset);
    EXPECT_EQ(device.Present(), DeviceResult::DeviceNotReset);

    device.SetResetResult(DeviceResult::Failed);
    EXPECT_EQ(device.Reset(SmallParams()), DeviceResult::Failed);
    EXPECT_EQ(device.TestCooperativeLevel(), DeviceResult::DeviceNotReset);

    device.SetResetResult(DeviceResult::Ok);
    EXPECT_EQ(device.Reset(SmallParams()), DeviceResult::Ok);
    EXPECT_EQ(device.TestCooperativeLevel(), DeviceResult::Ok);
    EXPECT_EQ(device.GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(device.GetTexture(0), nullptr);
    EXPECT_EQ(device.LiveTextureCount(), 1);
    texture.reset();
    EXPECT_EQ(device.LiveTextureCount(), 0);
}

TEST(RecordingDeviceTest, MipChainsHalveToOne) {
    RecordingDevice device(SmallParams());
    struct Case {
        int w, h, levels;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {8, 2, 0, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        {1, 1, 0, {{1, 1}}},
        {16, 16, 2, {{16, 16}, {8, 8}}},
        {5, 3, 0, {{5, 3}, {2, 1}, {1, 1}}},
    };
    for (const auto& c : cases) {
        auto t = device.CreateTexture(c.w, c.h, c.levels, PixelFormat::R5G6B5, MemoryPool::Managed);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->LevelCount(), static_cast<int>(c.sizes.size()));
        for (int level = 0; level < t->LevelCount(); ++level) {
            EXPECT_EQ(t->Width(level), c.sizes[static_cast<size_t>(level)].first);
            EXPECT_EQ(t->Height(level), c.sizes[static_cast<size_t>(level)].second);
            LockedRect rect;
            ASSERT_TRUE(t->LockLevel(level, rect));
            EXPECT_EQ(rect.pitch, t->Width(level) * 2);
            EXPECT_FALSE(t->LockLevel(level, rect)) << "a locked level cannot be locked twice";
            t->UnlockLevel(level);
        }
    }
}

TEST(RecordingDeviceTest, RefusesFormatsItCannotTexture) {
    RecordingDevice device(SmallParams(), {PixelFormat::A4R4G4B4});
    EXPECT_FALSE(device.CreateTexture(4, 4, 1, PixelFormat::A8R8G8B8, MemoryPool::Managed));
    EXPECT_TRUE(device.CreateTexture(4, 4, 1, PixelFormat::A4R4G4B4, MemoryPool::Managed));
}

TEST(RecordingDeviceTest, DrawCallsCaptureTheDrawnVertices) {
    RecordingDevice device(SmallParams());
    VertexFormat format{VertexPosition::Xyz, false, true, false, 0, {2, 2, 2}};
    auto vb = device.CreateVertexBuffer(16 * 4, kUsageWriteOnly, format, MemoryPool::Managed);
    auto ib = device.CreateIndexBuffer(6 * 2, kUsageWriteOnly, MemoryPool::Managed);
    auto* v = static_cast<uint8_t*>(vb->Lock(0, 0, 0));
    ASSERT_TRUE(v);
    for (int i = 0; i < 64; ++i)
        v[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(vb->Lock(0, 0, 0), nullptr) << "second lock";
    vb->Unlock();
    EXPECT_EQ(vb->Lock(60, 8, 0), nullptr) << "range past the end";
    auto* idx = static_cast<uint16_t*>(ib->Lock(0, 0, 0));
    const uint16_t quad[6] = {0, 1, 2, 3, 2, 1};
    std::memcpy(idx, quad, sizeof quad);
    ib->Unlock();

    device.SetVertexFormat(format);
    device.SetStreamSource(vb.get(), 16);
    device.SetIndices(ib.get(), 0);
    device.ClearCalls();
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 1, 3, 3, 1), DeviceResult::Ok);
    ASSERT_EQ(device.Calls().size(), 1u);
    const auto& call = device.Calls()[0];
    EXPECT_EQ(call.text, "DrawIndexedPrimitive TriangleList 1 3 3 1");
    EXPECT_EQ(call.indices, (std::vector<uint16_t>{3, 2, 1}));
    ASSERT_EQ(call.vertices.size(), 48u);
    EXPECT_EQ(call.vertices[0], 16) << "vertex 1 starts at byte 16";
    EXPECT_EQ(call.firstVertex, 1u);
}

TEST(RecordingDeviceTest, FrontBufferHoldsTheLastPresentedClear) {
    RecordingDevice device(SmallParams(3, 2));
    FrameImage image;
    EXPECT_FALSE(device.GetFrontBufferData(image)) << "nothing presented yet";
    device.Clear(kClearTarget, 0xFF112233, 1.0f, 0);
    device.Present();
    device.Clear(kClearTarget, 0xFF445566, 1.0f, 0);
    device.SetFrontBufferRowPadding(4);
    ASSERT_TRUE(device.GetFrontBufferData(image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pitch, 16);
    EXPECT_EQ(image.Pixel(2, 1), 0xFF112233u);
}

TEST(RecordingGraphicsSystemTest, RefusesMoreBackBuffersThanAllowed) {
    RecordingGraphicsSystem system;
    system.SetMaxBackBuffers(2);
    std::unique_ptr<GraphicsDevice> device;
    PresentParams params = SmallParams();
    params.backBufferCount = 3;
    EXPECT_EQ(system.CreateDevice(0, DeviceType::Hardware, params, device), DeviceResult::OutOfVideoMemory);
    EXPECT_FALSE(device);
    params.backBufferCount = 2;
    EXPECT_EQ(system.CreateDevice(0, DeviceType::Hardware, params, device), DeviceResult::Ok);
    EXPECT_EQ(system.LastDevice(), device.get());
    EXPECT_EQ(system.CreateDevice(1, DeviceType::Hardware, params, device), DeviceResult::NotAvailable);
}

} // namespace
