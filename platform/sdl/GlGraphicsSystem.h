// The graphics system on SDL2 and OpenGL: SDL's displays are the adapters, their modes the display modes;
// the device is made on the main window's GL context.
#pragma once

#include "platform/graphics/GraphicsDevice.h"

namespace platform::sdl {

class GlGraphicsSystem : public GraphicsSystem {
public:
    GlGraphicsSystem();
    ~GlGraphicsSystem() override;
    // False when SDL's video could not be started.
    bool Valid() const { return m_videoStarted; }

    int GetAdapterCount() override;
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
    // Windowed: the window keeps its place; full screen: desktop full screen on the adapter's display, the
    // back buffer scaled onto it.
    DeviceResult CreateDevice(int adapter, DeviceType type, const PresentParams& params,
                              std::unique_ptr<GraphicsDevice>& out) override;

private:
    bool m_videoStarted = false;
};

// Whether a device of this system holds its offscreen back buffer now (false for any other device).
bool HoldsOffscreenBuffer(const GraphicsDevice& device);
// Makes a device of this system take its window's swaps to discard the back buffer, as some drivers' do,
// or (false) as it found them (nothing for any other device): while discarded, every frame is drawn
// offscreen and read back from there.
void TreatBackBufferAsDiscarded(GraphicsDevice& device, bool discarded);
// How many presented frames of a device of this system kept the last frame's panel as it was drawn (0 for
// any other device).
uint64_t PanelsKept(const GraphicsDevice& device);
// How many GL draw calls a device of this system has made (0 for any other device).
uint64_t DrawsSent(const GraphicsDevice& device);

// Installs the SDL graphics system as the process's (platform::CreateGraphicsSystem gives it).
void InstallSdlGraphics();

} // namespace platform::sdl
