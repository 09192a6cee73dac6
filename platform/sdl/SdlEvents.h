// The SDL event pump shared by the real backends: the window takes its own events from the stream, and
// every event is first shown to the listeners that other backends (keyboard, mouse, dialogs) register.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// Called on the main thread for every SDL event the window takes from the queue, before the window
// translates it. The listener must not poll the SDL queue itself.
using SdlEventListener = void (*)(const SDL_Event& event, void* userData);
void AddSdlEventListener(SdlEventListener listener, void* userData);
void RemoveSdlEventListener(SdlEventListener listener, void* userData);
// Shows an event to every listener.
void DispatchToSdlListeners(const SDL_Event& event);

} // namespace platform::sdl
