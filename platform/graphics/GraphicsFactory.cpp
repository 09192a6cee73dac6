// The installed graphics-system factory.
#include "platform/graphics/GraphicsFactory.h"

namespace platform {

namespace {
GraphicsSystemFactory& Factory() {
    static GraphicsSystemFactory factory;
    return factory;
}
} // namespace

void SetGraphicsSystemFactory(GraphicsSystemFactory factory) {
    Factory() = std::move(factory);
}

bool HasGraphicsSystemFactory() {
    return static_cast<bool>(Factory());
}

std::unique_ptr<GraphicsSystem> CreateGraphicsSystem() {
    return Factory() ? Factory()() : nullptr;
}

} // namespace platform
