// The installed platform services.
#include "platform/Platform.h"

#include "platform/display/Window.h"

namespace platform {

namespace {
// Lives from InstallWindow until the next InstallWindow or process exit.
std::unique_ptr<Window> g_window;
} // namespace

void InstallWindow(std::unique_ptr<Window> window) {
    g_window = std::move(window);
}

Window* GetWindow() {
    return g_window.get();
}

} // namespace platform
