// The render-state cache against the recording device: which switches reach the device, and when.
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingDevice.h"
#include "tests/support/engine/ScopedRecordingDevice.h"

#include <gtest/gtest.h>

using platform::headless::CallKind;
using platform::headless::RecordingDevice;
using Texts = std::vector<std::string>;

namespace {

class RenderStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_zBufferToggle = true;
        device.ClearCalls();
    }
    void TearDown() override { g_zBufferToggle = true; }
    Texts Sent() {
        Texts texts = device.CallTexts();
        device.ClearCalls();
        return texts;
    }
    RecordingDevice device{BackBufferParams(8, 8)};
    RenderStateCache cache{&device};
};

TEST_F(RenderStateCacheTest, EachSwitchSendsItsTable) {
    struct Case {
        const char* what;
        int args[7];
        Texts sent;
    } cases[] = {
        {"lit", {0, -1, -1, -1, -1, -1, -1}, {"SetRenderState Lighting 1"}},
        {"unlit", {5, -1, -1, -1, -1, -1, -1}, {"SetRenderState Lighting 0"}},
        {"opaque",
         {-1, 0, -1, -1, -1, -1, -1},
         {"SetRenderState SrcBlend One", "SetRenderState DestBlend Zero",
          "SetRenderState AlphaBlendEnable 0"}},
        {"alpha",
         {-1, 1, -1, -1, -1, -1, -1},
         {"SetRenderState SrcBlend SrcAlpha", "SetRenderState DestBlend InvSrcAlpha",
          "SetRenderState AlphaBlendEnable 1", "SetRenderState AlphaRef 1",
          "SetRenderState AlphaTestEnable 1", "SetRenderState AlphaFunc GreaterEqual"}},
        {"additive",
         {-1, 2, -1, -1, -1, -1, -1},
         {"SetRenderState SrcBlend SrcAlpha", "SetRenderState DestBlend One",
          "SetRenderState AlphaBlendEnable 1", "SetRenderState AlphaRef 1",
          "SetRenderState AlphaTestEnable 1", "SetRenderState AlphaFunc GreaterEqual"}},
        {"blend outside the table", {-1, 7, -1, -1, -1, -1, -1}, {}},
        {"depth equal", {-1, -1, 0, -1, -1, -1, -1}, {"SetRenderState ZFunc Equal"}},
        {"depth less-equal", {-1, -1, 1, -1, -1, -1, -1}, {"SetRenderState ZFunc LessEqual"}},
        {"depth writes", {-1, -1, -1, 0, -1, -1, -1}, {"SetRenderState ZWriteEnable 1"}},
        {"no depth writes", {-1, -1, -1, 1, -1, -1, -1}, {"SetRenderState ZWriteEnable 0"}},
        {"cull clockwise", {-1, -1, -1, -1, 0, -1, -1}, {"SetRenderState CullMode Clockwise"}},
        {"cull counter-clockwise", {-1, -1, -1, -1, 1, -1, -1}, {"SetRenderState CullMode CounterClockwise"}},
        {"no culling", {-1, -1, -1, -1, 2, -1, -1}, {"SetRenderState CullMode None"}},
        {"solid", {-1, -1, -1, -1, -1, 0, -1}, {"SetRenderState FillMode Solid"}},
        {"wireframe", {-1, -1, -1, -1, -1, 1, -1}, {"SetRenderState FillMode Wireframe"}},
        {"vertex colours",
         {-1, -1, -1, -1, -1, -1, 0},
         {"SetRenderState ColorVertex 1", "SetRenderState DiffuseMaterialSource Color1",
          "SetRenderState AmbientMaterialSource Color1"}},
        {"material colours",
         {-1, -1, -1, -1, -1, -1, 1},
         {"SetRenderState ColorVertex 0", "SetRenderState DiffuseMaterialSource Material",
          "SetRenderState AmbientMaterialSource Material"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cache.Reset();
        device.ClearCalls();
        const int* a = c.args;
        cache.SetStates(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        EXPECT_EQ(Sent(), c.sent);
        cache.SetStates(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        EXPECT_EQ(Sent(), Texts{}) << "a repeated request sends nothing";
    }
}

TEST_F(RenderStateCacheTest, ResetMakesTheNextRequestReachTheDevice) {
    cache.SetStates(1, 1, 1, 1, 1, 0, 0);
    Sent();
    cache.Reset();
    Texts reset = Sent();
    ASSERT_EQ(reset.size(), 8u * 3u);
    EXPECT_EQ(reset[0], "SetTexture 0 none");
    EXPECT_EQ(reset[1], "SetTextureStageState 0 ColorOp Disable");
    EXPECT_EQ(reset[2], "SetTextureStageState 0 AlphaOp Disable");
    EXPECT_EQ(reset[23], "SetTextureStageState 7 AlphaOp Disable");
    cache.SetStates(1, -1, -1, -1, -1, -1, -1);
    EXPECT_EQ(Sent(), Texts{"SetRenderState Lighting 0"});
}

TEST_F(RenderStateCacheTest, NoDepthWriteWritesWhenTheDepthBufferToggleIsOff) {
    g_zBufferToggle = false;
    cache.SetStates(-1, -1, -1, 1, -1, -1, -1);
    EXPECT_EQ(Sent(), Texts{"SetRenderState ZWriteEnable 1"});
}

TEST_F(RenderStateCacheTest, OpaqueAfterAlphaLeavesAlphaTestingOn) {
    cache.SetStates(-1, 1, -1, -1, -1, -1, -1);
    cache.SetStates(-1, 0, -1, -1, -1, -1, -1);
    EXPECT_EQ(device.GetRenderState(platform::RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(device.GetRenderState(platform::RenderState::AlphaRef), 1u);
    EXPECT_EQ(device.GetRenderState(platform::RenderState::AlphaBlendEnable), 0u);
}

TEST_F(RenderStateCacheTest, StageFiltersAlwaysGoToStageZero) {
    cache.SetTextureStage(1, nullptr, 1, 1);
    EXPECT_EQ(Sent(),
              (Texts{"SetTextureStageState 0 MinFilter Linear", "SetTextureStageState 0 MagFilter Linear",
                     "SetTextureStageState 1 AddressU Clamp", "SetTextureStageState 1 AddressV Clamp"}));
    // Stage 0 already has linear filters on the device: the request is rightly skipped ...
    cache.SetTextureStage(0, nullptr, 1, -1);
    EXPECT_EQ(Sent(), Texts{});
    // ... and a request for point sampling on stage 0 after stage 1 set linear is sent.
    cache.SetTextureStage(0, nullptr, 0, -1);
    cache.SetTextureStage(2, nullptr, 1, -1);
    Sent();
    cache.SetTextureStage(0, nullptr, 0, -1);
    EXPECT_EQ(Sent(),
              (Texts{"SetTextureStageState 0 MinFilter None", "SetTextureStageState 0 MagFilter None"}));
    EXPECT_EQ(device.GetTextureStageState(0, platform::TextureStageState::MinFilter), 0u);
}

} // namespace
