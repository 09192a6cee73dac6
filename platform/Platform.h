// The composition root of the platform layer: each service is installed once at start-up, the real backend
// by the program's main() and the test backend by the tests, and reached through its getter.
#pragma once

#include <memory>

namespace platform {

class Window;

// The main window. Installing replaces (and destroys) the previous one; null uninstalls.
void InstallWindow(std::unique_ptr<Window> window);
// The installed window, or null when none is installed.
Window* GetWindow();

} // namespace platform
