// The recording graphics system: fake adapters and modes, scripted device refusals.
#include "platform/headless/RecordingGraphicsSystem.h"

namespace platform::headless {

FakeAdapter DefaultFakeAdapter() {
    FakeAdapter adapter;
    adapter.info.description = "Recording adapter";
    adapter.info.desktopMode = {1024, 768, 60, PixelFormat::X8R8G8B8};
    for (PixelFormat format : {PixelFormat::X8R8G8B8, PixelFormat::R5G6B5})
        for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}})
            adapter.modes.push_back({w, h, 60, format});
    adapter.textureFormats = {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5,
                              PixelFormat::X1R5G5B5, PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4,
                              PixelFormat::P8};
    adapter.depthFormats = {PixelFormat::D16, PixelFormat::D24S8};
    adapter.displayFormats = {PixelFormat::X8R8G8B8, PixelFormat::R5G6B5};
    return adapter;
}

RecordingGraphicsSystem::RecordingGraphicsSystem() : m_adapters{DefaultFakeAdapter()} {}

RecordingGraphicsSystem::RecordingGraphicsSystem(std::vector<FakeAdapter> adapters)
    : m_adapters(std::move(adapters)) {}

AdapterInfo RecordingGraphicsSystem::GetAdapterInfo(int adapter) {
    return Valid(adapter) ? m_adapters[static_cast<size_t>(adapter)].info : AdapterInfo{};
}

bool RecordingGraphicsSystem::GetAdapterDisplayMode(int adapter, DisplayMode& out) {
    if (!Valid(adapter))
        return false;
    out = m_adapters[static_cast<size_t>(adapter)].info.desktopMode;
    return true;
}

std::vector<DisplayMode> RecordingGraphicsSystem::GetAdapterModes(int adapter) {
    return Valid(adapter) ? m_adapters[static_cast<size_t>(adapter)].modes : std::vector<DisplayMode>{};
}

bool RecordingGraphicsSystem::GetDeviceCaps(int adapter, DeviceType type, DeviceCaps& out) {
    if (!Valid(adapter))
        return false;
    const auto& a = m_adapters[static_cast<size_t>(adapter)];
    if ((type == DeviceType::Hardware && !a.hasHardware) ||
        (type == DeviceType::Reference && !a.hasReference))
        return false;
    out = a.caps;
    return true;
}

bool RecordingGraphicsSystem::CheckDeviceType(int adapter, DeviceType type, PixelFormat,
                                              PixelFormat backBuffer, bool) {
    DeviceCaps caps;
    if (!GetDeviceCaps(adapter, type, caps))
        return false;
    return m_adapters[static_cast<size_t>(adapter)].displayFormats.count(backBuffer) > 0;
}

bool RecordingGraphicsSystem::CheckDeviceFormat(int adapter, DeviceType type, PixelFormat,
                                                ResourceUsage usage, PixelFormat format) {
    DeviceCaps caps;
    if (!GetDeviceCaps(adapter, type, caps))
        return false;
    const auto& a = m_adapters[static_cast<size_t>(adapter)];
    switch (usage) {
    case ResourceUsage::Texture:
        return a.textureFormats.count(format) > 0;
    case ResourceUsage::DepthStencil:
        return a.depthFormats.count(format) > 0;
    case ResourceUsage::RenderTarget:
        return a.displayFormats.count(format) > 0;
    }
    return false;
}

bool RecordingGraphicsSystem::CheckDepthStencilMatch(int adapter, DeviceType type, PixelFormat,
                                                     PixelFormat renderTarget, PixelFormat depth) {
    DeviceCaps caps;
    if (!GetDeviceCaps(adapter, type, caps))
        return false;
    const auto& a = m_adapters[static_cast<size_t>(adapter)];
    return a.depthFormats.count(depth) > 0 && a.displayFormats.count(renderTarget) > 0;
}

DeviceResult RecordingGraphicsSystem::CreateDevice(int adapter, DeviceType type, const PresentParams& params,
                                                   std::unique_ptr<GraphicsDevice>& out) {
    out.reset();
    m_requests.push_back({adapter, type, params});
    DeviceCaps caps;
    if (!GetDeviceCaps(adapter, type, caps))
        return DeviceResult::NotAvailable;
    if (params.backBufferCount > m_maxBackBuffers)
        return m_refuseResult;
    if (params.backBufferWidth <= 0 || params.backBufferHeight <= 0)
        return DeviceResult::InvalidCall;
    auto device =
        std::make_unique<RecordingDevice>(params, m_adapters[static_cast<size_t>(adapter)].textureFormats);
    m_lastDevice = device.get();
    out = std::move(device);
    return DeviceResult::Ok;
}

} // namespace platform::headless
