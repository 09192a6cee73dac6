// The test backend's graphics system: adapters and display modes as a test sets them up, scripted
// refusals of device creation, and recording devices.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/headless/RecordingDevice.h"

#include <set>
#include <vector>

namespace platform::headless {

struct FakeAdapter {
    AdapterInfo info;
    std::vector<DisplayMode> modes;
    bool hasHardware = true;
    bool hasReference = false;
    DeviceCaps caps;
    // Formats a device can texture from and the depth formats it takes.
    std::set<PixelFormat> textureFormats;
    std::set<PixelFormat> depthFormats;
    // Back-buffer formats it can show in full screen.
    std::set<PixelFormat> displayFormats;
};

// One adapter "Recording adapter", desktop 1024 x 768 X8R8G8B8, modes 640 x 480, 800 x 600, 1024 x 768 and
// 1280 x 1024 in X8R8G8B8 and R5G6B5 at 60 Hz, every colour texture format, depth formats D16 and D24S8.
FakeAdapter DefaultFakeAdapter();

class RecordingGraphicsSystem : public GraphicsSystem {
public:
    RecordingGraphicsSystem();
    explicit RecordingGraphicsSystem(std::vector<FakeAdapter> adapters);

    int GetAdapterCount() override { return static_cast<int>(m_adapters.size()); }
    AdapterInfo GetAdapterInfo(int adapter) override;
    bool GetAdapterDisplayMode(int adapter, DisplayMode& out) override;
    std::vector<DisplayMode> GetAdapterModes(int adapter) override;
    bool GetDeviceCaps(int adapter, DeviceType type, DeviceCaps& out) override;
    bool CheckDeviceType(int adapter, DeviceType type, PixelFormat displayFormat,
                         PixelFormat backBufferFormat, bool windowed) override;
    bool CheckDeviceFormat(int adapter, DeviceType type, PixelFormat displayFormat, ResourceUsage usage,
                           PixelFormat format) override;
    bool CheckDepthStencilMatch(int adapter, DeviceType type, PixelFormat displayFormat,
                                PixelFormat renderTargetFormat, PixelFormat depthStencilFormat) override;
    DeviceResult CreateDevice(int adapter, DeviceType type, const PresentParams& params,
                              std::unique_ptr<GraphicsDevice>& out) override;

    std::vector<FakeAdapter>& Adapters() { return m_adapters; }
    // Device creation with more back buffers than this answers refuseResult.
    void SetMaxBackBuffers(int count, DeviceResult refuseResult = DeviceResult::OutOfVideoMemory) {
        m_maxBackBuffers = count;
        m_refuseResult = refuseResult;
    }
    // Every CreateDevice asked, in order, with the adapter it was asked on.
    struct CreateRequest {
        int adapter;
        DeviceType type;
        PresentParams params;
    };
    const std::vector<CreateRequest>& CreateRequests() const { return m_requests; }
    // The device made last (owned by whoever took it), or null.
    RecordingDevice* LastDevice() const { return m_lastDevice; }

private:
    bool Valid(int adapter) const { return adapter >= 0 && adapter < static_cast<int>(m_adapters.size()); }
    std::vector<FakeAdapter> m_adapters;
    int m_maxBackBuffers = 3;
    DeviceResult m_refuseResult = DeviceResult::OutOfVideoMemory;
    std::vector<CreateRequest> m_requests;
    RecordingDevice* m_lastDevice = nullptr;
};

} // namespace platform::headless
