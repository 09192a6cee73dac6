// The process's installed input system.
#include "platform/input/InputDevices.h"

namespace platform {
namespace {
// Set by main() or a test for the whole run; owned by whoever installed it.
InputSystem* g_inputSystem = nullptr;
} // namespace

void SetInputSystem(InputSystem* system) {
    g_inputSystem = system;
}

InputSystem* GetInputSystem() {
    return g_inputSystem;
}

} // namespace platform
