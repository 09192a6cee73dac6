// The shell's device side on the recording device: the frame's calls, the device check around lost and
// reset devices, the default light, and screenshots as bitmaps with padded rows.
#include "engine/core/Log.h"
#include "engine/core/Shell.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingDevice.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/DataTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::DeviceResult;
using platform::headless::CallKind;
using platform::headless::RecordingDevice;

namespace {

std::vector<std::string> g_messages;
void CaptureMessage(int line, const char* text, float fade) {
    g_messages.push_back(std::to_string(line) + " " + text + " " + std::to_string(static_cast<int>(fade)));
}

class ShellDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        g_messages.clear();
        g_setMessageLine = CaptureMessage;
        device.ClearCalls();
    }
    void TearDown() override { g_setMessageLine = nullptr; }
    DataTestFolder folder;
    LogCapture logCapture;
    ScopedRecordingDevice recording{8, 6};
    RecordingDevice& device = recording.Device();
};

TEST_F(ShellDeviceTest, FrameSetsFogClearsToItAndPresents) {
    g_fogColor = 0xFF203040;
    g_ambientColor = 0xFF101010;
    RenderFrame();
    std::vector<std::string> calls = device.CallTexts();
    std::vector<std::string> rest(calls.begin() + 24, calls.end()); // after the cache's reset of 8 stages
    EXPECT_EQ(rest, (std::vector<std::string>{
                        "SetRenderState FogTableMode None", "SetRenderState FogVertexMode Linear",
                        "SetRenderState RangeFogEnable 0", "SetRenderState FogColor 0xFF203040",
                        "SetRenderState Ambient 0xFF101010", "SetRenderState FogStart 8000",
                        "SetRenderState FogEnd 36000", "Clear 3 0xFF203040 1 0", "BeginScene",
                        "SetRenderState FillMode Solid", "EndScene", "Present"}));
    platform::FrameImage image;
    ASSERT_TRUE(device.GetFrontBufferData(image));
    EXPECT_EQ(image.Pixel(7, 5), 0xFF203040u);
}

TEST_F(ShellDeviceTest, FailedBeginSceneDrawsAndPresentsNothing) {
    device.FailNextBeginScene(DeviceResult::InvalidCall);
    RenderFrame();
    EXPECT_EQ(device.CallTexts(CallKind::Present).size(), 0u);
    EXPECT_EQ(device.CallTexts(CallKind::EndScene).size(), 0u);
}

TEST_F(ShellDeviceTest, PresentFailuresAreLoggedAndNotResetOnlyWhenActive) {
    struct Case {
        DeviceResult result;
        bool active;
        const char* line;
        size_t resets;
    } cases[] = {
        {DeviceResult::DeviceNotReset, true, "Present: Not Reset", 1},
        {DeviceResult::DeviceNotReset, false, "Present: Not Reset", 0},
        {DeviceResult::DeviceLost, true, "Present: Device Lost", 0},
        {DeviceResult::InvalidCall, true, "Present: invalid call", 0},
    };
    for (const auto& c : cases) {
        LogLines().clear();
        device.ClearCalls();
        g_appActive = c.active;
        device.FailNextPresent(c.result);
        RenderFrame();
        EXPECT_TRUE(LoggedLine(c.line)) << c.line;
        EXPECT_EQ(device.CallTexts(CallKind::Reset).size(), c.resets) << c.line;
    }
}

TEST_F(ShellDeviceTest, CheckDeviceRendersOnlyOnAResetDevice) {
    EXPECT_TRUE(CheckDevice());
    device.SetCooperativeLevel(DeviceResult::DeviceLost);
    EXPECT_FALSE(CheckDevice());
    EXPECT_EQ(device.CallTexts(CallKind::Reset).size(), 0u);

    device.SetCooperativeLevel(DeviceResult::DeviceNotReset);
    device.SetResetResult(DeviceResult::DeviceLost);
    EXPECT_FALSE(CheckDevice()) << "the reset failed: nothing may be drawn";
    EXPECT_EQ(device.CallTexts(CallKind::LightEnable).size(), 0u);

    device.SetResetResult(DeviceResult::Ok);
    EXPECT_TRUE(CheckDevice());
    EXPECT_TRUE(device.IsLightEnabled()) << "light and material set again after the reset";
    EXPECT_FLOAT_EQ(device.GetMaterial().diffuse.r, 1.0f);
}

TEST_F(ShellDeviceTest, DefaultLightPointsDownTheNormalisedDirection) {
    SetupLightAndMaterial();
    const platform::Light& light = device.GetLight();
    EXPECT_EQ(light.type, platform::LightType::Directional);
    float n = std::sqrt(27.0f);
    EXPECT_FLOAT_EQ(light.direction.x, -1 / n);
    EXPECT_FLOAT_EQ(light.direction.z, -5 / n);
    EXPECT_FLOAT_EQ(light.diffuse.g, 0.565f);
    EXPECT_FLOAT_EQ(light.ambient.r, 0.0f);
    EXPECT_TRUE(device.IsLightEnabled());
    EXPECT_FLOAT_EQ(device.GetMaterial().ambient.a, 1.0f);
    EXPECT_FLOAT_EQ(device.GetMaterial().power, 0.0f);
}

TEST_F(ShellDeviceTest, ScreenshotsAreBottomUpBitmapsWithPaddedRows) {
    struct Case {
        int width, height, padding;
        uint32_t rowBytes;
    } cases[] = {{8, 6, 0, 24}, {5, 3, 0, 16}, {3, 2, 12, 12}, {1, 1, 4, 4}, {7, 2, 8, 24}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RecordingDevice shot(BackBufferParams(c.width, c.height));
        shot.SetFrontBufferRowPadding(c.padding);
        // Each pixel's colour names its place: red = x, green = y.
        auto& pixels = shot.BackBuffer();
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels[static_cast<size_t>(y * c.width + x)] =
                    0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x77;
        shot.Present();
        ASSERT_TRUE(Screenshot(&shot));
        char name[64];
        std::snprintf(name, sizeof name, "screens/shot%03d.tga", ++number);
        ASSERT_FALSE(g_messages.empty());
        EXPECT_EQ(g_messages.back(), std::string("0 'screens\\shot") + (name + 12) + "' written 4");
        std::string bmp = ReadText(name);
        uint32_t imageBytes = c.rowBytes * static_cast<uint32_t>(c.height);
        ASSERT_EQ(bmp.size(), 54u + imageBytes);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(U32At(bmp, 2), 54u + imageBytes);
        EXPECT_EQ(U32At(bmp, 10), 54u);
        EXPECT_EQ(U32At(bmp, 14), 40u);
        EXPECT_EQ(U32At(bmp, 18), static_cast<uint32_t>(c.width));
        EXPECT_EQ(U32At(bmp, 22), static_cast<uint32_t>(c.height));
        EXPECT_EQ(U32At(bmp, 26), 1u | 24u << 16);
        EXPECT_EQ(U32At(bmp, 34), imageBytes);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                size_t at =
                    54 + static_cast<size_t>(c.height - 1 - y) * c.rowBytes + static_cast<size_t>(x) * 3;
                EXPECT_EQ(static_cast<uint8_t>(bmp[at]), 0x77);
                EXPECT_EQ(static_cast<uint8_t>(bmp[at + 1]), y);
                EXPECT_EQ(static_cast<uint8_t>(bmp[at + 2]), x);
            }
    }
}

TEST_F(ShellDeviceTest, F9TakesTheShotTwoFramesLaterWithoutTheMessageLine) {
    g_frameNumber = 10; // past the game's set-up frames
    RunFrame();
    OnKeyInput(nullptr, 0x43, true);
    OnKeyInput(nullptr, 0x43, false);
    EXPECT_EQ(g_screenshotState, 1);
    RunFrame();
    EXPECT_EQ(g_messages, std::vector<std::string>{"0  0"}) << "message line 0 emptied first";
    OnKeyInput(nullptr, 0x43, true); // again while waiting: still one shot
    RunFrame();
    EXPECT_EQ(g_screenshotState, 2);
    RunFrame();
    EXPECT_EQ(g_screenshotState, 0);
    EXPECT_TRUE(FileExists("screens\\shot001.tga"));
    EXPECT_FALSE(FileExists("screens\\shot002.tga"));
    OnKeyInput(nullptr, 0x43, true);
    RunFrame();
    RunFrame();
    EXPECT_TRUE(FileExists("screens\\shot002.tga"));
}

TEST_F(ShellDeviceTest, ScreenshotWithoutAFrameFailsWithItsLine) {
    EXPECT_FALSE(Screenshot(&device));
    EXPECT_TRUE(LoggedLine("Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed."));
}

} // namespace
