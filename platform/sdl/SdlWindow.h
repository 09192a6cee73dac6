// The main window on SDL2 with its OpenGL context. The other real backends (graphics device, video-mode
// dialog, input) reach the SDL window and the context through this class.
#pragma once

#include "platform/display/Window.h"
#include "platform/sdl/FramePacer.h"

#include <SDL.h>

#include <deque>

namespace platform::sdl {

class SdlWindow : public Window {
public:
    SdlWindow() = default;
    ~SdlWindow() override;

    bool Create(const char* title, int x, int y, int width, int height) override;
    bool Exists() const override { return m_window != nullptr; }
    void Destroy() override;
    bool PollEvent(WindowEvent& event) override;
    void RequestClose() override;
    void Show() override;
    Rect GetWindowRect() const override;
    Rect GetClientRect() const override;
    void SetBounds(int x, int y, int width, int height, bool fullScreen) override;
    void GetScreenSize(int& width, int& height) const override;
    void WarpCursor(int x, int y) override;
    void ShowCursor(bool visible) override;
    void ClearAndPresent(Argb color) override;

    SDL_Window* GetSdlWindow() const { return m_window; }
    SDL_GLContext GetGlContext() const { return m_glContext; }

private:
    // Turns one SDL event into window events on m_pending (most events give none).
    void Translate(const SDL_Event& event);

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_glContext = nullptr;
    bool m_videoStarted = false;
    bool m_terminationSeen = false;
    FramePacer m_pacer;
    std::deque<WindowEvent> m_pending;
};

// The installed window as an SdlWindow, or null when the installed window is not one.
SdlWindow* GetSdlWindow();

} // namespace platform::sdl
