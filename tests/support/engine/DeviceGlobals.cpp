// The device globals of a test.
#include "tests/support/engine/DeviceGlobals.h"

#include "engine/render/VideoSetup.h"
#include "platform/headless/TestClock.h"

DeviceGlobals::DeviceGlobals(platform::GraphicsSystem* system, platform::GraphicsDevice* device,
                             const platform::PresentParams& params, Clock clock)
    : m_clock(clock) {
    g_d3d = system;
    g_device = device;
    g_adapter = 0;
    g_presentParams = params;
    g_screenWidth = params.backBufferWidth;
    g_screenHeight = params.backBufferHeight;
    m_cache = std::make_unique<RenderStateCache>(device);
    g_renderStateCache = m_cache.get();
    if (m_clock == Clock::Test)
        platform::headless::InstallTestClock(kClockStartMs);
}

DeviceGlobals::~DeviceGlobals() {
    g_renderStateCache = nullptr;
    m_cache.reset();
    g_device = nullptr;
    g_d3d = nullptr;
    g_presentParams = {};
    g_screenWidth = 640;
    g_screenHeight = 480;
    if (m_clock == Clock::Test)
        platform::headless::RemoveTestClock();
}
