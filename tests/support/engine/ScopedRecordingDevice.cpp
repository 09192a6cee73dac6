// The recording device of a test, made the engine's device.
#include "tests/support/engine/ScopedRecordingDevice.h"

platform::PresentParams BackBufferParams(int width, int height) {
    platform::PresentParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    return params;
}

ScopedRecordingDevice::ScopedRecordingDevice(int width, int height, DeviceGlobals::Clock clock) {
    platform::PresentParams params = BackBufferParams(width, height);
    std::unique_ptr<platform::GraphicsDevice> made;
    m_system.CreateDevice(0, platform::DeviceType::Hardware, params, made);
    m_device.reset(static_cast<platform::headless::RecordingDevice*>(made.release()));
    m_globals = std::make_unique<DeviceGlobals>(&m_system, m_device.get(), params, clock);
}

ScopedRecordingDevice::~ScopedRecordingDevice() {
    m_globals.reset();
    m_device.reset();
}
