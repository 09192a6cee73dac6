// Makes a graphics device the engine's for the object's life: g_d3d, g_device, g_adapter (0),
// g_presentParams, the screen size (the back buffer's), a render-state cache on the device as
// g_renderStateCache and, unless asked not to, the test clock (standing at 1000 ms). Everything is cleared
// and the real clock put back when the object goes.
#pragma once

#include "engine/render/RenderStateCache.h"
#include "platform/graphics/GraphicsDevice.h"

#include <memory>

class DeviceGlobals {
public:
    enum class Clock { Test, Real };

    DeviceGlobals(platform::GraphicsSystem* system, platform::GraphicsDevice* device,
                  const platform::PresentParams& params, Clock clock = Clock::Test);
    ~DeviceGlobals();
    DeviceGlobals(const DeviceGlobals&) = delete;
    DeviceGlobals& operator=(const DeviceGlobals&) = delete;

    RenderStateCache& Cache() { return *m_cache; }

    static constexpr uint32_t kClockStartMs = 1000;

private:
    std::unique_ptr<RenderStateCache> m_cache;
    Clock m_clock;
};
