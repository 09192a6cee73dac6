// SDL displays and modes as adapters, and the GL device on the main window.
#include "platform/sdl/GlGraphicsSystem.h"

#include "platform/graphics/GraphicsFactory.h"
#include "platform/sdl/DisplayWatch.h"
#include "platform/sdl/GlDevice.h"
#include "platform/sdl/SdlWindow.h"

#include <GL/gl.h>
#include <SDL.h>

namespace platform::sdl {

namespace {

PixelFormat FromSdl(Uint32 format) {
    switch (format) {
    case SDL_PIXELFORMAT_RGB565:
        return PixelFormat::R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return PixelFormat::X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555:
        return PixelFormat::A1R5G5B5;
    case SDL_PIXELFORMAT_ARGB8888:
        return PixelFormat::A8R8G8B8;
    case SDL_PIXELFORMAT_RGB24:
    case SDL_PIXELFORMAT_BGR24:
        return PixelFormat::R8G8B8;
    default:
        return SDL_BITSPERPIXEL(format) <= 16 ? PixelFormat::R5G6B5 : PixelFormat::X8R8G8B8;
    }
}

DisplayMode FromSdl(const SDL_DisplayMode& mode) {
    return {mode.w, mode.h, mode.refresh_rate, FromSdl(mode.format)};
}

bool IsColourFormat(PixelFormat f) {
    switch (f) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::R8G8B8:
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
        return true;
    default:
        return false;
    }
}

bool IsDepthFormat(PixelFormat f) {
    return f == PixelFormat::D16 || f == PixelFormat::D24X8 || f == PixelFormat::D24S8 ||
           f == PixelFormat::D32;
}

} // namespace

GlGraphicsSystem::GlGraphicsSystem() {
    m_videoStarted = StartVideoOnDisplay();
}

GlGraphicsSystem::~GlGraphicsSystem() {
    if (m_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int GlGraphicsSystem::GetAdapterCount() {
    return m_videoStarted ? std::max(0, SDL_GetNumVideoDisplays()) : 0;
}

AdapterInfo GlGraphicsSystem::GetAdapterInfo(int adapter) {
    AdapterInfo info;
    const char* name = SDL_GetDisplayName(adapter);
    info.description = name ? name : "Display";
    GetAdapterDisplayMode(adapter, info.desktopMode);
    return info;
}

bool GlGraphicsSystem::GetAdapterDisplayMode(int adapter, DisplayMode& out) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(adapter, &mode) != 0)
        return false;
    out = FromSdl(mode);
    return true;
}

std::vector<DisplayMode> GlGraphicsSystem::GetAdapterModes(int adapter) {
    std::vector<DisplayMode> modes;
    int count = SDL_GetNumDisplayModes(adapter);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(adapter, i, &mode) == 0)
            modes.push_back(FromSdl(mode));
    }
    return modes;
}

bool GlGraphicsSystem::GetDeviceCaps(int adapter, DeviceType type, DeviceCaps& out) {
    if (type != DeviceType::Hardware || adapter < 0 || adapter >= GetAdapterCount())
        return false;
    out = DeviceCaps{};
    out.hardwareTransformAndLighting = true;
    out.canRenderWindowed = true;
    if (SDL_GL_GetCurrentContext()) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        if (size > 0)
            out.maxTextureWidth = out.maxTextureHeight = std::min(static_cast<int>(size), 8192);
    }
    return true;
}

bool GlGraphicsSystem::CheckDeviceType(int adapter, DeviceType type, PixelFormat,
                                       PixelFormat backBufferFormat, bool) {
    DeviceCaps caps;
    return GetDeviceCaps(adapter, type, caps) && IsColourFormat(backBufferFormat);
}

bool GlGraphicsSystem::CheckDeviceFormat(int adapter, DeviceType type, PixelFormat, ResourceUsage usage,
                                         PixelFormat format) {
    DeviceCaps caps;
    if (!GetDeviceCaps(adapter, type, caps))
        return false;
    switch (usage) {
    case ResourceUsage::Texture:
        // Paletted textures are expanded to 32 bits when they are uploaded.
        return IsColourFormat(format) || format == PixelFormat::A4R4G4B4 || format == PixelFormat::P8 ||
               format == PixelFormat::L8;
    case ResourceUsage::RenderTarget:
        return IsColourFormat(format);
    case ResourceUsage::DepthStencil:
        return IsDepthFormat(format);
    }
    return false;
}

bool GlGraphicsSystem::CheckDepthStencilMatch(int adapter, DeviceType type, PixelFormat,
                                              PixelFormat renderTarget, PixelFormat depthStencil) {
    DeviceCaps caps;
    return GetDeviceCaps(adapter, type, caps) && IsColourFormat(renderTarget) && IsDepthFormat(depthStencil);
}

DeviceResult GlGraphicsSystem::CreateDevice(int adapter, DeviceType type, const PresentParams& params,
                                            std::unique_ptr<GraphicsDevice>& out) {
    out.reset();
    DeviceCaps caps;
    if (!GetDeviceCaps(adapter, type, caps))
        return DeviceResult::NotAvailable;
    if (params.backBufferCount < 1 || params.backBufferCount > 3 || params.backBufferWidth <= 0 ||
        params.backBufferHeight <= 0)
        return DeviceResult::InvalidCall;
    SdlWindow* window = GetSdlWindow();
    if (!window || !window->GetSdlWindow() || !window->GetGlContext())
        return DeviceResult::InvalidCall;
    SDL_Window* sdlWindow = window->GetSdlWindow();
    if (!params.windowed) {
        // The window is placed and sized to cover the display itself: desktop full screen alone relies on
        // a window manager to do it, and kiosk sessions and bare X servers have none.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(adapter, &bounds) == 0) {
            SDL_SetWindowPosition(sdlWindow, bounds.x, bounds.y);
            SDL_SetWindowSize(sdlWindow, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    auto device = std::make_unique<GlDevice>(sdlWindow, window->GetGlContext(), params, caps);
    if (!device->Initialise())
        return DeviceResult::OutOfVideoMemory;
    out = std::move(device);
    return DeviceResult::Ok;
}

void InstallSdlGraphics() {
    SetGraphicsSystemFactory([]() -> std::unique_ptr<GraphicsSystem> {
        auto system = std::make_unique<GlGraphicsSystem>();
        if (!system->Valid())
            return nullptr;
        return system;
    });
}

bool HoldsOffscreenBuffer(const GraphicsDevice& device) {
    const auto* gl = dynamic_cast<const GlDevice*>(&device);
    return gl && gl->HoldsOffscreenBuffer();
}

void TreatBackBufferAsDiscarded(GraphicsDevice& device, bool discarded) {
    if (auto* gl = dynamic_cast<GlDevice*>(&device))
        gl->TreatBackBufferAsDiscarded(discarded);
}

uint64_t PanelsKept(const GraphicsDevice& device) {
    const auto* gl = dynamic_cast<const GlDevice*>(&device);
    return gl ? gl->PanelsKept() : 0;
}

uint64_t DrawsSent(const GraphicsDevice& device) {
    const auto* gl = dynamic_cast<const GlDevice*>(&device);
    return gl ? gl->DrawsSent() : 0;
}

} // namespace platform::sdl
