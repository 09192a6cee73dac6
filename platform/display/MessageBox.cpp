// The modal error box, falling back to stderr.
#include "platform/display/MessageBox.h"

#include <cstdio>

namespace platform {

namespace {
ErrorBoxBackend g_errorBoxBackend = nullptr;
}

void SetErrorBoxBackend(ErrorBoxBackend backend) {
    g_errorBoxBackend = backend;
}

void ShowErrorBox(const char* caption, const char* text) {
    if (g_errorBoxBackend && g_errorBoxBackend(caption, text))
        return;
    std::fprintf(stderr, "%s: %s", caption, text);
    size_t length = 0;
    while (text[length])
        ++length;
    if (length == 0 || text[length - 1] != '\n')
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace platform
