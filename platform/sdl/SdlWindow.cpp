// The SDL2 main window: creation with an OpenGL context, the event stream, the cursor.
#include "platform/sdl/SdlWindow.h"

#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/sdl/GlContext.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlEvents.h"

#include <cstdlib>
#include <memory>

namespace platform::sdl {

namespace {

// Decodes one UTF-8 sequence at text[i], advancing i; returns -1 for a malformed sequence.
int DecodeUtf8(const char* text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0) {
        ++i;
        return -1;
    }
    int code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            i += k;
            return -1;
        }
        code = (code << 6) | (c & 0x3F);
    }
    i += length;
    return code;
}

bool ShowSdlErrorBox(const char* caption, const char* text) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0;
}

} // namespace

SdlWindow::~SdlWindow() {
    Destroy();
}

bool SdlWindow::Create(const char* title, int x, int y, int width, int height) {
    if (m_window)
        return true;
    if (!m_videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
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
        int character = 0;
        switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
            character = 27;
            break;
        case SDLK_BACKSPACE:
            character = 8;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            character = 13;
            break;
        case SDLK_TAB:
            character = 9;
            break;
        default:
            break;
        }
        if (character)
            m_pending.push_back({WindowEventType::Character, character});
        break;
    }
    case SDL_TEXTINPUT:
        for (size_t i = 0; event.text.text[i];) {
            int code = DecodeUtf8(event.text.text, i);
            if (code >= 32 && code < 256 && code != 127)
                m_pending.push_back({WindowEventType::Character, code});
        }
        break;
    default:
        break;
    }
}

bool SdlWindow::PollEvent(WindowEvent& event) {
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
    if (m_window)
        SDL_WarpMouseGlobal(x, y);
}

void SdlWindow::ShowCursor(bool visible) {
    if (m_videoStarted)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::ClearAndPresent(Argb color) {
    if (m_window)
        ClearAndPresentGl(m_window, color);
}

SdlWindow* GetSdlWindow() {
    return dynamic_cast<SdlWindow*>(platform::GetWindow());
}

void InstallSdlWindow() {
    platform::InstallWindow(std::make_unique<SdlWindow>());
}

void InstallSdlErrorBox() {
    platform::SetErrorBoxBackend(ShowSdlErrorBox);
}

} // namespace platform::sdl
