// FatalError and FatalCondition.
#include "engine/core/FatalError.h"

#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
FatalHook g_fatalHook = nullptr;
FatalPresenter g_fatalPresenter = nullptr;

[[noreturn]] void FailWith(const char* logFormat, const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, 511, format, args);
    message[510] = 0;
    std::strcat(message, "\n");
    Log(logFormat, message);
    if (g_fatalHook)
        g_fatalHook(message);
    if (g_fatalPresenter)
        g_fatalPresenter(message);
    else
        std::fprintf(stderr, "Korvane Fatal Error: %s", message);
    // The process ends here without its teardown: exit handlers and static destructors would talk to
    // devices and a display that are gone or half torn down.
    std::fflush(nullptr);
    std::_Exit(1);
}
} // namespace

void SetFatalHook(FatalHook hook) {
    g_fatalHook = hook;
}

void SetFatalPresenter(FatalPresenter presenter) {
    g_fatalPresenter = presenter;
}

void FatalError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FailWith("FatalError failed: '%s'", format, args);
}

void FatalCondition(int condition, const char* format, ...) {
    if (condition)
        return;
    va_list args;
    va_start(args, format);
    FailWith("FatalCondition failed: '%s'", format, args);
}
