// The installed graphics-system factory.
#include "platform/GraphicsFactory.h"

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

std::unique_ptr<GraphicsSystem> CreateGraphicsSystem() {
    return Factory() ? Factory()() : nullptr;
}

} // namespace platform
