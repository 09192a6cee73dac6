// The launcher's splash window on SDL2's 2D renderer.
#include "platform/display/SplashWindow.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

namespace {

class SdlSplashWindow : public SplashWindow {
public:
    ~SdlSplashWindow() override { Close(); }

    bool Open(const char* title) override {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) != 0)
            return false;
        m_width = bounds.w;
        m_height = bounds.h;
        m_window = SDL_CreateWindow(title, bounds.x, bounds.y, bounds.w, bounds.h,
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SHOWN);
        if (!m_window)
            return false;
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        if (!m_renderer)
            return false;
        Paint();
        return true;
    }

    void GetScreenSize(int& width, int& height) override {
        width = m_width;
        height = m_height;
    }

    void RaiseToTop() override {
        if (m_window)
            SDL_RaiseWindow(m_window);
    }

    void ShowPicture(const RgbImage& image, int x, int y, int width, int height) override {
        if (!m_renderer)
            return;
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STATIC,
                                      image.width, image.height);
        if (m_texture)
            SDL_UpdateTexture(m_texture, nullptr, image.pixels.data(), image.width * 3);
        m_target = {x, y, width, height};
        Paint();
    }

    void Wait(unsigned milliseconds) override {
        Uint32 end = SDL_GetTicks() + milliseconds;
        while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
            SDL_Event event;
            bool repaint = false;
            while (SDL_PollEvent(&event))
                if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    repaint = true;
            if (repaint && m_renderer)
                Paint();
            SDL_Delay(10);
        }
    }

    void Close() override {
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
        if (m_window)
            SDL_DestroyWindow(m_window);
        m_texture = nullptr;
        m_renderer = nullptr;
        m_window = nullptr;
    }

    void ShowError(const char* caption, const char* text) override {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, m_window);
    }

private:
    void Paint() {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        if (m_texture)
            SDL_RenderCopy(m_renderer, m_texture, nullptr, &m_target);
        SDL_RenderPresent(m_renderer);
    }

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_Rect m_target{0, 0, 0, 0};
    int m_width = 0;
    int m_height = 0;
};

} // namespace

std::unique_ptr<SplashWindow> CreateSdlSplashWindow() {
    return std::make_unique<SdlSplashWindow>();
}

} // namespace platform
