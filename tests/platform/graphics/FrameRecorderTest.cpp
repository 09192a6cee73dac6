// The frame recorder around the recording device: calls passed on, one frame's draws kept with their states,
// vertices, rebased indices and texture pictures.
#include "platform/graphics/FrameRecorder.h"
#include "platform/graphics/MemoryTexture.h"
#include "platform/headless/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace platform;

namespace {

struct Vertex {
    float x, y, z;
    Argb colour;
};
const VertexFormat kColoured{VertexPosition::Xyz, false, true, false, 0, {2, 2, 2}};

PresentParams Params() {
    PresentParams p;
    p.backBufferWidth = 8;
    p.backBufferHeight = 6;
    p.backBufferFormat = PixelFormat::X8R8G8B8;
    return p;
}

class FrameRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<headless::RecordingDevice>(Params());
        inner = device.get();
        recorder = std::make_unique<FrameRecorder>(std::move(device));
        vertices = recorder->CreateVertexBuffer(6 * sizeof(Vertex), 0, kColoured, MemoryPool::Managed);
        Vertex v[6];
        for (int i = 0; i < 6; ++i)
            v[i] = {static_cast<float>(i), 0, 0, 0xFF000000u + static_cast<Argb>(i)};
        std::memcpy(vertices->Lock(0, 0, 0), v, sizeof v);
        vertices->Unlock();
        indices = recorder->CreateIndexBuffer(6 * 2, 0, MemoryPool::Managed);
        const uint16_t i[6] = {9, 9, 3, 4, 5, 3}; // the draw below reads the last four
        std::memcpy(indices->Lock(0, 0, 0), i, sizeof i);
        indices->Unlock();
    }
    void Draw() {
        recorder->SetVertexFormat(kColoured);
        recorder->SetStreamSource(vertices.get(), sizeof(Vertex));
        recorder->SetIndices(indices.get(), 0);
        ASSERT_EQ(recorder->DrawIndexedPrimitive(PrimitiveType::LineList, 3, 3, 2, 2), DeviceResult::Ok);
    }

    headless::RecordingDevice* inner = nullptr;
    std::unique_ptr<FrameRecorder> recorder;
    std::unique_ptr<VertexBuffer> vertices;
    std::unique_ptr<IndexBuffer> indices;
};

TEST_F(FrameRecorderTest, RecordsOneFrameOfDrawsWithTheirStatesAndPassesEveryCallOn) {
    Draw(); // before the recording: not kept
    int frames = 0;
    RecordedFrame recorded;
    recorder->RecordNextFrame([&](const RecordedFrame& frame, const FrameImage& picture) {
        ++frames;
        recorded = frame;
        EXPECT_EQ(picture.width, 8);
    });
    EXPECT_TRUE(recorder->Recording());

    auto texture = recorder->CreateTexture(2, 1, 1, PixelFormat::R5G6B5, MemoryPool::Managed);
    LockedRect rect;
    ASSERT_TRUE(texture->LockLevel(0, rect));
    const uint16_t texels[2] = {0xF800, 0x07E0}; // red, green
    std::memcpy(rect.bits, texels, sizeof texels);
    texture->UnlockLevel(0);

    recorder->Clear(kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0);
    recorder->SetRenderState(RenderState::AlphaBlendEnable, 1);
    recorder->SetRenderStateFloat(RenderState::FogEnd, 500.0f);
    recorder->SetTextureStageState(0, TextureStageState::MinFilter,
                                   static_cast<uint32_t>(TextureFilter::Linear));
    recorder->SetTexture(0, texture.get());
    Matrix world;
    world.m[3][0] = 7;
    recorder->SetTransform(TransformKind::World, world);
    Light light;
    light.direction = {0, 0, -1};
    recorder->SetLight(0, light);
    recorder->LightEnable(0, true);
    recorder->BeginScene();
    // The first draw under a draw exclusion that reaches past the back buffer: kept within it.
    recorder->SetDrawExclusion(Rect{2, 1, 20, 4});
    EXPECT_EQ(inner->GetDrawExclusion(), (Rect{2, 1, 8, 4}));
    Draw();
    recorder->SetDrawExclusion(Rect{});
    recorder->SetTexture(0, nullptr);
    Draw();
    recorder->EndScene();
    EXPECT_EQ(frames, 0);
    recorder->Present();
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(recorder->Recording());
    recorder->Present();
    EXPECT_EQ(frames, 1) << "one frame only";

    // Everything reached the wrapped device.
    EXPECT_EQ(inner->GetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(inner->GetTexture(0), nullptr);

    EXPECT_EQ(recorded.width, 8);
    EXPECT_EQ(recorded.height, 6);
    EXPECT_TRUE(recorded.cleared);
    EXPECT_EQ(recorded.clearColour, 0xFF102030u);
    EXPECT_TRUE(recorded.lightEnabled);
    EXPECT_FLOAT_EQ(recorded.light.direction.z, -1);
    ASSERT_EQ(recorded.draws.size(), 2u);
    const RecordedDraw& first = recorded.draws[0];
    EXPECT_EQ(first.type, PrimitiveType::LineList);
    EXPECT_EQ(first.primitiveCount, 2u);
    EXPECT_EQ(first.format, kColoured);
    // Indices 3 4 5 3 against the three vertices from 3 on.
    EXPECT_EQ(first.indices, (std::vector<uint16_t>{0, 1, 2, 0}));
    ASSERT_EQ(first.vertices.size(), 3 * sizeof(Vertex));
    Vertex v0;
    std::memcpy(&v0, first.vertices.data(), sizeof v0);
    EXPECT_FLOAT_EQ(v0.x, 3);
    EXPECT_EQ(first.renderStates[static_cast<int>(RenderState::AlphaBlendEnable)], 1u);
    EXPECT_EQ(first.renderStates[static_cast<int>(RenderState::ZFunc)],
              static_cast<uint32_t>(CompareFunc::LessEqual));
    float fogEnd;
    std::memcpy(&fogEnd, &first.renderStates[static_cast<int>(RenderState::FogEnd)], 4);
    EXPECT_FLOAT_EQ(fogEnd, 500.0f);
    EXPECT_EQ(first.stageStates[static_cast<int>(TextureStageState::MinFilter)],
              static_cast<uint32_t>(TextureFilter::Linear));
    EXPECT_FLOAT_EQ(first.world.m[3][0], 7);
    ASSERT_EQ(first.texture, 0);
    EXPECT_EQ(recorded.draws[1].texture, -1);
    EXPECT_EQ(first.exclusion, (Rect{2, 1, 8, 4}));
    EXPECT_EQ(recorded.draws[1].exclusion, Rect{});
    // The picture as 32-bit pixels: blue, green, red, alpha bytes.
    ASSERT_EQ(recorded.textures.size(), 1u);
    ASSERT_EQ(recorded.textures[0].levels.size(), 1u);
    EXPECT_EQ(recorded.textures[0].levels[0].bgra, (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 255}));
}

// A device whose textures let their levels go after the upload, as the OpenGL device's do.
class LevelDroppingDevice : public headless::RecordingDevice {
public:
    using RecordingDevice::RecordingDevice;
    std::unique_ptr<DeviceTexture> CreateTexture(int width, int height, int levels, PixelFormat format,
                                                 MemoryPool pool) override {
        auto texture = RecordingDevice::CreateTexture(width, height, levels, format, pool);
        static_cast<MemoryTexture*>(texture.get())->SetKeepLevels(false);
        return texture;
    }
};

TEST(FrameRecorderLevels, TexturesMadeThroughTheRecorderKeepTheirLevels) {
    const std::vector<uint8_t> texels = {1, 2, 3, 4, 5, 6, 7, 8};
    auto upload = [&](DeviceTexture& texture) {
        LockedRect rect;
        ASSERT_TRUE(texture.LockLevel(0, rect));
        std::memcpy(rect.bits, texels.data(), texels.size());
        texture.UnlockLevel(0);
    };
    auto inner = std::make_unique<LevelDroppingDevice>(Params());
    LevelDroppingDevice* device = inner.get();
    auto direct = device->CreateTexture(2, 1, 1, PixelFormat::A8R8G8B8, MemoryPool::Managed);
    upload(*direct);
    EXPECT_TRUE(static_cast<MemoryTexture*>(direct.get())->LevelBytes(0).empty())
        << "let go after the upload";
    FrameRecorder recorder(std::move(inner));
    auto kept = recorder.CreateTexture(2, 1, 1, PixelFormat::A8R8G8B8, MemoryPool::Managed);
    upload(*kept);
    EXPECT_EQ(static_cast<MemoryTexture*>(kept.get())->LevelBytes(0), texels);
}

} // namespace
