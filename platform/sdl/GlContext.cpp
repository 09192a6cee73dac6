// OpenGL context creation and the one-colour frame.
#include "platform/sdl/GlContext.h"

#include <GL/gl.h>

namespace platform::sdl {

void PrepareGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

SDL_GLContext CreateGlContext(SDL_Window* window) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // Some drivers offer no stencil buffer: try once more without it.
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        context = SDL_GL_CreateContext(window);
    }
    if (context)
        SDL_GL_MakeCurrent(window, context);
    return context;
}

void DestroyGlContext(SDL_GLContext context) {
    if (context)
        SDL_GL_DeleteContext(context);
}

void ClearAndPresentGl(SDL_Window* window, Argb color) {
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 ((color >> 24) & 0xFF) / 255.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
}

} // namespace platform::sdl
