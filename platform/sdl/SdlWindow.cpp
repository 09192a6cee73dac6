// The SDL2 main window: creation with an OpenGL context, the event stream, the cursor.
#include "platform/sdl/SdlWindow.h"

#include "platform/Platform.h"
#include "platform/display/MessageBox.h"
#include "platform/input/CharacterInput.h"
#include "platform/input/KeyCodes.h"
#include "platform/sdl/DisplayWatch.h"
#include "platform/sdl/GlContext.h"
#include "platform/sdl/ImGuiDialogRunner.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlInput.h"
#include "platform/system/Termination.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace platform::sdl {

namespace {

bool ShowSdlErrorBox(const char* caption, const char* text) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        return false;
    // SDL's own box needs the X server's core fonts (or an outside dialog program); where it cannot show
    // itself the box is drawn with Dear ImGui and the DejaVu font like the video-mode dialog.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0)
        return true;
    return ShowImGuiMessageBox(caption, text);
}

} // namespace

SdlWindow::~SdlWindow() {
    Destroy();
}

bool SdlWindow::Create(const char* title, int x, int y, int width, int height) {
    if (m_window)
        return true;
    if (!m_videoStarted) {
        // A display too busy to take the connection at once is tried again for about two seconds.
        if (!StartVideoOnDisplay(10))
            return false;
        m_videoStarted = true;
    }
    PrepareGlAttributes();
    m_window = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!m_window)
        return false;
    m_glContext = CreateGlContext(m_window);
    if (!m_glContext) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        return false;
    }
    SDL_DisableScreenSaver();
    SDL_StartTextInput();
    return true;
}

void SdlWindow::Destroy() {
    if (m_window) {
        DestroyGlContext(m_glContext);
        m_glContext = nullptr;
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        m_pending.push_back({WindowEventType::Quit, 0});
    }
    if (m_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_videoStarted = false;
    }
}

void SdlWindow::Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        m_pending.push_back({WindowEventType::CloseRequested, 0});
        break;
    case SDL_WINDOWEVENT:
        if (!m_window || event.window.windowID != SDL_GetWindowID(m_window))
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_pending.push_back({WindowEventType::Activated, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_pending.push_back({WindowEventType::Deactivated, 0});
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_pending.push_back({WindowEventType::Minimized, 0});
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MOVED:
            m_pending.push_back({WindowEventType::Restored, 0});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            m_pending.push_back({WindowEventType::CloseRequested, 0});
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN: {
        // Key repeats carry their character again, so a held Backspace keeps deleting.
        GameKey key = GameKeyFromPhysicalKey(event.key.keysym.scancode);
        if (int character = ControlCharacterForKey(key))
            m_pending.push_back({WindowEventType::Character, character});
        break;
    }
    case SDL_TEXTINPUT: {
        std::string characters;
        AppendCodePageText(event.text.text, &characters);
        for (char c : characters)
            m_pending.push_back({WindowEventType::Character, static_cast<unsigned char>(c)});
        break;
    }
    default:
        break;
    }
}

bool SdlWindow::PollEvent(WindowEvent& event) {
    // A termination request closes the window as the user would, so the run ends through its teardown.
    if (m_window && !m_terminationSeen && TerminationRequested()) {
        m_terminationSeen = true;
        m_pending.push_back({WindowEventType::CloseRequested, 0});
    }
    while (m_pending.empty()) {
        if (!m_videoStarted)
            return false;
        SDL_Event sdlEvent;
        if (!SDL_PollEvent(&sdlEvent))
            return false;
        DispatchToSdlListeners(sdlEvent);
        Translate(sdlEvent);
    }
    event = m_pending.front();
    m_pending.pop_front();
    return true;
}

void SdlWindow::RequestClose() {
    if (m_window)
        m_pending.push_back({WindowEventType::CloseRequested, 0});
}

void SdlWindow::Show() {
    if (m_window) {
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
    }
}

Rect SdlWindow::GetWindowRect() const {
    if (!m_window)
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &w, &h);
    return {x, y, x + w, y + h};
}

Rect SdlWindow::GetClientRect() const {
    if (!m_window)
        return {};
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return {0, 0, w, h};
}

void SdlWindow::SetBounds(int x, int y, int width, int height, bool fullScreen) {
    if (!m_window)
        return;
    if (fullScreen) {
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(m_window);
        SDL_DisplayMode wanted{SDL_PIXELFORMAT_UNKNOWN, width, height, 0, nullptr};
        if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &mode))
            SDL_SetWindowDisplayMode(m_window, &mode);
        SDL_SetWindowSize(m_window, width, height);
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN);
    } else {
        SDL_SetWindowFullscreen(m_window, 0);
        SDL_SetWindowSize(m_window, width, height);
        SDL_SetWindowPosition(m_window, x, y);
    }
}

void SdlWindow::GetScreenSize(int& width, int& height) const {
    SDL_DisplayMode mode{};
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    if (m_videoStarted && SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    } else {
        width = 0;
        height = 0;
    }
}

void SdlWindow::WarpCursor(int x, int y) {
    if (m_window) {
        SDL_WarpMouseGlobal(x, y);
        int windowX = 0, windowY = 0;
        SDL_GetWindowPosition(m_window, &windowX, &windowY);
        NoteCursorWarp(x - windowX, y - windowY);
    }
}

void SdlWindow::ShowCursor(bool visible) {
    if (m_videoStarted)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::ClearAndPresent(Argb color) {
    if (m_window) {
        ClearAndPresentGl(m_window, color);
        m_pacer.FramePresented(m_window);
    }
}

SdlWindow* GetSdlWindow() {
    return dynamic_cast<SdlWindow*>(platform::GetWindow());
}

void InstallSdlWindow() {
    // Termination signals are the program's own (platform/system/Termination.h), not SDL's quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    platform::InstallWindow(std::make_unique<SdlWindow>());
}

void InstallSdlErrorBox() {
    platform::SetErrorBoxBackend(ShowSdlErrorBox);
}

} // namespace platform::sdl
