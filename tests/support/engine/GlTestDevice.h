// Opening a real SDL window with an OpenGL device on it, for the tests that read back rendered frames.
// Header only: the programs that include it link the SDL backend.
#pragma once

#include "platform/display/Window.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"

#include <gtest/gtest.h>

#include <memory>

// Shows an SDL window titled title, width x height, and makes an OpenGL device on it with an X8R8G8B8
// back buffer of that size; params receives what the device was made with. Fails the test when either
// cannot be made. The caller releases the device, the system and the window (DeviceGlobals makes them the
// engine's).
inline void OpenGlTestDevice(const char* title, int width, int height,
                             std::unique_ptr<platform::sdl::GlGraphicsSystem>& system,
                             std::unique_ptr<platform::GraphicsDevice>& device,
                             platform::PresentParams& params) {
    platform::sdl::InstallSdlWindow();
    ASSERT_TRUE(platform::GetWindow()->Create(title, 0, 0, width, height));
    platform::GetWindow()->Show();
    system = std::make_unique<platform::sdl::GlGraphicsSystem>();
    params = {};
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = platform::PixelFormat::X8R8G8B8;
    ASSERT_EQ(system->CreateDevice(0, platform::DeviceType::Hardware, params, device),
              platform::DeviceResult::Ok);
}
