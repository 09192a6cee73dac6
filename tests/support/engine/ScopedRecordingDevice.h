// A recording device with a back buffer of the given size on its own recording system, made the engine's
// device (with the screen size, a render-state cache and the test clock, see DeviceGlobals) for the object's
// life.
#pragma once

#include "tests/support/engine/DeviceGlobals.h"

#include "platform/headless/RecordingDevice.h"
#include "platform/headless/RecordingGraphicsSystem.h"

#include <memory>

// Present parameters of a width x height back buffer, everything else at its default.
platform::PresentParams BackBufferParams(int width, int height);

class ScopedRecordingDevice {
public:
    explicit ScopedRecordingDevice(int width = 640, int height = 480,
                                   DeviceGlobals::Clock clock = DeviceGlobals::Clock::Test);
    ~ScopedRecordingDevice();
    ScopedRecordingDevice(const ScopedRecordingDevice&) = delete;
    ScopedRecordingDevice& operator=(const ScopedRecordingDevice&) = delete;

    platform::headless::RecordingDevice& Device() const { return *m_device; }
    platform::headless::RecordingDevice* operator->() const { return m_device.get(); }
    platform::headless::RecordingDevice* get() const { return m_device.get(); }
    platform::headless::RecordingGraphicsSystem& System() { return m_system; }
    RenderStateCache& Cache() { return m_globals->Cache(); }

private:
    platform::headless::RecordingGraphicsSystem m_system;
    std::unique_ptr<platform::headless::RecordingDevice> m_device;
    std::unique_ptr<DeviceGlobals> m_globals;
};
