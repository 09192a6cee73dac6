// Making a recording device of a given back-buffer size the engine's device, for tests and benchmarks that
// draw without a display.
#pragma once

#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingGraphicsSystem.h"

#include <memory>

// Creates a device with a width x height back buffer on the recording system and installs both as g_d3d
// and g_device on adapter 0. The caller owns the device and clears the globals before it goes.
inline std::unique_ptr<platform::headless::RecordingDevice>
InstallRecordingDevice(platform::headless::RecordingGraphicsSystem& system, int width, int height) {
    platform::PresentParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    std::unique_ptr<platform::GraphicsDevice> made;
    system.CreateDevice(0, platform::DeviceType::Hardware, params, made);
    std::unique_ptr<platform::headless::RecordingDevice> device(
        static_cast<platform::headless::RecordingDevice*>(made.release()));
    g_d3d = &system;
    g_device = device.get();
    g_adapter = 0;
    return device;
}
