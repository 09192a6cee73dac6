// The video-mode dialog over fake adapters and a scripted dialog, device creation with its fallbacks, and
// the shell's device side (device check, frame, screenshot) on the recording device.
#include "engine/render/VideoSetup.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/core/Shell.h"
#include "engine/render/VideoModeDialog.h"
#include "platform/display/MessageBox.h"
#include "platform/graphics/GraphicsFactory.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/headless/ScriptedDialog.h"
#include "platform/net/HostAddress.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/DataTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using platform::PixelFormat;
using platform::headless::DialogAction;
using platform::headless::FakeAdapter;
using platform::headless::RecordingDevice;
using platform::headless::RecordingGraphicsSystem;
using platform::headless::ScriptedDialog;

namespace {

std::vector<std::string> g_boxes;
bool CaptureBox(const char* caption, const char* text) {
    g_boxes.push_back(std::string(caption) + ": " + text);
    return true;
}

FakeAdapter AdapterWithModes(std::vector<platform::DisplayMode> modes, const char* name = "Fake") {
    FakeAdapter a = platform::headless::DefaultFakeAdapter();
    a.info.description = name;
    a.modes = std::move(modes);
    return a;
}

class VideoSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_boxes.clear();
        platform::SetErrorBoxBackend(CaptureBox);
        g_direct3DErrorShown = false;
        g_adapter = 0;
        g_textureScaledown = 0;
        g_maxParticles = 256;
        g_animatedOcean = true;
        g_windowed = false;
        g_adapter = 0;
        g_argc = 0;
        g_argv = nullptr;
    }
    void TearDown() override {
        platform::SetDialogRunner(nullptr);
        platform::SetGraphicsSystemFactory(nullptr);
        platform::SetErrorBoxBackend(nullptr);
        platform::SetLocalAddressProvider(nullptr);
        ReleaseD3DDevice();
        ReleaseD3DObject();
        g_d3d = nullptr;
    }
    // Runs the dialog on these adapters with a script; returns the dialog's result.
    int RunDialog(RecordingGraphicsSystem& system, std::vector<DialogAction> script,
                  ScriptedDialog** out = nullptr) {
        g_d3d = &system;
        auto runner = std::make_unique<ScriptedDialog>(std::move(script));
        ScriptedDialog* raw = runner.get();
        platform::SetDialogRunner(std::move(runner));
        bool ok = PickVideoMode(false);
        if (out)
            *out = raw;
        return ok ? 1 : 0;
    }
    static int Setting(const char* name) { return GetSettingInt("", name, -12345); }
    DataTestFolder folder;
    LogCapture logCapture;
};

const platform::DialogControl& Control(const platform::DialogState& s, int id) {
    for (const auto& c : s.controls)
        if (c.id == id)
            return c;
    static platform::DialogControl none;
    return none;
}

TEST_F(VideoSetupTest, EnumerationKeepsFourByThreeModesSorted) {
    RecordingGraphicsSystem system({AdapterWithModes({{1280, 1024, 60, PixelFormat::X8R8G8B8},
                                                      {800, 600, 60, PixelFormat::R5G6B5},
                                                      {800, 600, 75, PixelFormat::R5G6B5},
                                                      {640, 480, 60, PixelFormat::X8R8G8B8},
                                                      {320, 240, 60, PixelFormat::X8R8G8B8},
                                                      {1024, 768, 60, PixelFormat::X8R8G8B8},
                                                      {640, 480, 60, PixelFormat::R5G6B5}})});
    g_d3d = &system;
    EXPECT_EQ(EnumerateDisplayDevices(), EnumerateResult::Ok);
    ASSERT_EQ(g_adapterRecords.size(), 1u);
    const auto& modes = g_adapterRecords[0].devices[0].modes;
    std::vector<std::tuple<int, int, PixelFormat>> got;
    for (const auto& m : modes)
        got.emplace_back(m.width, m.height, m.format);
    // R5G6B5 is numbered after X8R8G8B8, so it comes first (format descending).
    EXPECT_EQ(got, (std::vector<std::tuple<int, int, PixelFormat>>{{640, 480, PixelFormat::R5G6B5},
                                                                   {800, 600, PixelFormat::R5G6B5},
                                                                   {640, 480, PixelFormat::X8R8G8B8},
                                                                   {1024, 768, PixelFormat::X8R8G8B8}}));
    EXPECT_TRUE(LoggedLine("Mode 0: 800 x 600, 16 bits"));
    EXPECT_TRUE(LoggedLine("Mode 3: 640 x 480, 16 bits"));
    EXPECT_EQ(modes[0].depthStencilFormat, PixelFormat::D16);
}

TEST_F(VideoSetupTest, ResolutionSelectionRules) {
    std::vector<platform::DisplayMode> modes = {{640, 480, 60, PixelFormat::X8R8G8B8},
                                                {640, 480, 60, PixelFormat::R5G6B5},
                                                {800, 600, 60, PixelFormat::X8R8G8B8},
                                                {1024, 768, 60, PixelFormat::X8R8G8B8}};
    struct Case {
        const char* what;
        int width, height, depth, fullScreen;
        std::vector<platform::DisplayMode> modes;
        std::string selected;
    } cases[] = {
        {"exact size and depth", 640, 480, 32, 1, modes, "640 x 480 - 32 bit"},
        {"exact size, depth 16", 640, 480, 16, 1, modes, "640 x 480 - 16 bit"},
        {"size without its depth takes the last of the size", 800, 600, 16, 1, modes, "800 x 600 - 32 bit"},
        {"unknown size falls back to 640 x 480", 1280, 1024, 32, 1, modes, "640 x 480 - 32 bit"},
        {"no 640 x 480 either: the first entry",
         1280,
         1024,
         32,
         1,
         {{1024, 768, 60, PixelFormat::X8R8G8B8}},
         "1024 x 768 - 32 bit"},
        {"no 4:3 mode at all: the windowed sizes",
         640,
         480,
         16,
         1,
         {{1280, 1024, 60, PixelFormat::X8R8G8B8}},
         "640 x 480"},
        {"windowed: the stored size", 800, 600, 16, 0, modes, "800 x 600"},
        {"windowed: unknown size gives 640 x 480", 1280, 1024, 16, 0, modes, "640 x 480"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetSettingInt("", "ScreenWidth", c.width);
        SetSettingInt("", "ScreenHeight", c.height);
        SetSettingInt("", "ScreenDepth", c.depth);
        SetSettingInt("", "FullScreen", c.fullScreen);
        RecordingGraphicsSystem system({AdapterWithModes(c.modes)});
        ScriptedDialog* dialog = nullptr;
        EXPECT_EQ(RunDialog(system, {{DialogAction::Enter}}, &dialog), 1);
        const auto& list = Control(dialog->Snapshots()[0], kVideoResolutionList);
        ASSERT_GE(list.selection, 0);
        EXPECT_EQ(list.entries[static_cast<size_t>(list.selection)], c.selected);
        // OK writes the stored size back unchanged when the list was not touched.
        EXPECT_EQ(Setting("ScreenWidth"), c.width);
        EXPECT_EQ(Setting("ScreenHeight"), c.height);
        EXPECT_EQ(Setting("ScreenDepth"), c.depth);
        std::string sel = c.selected;
        int w = std::stoi(sel), h = std::stoi(sel.substr(sel.find_first_of("xJ") + 2));
        EXPECT_EQ(g_screenWidth, w);
        EXPECT_EQ(g_screenHeight, h);
        EXPECT_EQ(g_windowed, c.fullScreen == 0);
    }
}

TEST_F(VideoSetupTest, NoAdapterOffersTheWindowedSizesAndNeverAcceptsNothing) {
    FakeAdapter noDepth = AdapterWithModes({{640, 480, 60, PixelFormat::X8R8G8B8}});
    noDepth.depthFormats.clear(); // every format refused: no adapter is kept
    RecordingGraphicsSystem system({noDepth});
    ScriptedDialog* dialog = nullptr;
    EXPECT_EQ(RunDialog(system, {{DialogAction::Enter}}, &dialog), 1);
    EXPECT_TRUE(Control(dialog->Snapshots()[0], kVideoAdapterList).entries.empty());
    EXPECT_EQ(g_screenWidth, 640);
    EXPECT_EQ(g_adapter, 0);
}

TEST_F(VideoSetupTest, ChoicesAreWrittenAtOnceEvenWhenCancelled) {
    SetSettingInt("", "FullScreen", 0);
    RecordingGraphicsSystem system;
    ScriptedDialog* dialog = nullptr;
    EXPECT_EQ(RunDialog(system,
                        {{DialogAction::Select, kVideoParticlesList, 1},
                         {DialogAction::Select, kVideoTextureDetailList, 2},
                         {DialogAction::Click, kVideoZBufferCheck},
                         {DialogAction::Click, kVideoOceanCheck},
                         {DialogAction::Click, kVideoPreloadCheck},
                         {DialogAction::Escape}},
                        &dialog),
              0);
    EXPECT_EQ(Setting("MaxParticles"), 128);
    EXPECT_EQ(g_maxParticles, 128);
    EXPECT_EQ(Setting("TextureScaledown"), 2);
    EXPECT_EQ(Setting("ZBufferToggle"), 0);
    EXPECT_EQ(Setting("AnimatedOcean"), 0);
    EXPECT_EQ(Setting("LoadEverythingAtStart"), 1);
    EXPECT_EQ(Setting("ScreenWidth"), -12345) << "the mode is written only by OK";
    const auto& first = dialog->Snapshots()[0];
    EXPECT_TRUE(Control(first, kVideoFullScreenCheck).visible) << "visible when the stored value is 0";
    EXPECT_FALSE(Control(first, kVideoFullScreenCheck).checked);
    EXPECT_FALSE(Control(first, kVideoVsyncCheck).enabled);
}

TEST_F(VideoSetupTest, FullScreenCheckSwitchesTheListAndVsync) {
    SetSettingInt("", "FullScreen", 0);
    RecordingGraphicsSystem system;
    ScriptedDialog* dialog = nullptr;
    RunDialog(system, {{DialogAction::Click, kVideoFullScreenCheck}, {DialogAction::Click, kVideoVsyncCheck}},
              &dialog);
    const auto& after = dialog->Snapshots()[1];
    EXPECT_EQ(Control(after, kVideoResolutionList).entries[0], "640 x 480 - 16 bit");
    EXPECT_TRUE(Control(after, kVideoVsyncCheck).enabled);
    EXPECT_EQ(Setting("FullScreen"), 1);
    EXPECT_EQ(Setting("WaitForVSync"), 0);
}

TEST_F(VideoSetupTest, DeviceIsMadeOnTheSelectedAdapter) {
    SetSettingInt("", "FullScreen", 1);
    SetSettingInt("", "ScreenDepth", 32);
    RecordingGraphicsSystem system({AdapterWithModes({{640, 480, 60, PixelFormat::X8R8G8B8}}, "First"),
                                    AdapterWithModes({{800, 600, 60, PixelFormat::R5G6B5}}, "Second")});
    EXPECT_EQ(RunDialog(system, {{DialogAction::Select, kVideoAdapterList, 1}, {DialogAction::Enter}}), 1);
    EXPECT_EQ(g_adapter, 1);
    EXPECT_EQ(g_backBufferFormat, PixelFormat::R5G6B5);
    CreateD3DDevice();
    ASSERT_EQ(system.CreateRequests().size(), 1u);
    EXPECT_EQ(system.CreateRequests()[0].adapter, 1);
    EXPECT_EQ(system.CreateRequests()[0].params.backBufferWidth, 800);
}

TEST_F(VideoSetupTest, BackBufferCountFallsBackWithItsLogLines) {
    RecordingGraphicsSystem system;
    system.SetMaxBackBuffers(2);
    g_d3d = &system;
    g_windowed = false;
    g_screenWidth = 640;
    g_screenHeight = 480;
    g_backBufferFormat = PixelFormat::X8R8G8B8;
    g_depthStencilFormat = PixelFormat::D24S8;
    g_waitForVSync = false;
    CreateD3DDevice();
    EXPECT_TRUE(LoggedLine("CreateDevice with 3 back buffers failed"));
    EXPECT_TRUE(LoggedLine("CreateDevice with 2 back buffers WORKED"));
    EXPECT_FALSE(LoggedLine("CreateDevice with 1 back buffers failed"));
    ASSERT_NE(g_device, nullptr);
    EXPECT_NE(g_renderStateCache, nullptr);
    EXPECT_EQ(g_presentParams.backBufferCount, 2);
    EXPECT_EQ(g_presentParams.depthStencilFormat, PixelFormat::D24S8);
    EXPECT_TRUE(g_presentParams.presentImmediately);
}

TEST_F(VideoSetupTest, PresentationWaitsForTheRefreshUnlessWaitForVSyncIsZero) {
    struct Case {
        bool windowed;
        int storedVsync;   // "WaitForVSync" in the store
        bool waitForVSync; // what the dialog's OK made of it (full screen only)
        bool immediate;
    } cases[] = {
        {true, 1, false, false}, // a window waits too
        {true, 0, false, true},
        {false, 1, true, false},
        {false, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.windowed ? "windowed" : "full screen") + " WaitForVSync " +
                     std::to_string(c.storedVsync));
        RecordingGraphicsSystem system;
        g_d3d = &system;
        g_windowed = c.windowed;
        g_waitForVSync = c.waitForVSync;
        g_screenWidth = 640;
        g_screenHeight = 480;
        ASSERT_EQ(SetSettingInt("", "WaitForVSync", c.storedVsync), 1);
        CreateD3DDevice();
        EXPECT_EQ(g_presentParams.presentImmediately, c.immediate);
        ReleaseD3DDevice();
    }
}

TEST_F(VideoSetupTest, EveryRefusalIsFatalWithItsText) {
    struct Case {
        platform::DeviceResult result;
        const char* text;
    } cases[] = {
        {platform::DeviceResult::OutOfVideoMemory, "CreateDevice failed: Out of Video Memory"},
        {platform::DeviceResult::NotAvailable, "CreateDevice failed: Not Available"},
        {platform::DeviceResult::InvalidCall, "CreateDevice failed: Invalid Call"},
        {platform::DeviceResult::Failed, "CreateDevice failed"},
    };
    for (const auto& c : cases) {
        RecordingGraphicsSystem system;
        system.SetMaxBackBuffers(0, c.result);
        g_d3d = &system;
        g_windowed = true;
        LogLines().clear();
        try {
            CreateD3DDevice();
            FAIL() << c.text;
        } catch (const FatalErrorThrown& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_TRUE(LoggedLine("CreateDevice with 1 back buffers failed"));
        EXPECT_FALSE(LoggedLine("CreateDevice with 3 back buffers failed")) << "a window has one back buffer";
    }
}

TEST_F(VideoSetupTest, AReferenceDeviceOnlyShowsTheErrorAndEndsTheSetUp) {
    FakeAdapter reference = AdapterWithModes({{640, 480, 60, PixelFormat::X8R8G8B8}});
    reference.hasHardware = false;
    reference.hasReference = true;
    auto system = std::make_unique<RecordingGraphicsSystem>(std::vector<FakeAdapter>{reference});
    platform::SetGraphicsSystemFactory(
        [&]() -> std::unique_ptr<platform::GraphicsSystem> { return std::move(system); });
    platform::SetDialogRunner(
        std::make_unique<ScriptedDialog>(std::vector<DialogAction>{{DialogAction::Enter}}));
    EXPECT_FALSE(InitD3D());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0],
              "Fatal Error: No hardware-accelerated Direct3D devices\nwere found.\n\nThis program will "
              "now exit.");
    EXPECT_EQ(g_device, nullptr);
}

TEST_F(VideoSetupTest, InitD3DAcceptsAtOnceForHostAndFindsTheAddress) {
    platform::SetGraphicsSystemFactory([]() -> std::unique_ptr<platform::GraphicsSystem> {
        return std::make_unique<RecordingGraphicsSystem>();
    });
    auto runner = std::make_unique<ScriptedDialog>(std::vector<DialogAction>{});
    ScriptedDialog* dialog = runner.get();
    platform::SetDialogRunner(std::move(runner));
    platform::SetLocalAddressProvider([](uint8_t a[4]) {
        a[0] = 10;
        a[1] = 0;
        a[2] = 0;
        a[3] = 7;
        return true;
    });
    SetSettingInt("", "FullScreen", 0);
    char program[] = "korvane", host[] = "-HOST", name[] = "Ann";
    char* argv[] = {program, host, name, nullptr};
    g_argc = 3;
    g_argv = argv;
    EXPECT_TRUE(InitD3D());
    EXPECT_EQ(dialog->Snapshots().size(), 1u) << "accepted in OnInit, no script needed";
    EXPECT_STREQ(g_localAddress, "10.0.0.7");
    EXPECT_TRUE(LoggedLine("Got players ip address (10.0.0.7)"));
    EXPECT_TRUE(LoggedLine("Returning successfully from InitD3D"));
    ASSERT_NE(g_device, nullptr);
    EXPECT_EQ(static_cast<RecordingDevice*>(g_device)->GetRenderState(platform::RenderState::ZEnable), 1u);
}

TEST_F(VideoSetupTest, NoAddressLeavesUnknown) {
    platform::SetLocalAddressProvider([](uint8_t*) { return false; });
    FindLocalAddress();
    EXPECT_STREQ(g_localAddress, "<unknown>");
}

} // namespace
