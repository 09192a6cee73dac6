// The list of SDL event listeners.
#include "platform/sdl/SdlEvents.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::sdl {

namespace {
std::vector<std::pair<SdlEventListener, void*>>& Listeners() {
    static std::vector<std::pair<SdlEventListener, void*>> listeners;
    return listeners;
}
} // namespace

void AddSdlEventListener(SdlEventListener listener, void* userData) {
    Listeners().emplace_back(listener, userData);
}

void RemoveSdlEventListener(SdlEventListener listener, void* userData) {
    auto& list = Listeners();
    list.erase(std::remove(list.begin(), list.end(), std::make_pair(listener, userData)), list.end());
}

void DispatchToSdlListeners(const SDL_Event& event) {
    auto copy = Listeners();
    for (auto& [listener, userData] : copy)
        listener(event, userData);
}

} // namespace platform::sdl
