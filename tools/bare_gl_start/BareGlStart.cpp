// The bare program of the start-up figures: it opens a window with an OpenGL context as korvane's display
// does (OpenGL 2.1, double-buffered, 24-bit depth, 8-bit stencil), clears and shows a few frames and ends.
// It writes the monotonic clock's time of its first shown frame to standard output as
// "first-frame <seconds>", so that a parent can time the start from before it started the program.
//   bare_gl_start [width height [frames]]   (640 480 3)
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    int width = argc >= 3 ? std::atoi(argv[1]) : 640;
    int height = argc >= 3 ? std::atoi(argv[2]) : 480;
    int frames = argc >= 4 ? std::atoi(argv[3]) : 3;
    if (width <= 0 || height <= 0 || frames <= 0) {
        std::fprintf(stderr, "usage: %s [width height [frames]]\n", argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "no OpenGL window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    for (int frame = 0; frame < frames; ++frame) {
        SDL_PumpEvents();
        glClearColor(0.0f, 0.0f, 0.25f * static_cast<float>(frame % 4), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (frame == 0) {
            glFinish();
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first-frame %.6f\n",
                        static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec));
            std::fflush(stdout);
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
