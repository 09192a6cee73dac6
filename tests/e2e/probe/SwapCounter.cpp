// Preloaded into korvane (LD_PRELOAD) by the pacing tests: counts the frames the program presents through
// SDL_GL_SwapWindow and keeps the count, with the time of the last frame, in the file that
// KORVANE_SWAP_COUNT_FILE names ("frames seconds"), rewritten at most every 50 ms. Each rewrite goes to a
// file beside it that then takes its name, so a reader never finds it empty or half written.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long g_frames = 0;
double g_lastWrite = 0;

void Write(double now) {
    const char* path = std::getenv("KORVANE_SWAP_COUNT_FILE");
    if (!path)
        return;
    char line[64];
    int length = std::snprintf(line, sizeof line, "%ld %.6f\n", g_frames, now);
    char next[4096];
    if (std::snprintf(next, sizeof next, "%s.next", path) >= static_cast<int>(sizeof next))
        return;
    int fd = ::open(next, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    bool written = ::write(fd, line, static_cast<size_t>(length)) == length;
    ::close(fd);
    if (!written || std::rename(next, path) != 0)
        g_lastWrite = 0;
}

} // namespace

extern "C" void SDL_GL_SwapWindow(void* window) {
    using Swap = void (*)(void*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real)
        real(window);
    ++g_frames;
    double now = Now();
    if (now - g_lastWrite >= 0.05) {
        g_lastWrite = now;
        Write(now);
    }
}
