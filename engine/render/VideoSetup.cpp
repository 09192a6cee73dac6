// The graphics globals and the set-up of the graphics system, the video mode and the device.
#include "engine/render/VideoSetup.h"

#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/core/Shell.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoModeDialog.h"
#include "engine/sound/Cutscene.h"
#include "platform/Platform.h"
#include "platform/display/Window.h"
#include "platform/graphics/GraphicsFactory.h"
#include "platform/net/HostAddress.h"
#include "platform/system/Termination.h"

#include <cstdio>
#include <memory>
#include <strings.h>

platform::GraphicsSystem* g_d3d = nullptr;
platform::GraphicsDevice* g_device = nullptr;
platform::PresentParams g_presentParams;
RenderStateCache* g_renderStateCache = nullptr;
int g_adapter = 0;
platform::PixelFormat g_backBufferFormat = platform::PixelFormat::Unknown;
platform::PixelFormat g_depthStencilFormat = platform::PixelFormat::D16;
platform::DeviceCaps g_deviceCaps;
int g_screenWidth = 640;
int g_screenHeight = 480;
bool g_waitForVSync = true;
bool g_zBufferToggle = true;
char g_localAddress[32] = "<unknown>";

namespace {

// Owners of what InitD3D makes; the globals above point into them.
std::unique_ptr<platform::GraphicsSystem> g_ownedSystem;
std::unique_ptr<platform::GraphicsDevice> g_ownedDevice;

bool AcceptAtOnce() {
    if (g_argc < 2 || !g_argv || !g_argv[1])
        return false;
    const char* first = g_argv[1];
    return strcasecmp(first, "-join") == 0 || strcasecmp(first, "-host") == 0 ||
           strcasecmp(first, "-SkipVideoMode") == 0;
}

} // namespace

void FindLocalAddress() {
    std::snprintf(g_localAddress, sizeof g_localAddress, "<unknown>");
    uint8_t a[4];
    if (platform::GetLocalIPv4Address(a))
        std::snprintf(g_localAddress, sizeof g_localAddress, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    Log("Got players ip address (%s)", g_localAddress);
}

void CreateD3DDevice() {
    platform::DisplayMode desktop;
    if (!g_d3d->GetAdapterDisplayMode(g_adapter, desktop))
        FatalError("GetAdapterDisplayMode failed");
    Log("GetAdapterDisplayMode succeeded");
    if (g_windowed || g_backBufferFormat == platform::PixelFormat::Unknown)
        g_backBufferFormat = desktop.format;

    g_presentParams = platform::PresentParams{};
    g_presentParams.backBufferWidth = g_screenWidth;
    g_presentParams.backBufferHeight = g_screenHeight;
    g_presentParams.backBufferFormat = g_backBufferFormat;
    g_presentParams.window = 0;
    g_presentParams.windowed = g_windowed;
    g_presentParams.autoDepthStencil = true;
    g_presentParams.depthStencilFormat = g_windowed ? platform::PixelFormat::D16 : g_depthStencilFormat;
    // A window waits for the display's refresh as full screen does, unless "WaitForVSync" is 0: a game
    // unpaced in a composed window only wastes a processor on frames nobody sees.
    bool waitInWindow = GetSettingInt("", "WaitForVSync", SettingDefault("WaitForVSync")) != 0;
    g_presentParams.presentImmediately = g_windowed ? !waitInWindow : !g_waitForVSync;

    platform::DeviceResult result = platform::DeviceResult::Failed;
    for (int count = g_windowed ? 1 : 3; count >= 1; --count) {
        g_presentParams.backBufferCount = count;
        std::unique_ptr<platform::GraphicsDevice> device;
        result = g_d3d->CreateDevice(g_adapter, platform::DeviceType::Hardware, g_presentParams, device);
        if (result == platform::DeviceResult::Ok && device) {
            Log("CreateDevice with %d back buffers WORKED", count);
            g_ownedDevice = std::move(device);
            break;
        }
        Log("CreateDevice with %d back buffers failed", count);
    }
    if (!g_ownedDevice) {
        switch (result) {
        case platform::DeviceResult::OutOfVideoMemory:
            FatalError("CreateDevice failed: Out of Video Memory");
        case platform::DeviceResult::NotAvailable:
            FatalError("CreateDevice failed: Not Available");
        case platform::DeviceResult::InvalidCall:
            FatalError("CreateDevice failed: Invalid Call");
        default:
            FatalError("CreateDevice failed");
        }
    }
    g_device = g_ownedDevice.get();
    g_deviceCaps = g_device->GetCaps();
    delete g_renderStateCache;
    g_renderStateCache = new RenderStateCache(g_device);

    if (platform::Window* window = platform::GetWindow()) {
        if (g_windowed) {
            int screenWidth = 0, screenHeight = 0;
            window->GetScreenSize(screenWidth, screenHeight);
            window->SetBounds((screenWidth - g_screenWidth) / 2, (screenHeight - g_screenHeight) / 2,
                              g_screenWidth, g_screenHeight, false);
        }
        g_windowRect = window->GetWindowRect();
        g_clientRect = window->GetClientRect();
    }
    g_device->SetRenderState(platform::RenderState::ZEnable, 1);
}

bool InitD3D() {
    g_ownedSystem = platform::CreateGraphicsSystem();
    if (!g_ownedSystem)
        FatalError("Direct3DCreate8 failed");
    g_d3d = g_ownedSystem.get();
    Log("Created d3d8 object");

    if (!PickVideoMode(AcceptAtOnce())) {
        Log("PickVideoMode returned false");
        return false;
    }
    Log("Picked video mode");

    if (GetSettingInt("", "SkipLogo", 0) == 0 && FileExists("Logo1.avi"))
        ShowCutscene("Logo1.avi");
    // Asked to end while the logo played: the run ends as when the dialog is cancelled, without making
    // the device first.
    if (platform::TerminationRequested())
        return false;
    FindLocalAddress();
    CreateD3DDevice();
    Log("Returning successfully from InitD3D");
    return true;
}

void ReleaseD3DDevice() {
    delete g_renderStateCache;
    g_renderStateCache = nullptr;
    g_device = nullptr;
    g_ownedDevice.reset();
}

void ReleaseD3DObject() {
    g_d3d = nullptr;
    g_ownedSystem.reset();
}
