// The graphics globals and the Direct3D-style set-up of the program.
#include "engine/VideoSetup.h"

#include "engine/RenderStateCache.h"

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
