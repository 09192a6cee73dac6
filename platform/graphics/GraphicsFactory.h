// Where the program gets its graphics system from: main() installs the real backend's factory, tests a
// recording one.
#pragma once

#include "platform/graphics/GraphicsDevice.h"

#include <functional>
#include <memory>

namespace platform {

using GraphicsSystemFactory = std::function<std::unique_ptr<GraphicsSystem>()>;
void SetGraphicsSystemFactory(GraphicsSystemFactory factory);
bool HasGraphicsSystemFactory();
// A new graphics system, or null when none is installed or it cannot start.
std::unique_ptr<GraphicsSystem> CreateGraphicsSystem();

} // namespace platform
