// The throwing fatal hook of the tests.
#include "tests/support/engine/FatalThrow.h"

#include "engine/core/FatalError.h"

#include <string>

namespace {
bool g_fatalThrown = false;
} // namespace

// A fatal error ends the real program at once, leaving whatever it was building; a test process that threw
// one instead leaves the same. LeakSanitizer asks this before its check at the process's end, which then
// does not report those blocks as leaks.
extern "C" int __lsan_is_turned_off() {
    return g_fatalThrown ? 1 : 0;
}

void ThrowOnFatal(const char* message) {
    g_fatalThrown = true;
    std::string text = message;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    throw FatalErrorThrown(text);
}

FatalThrow::FatalThrow() {
    SetFatalHook(ThrowOnFatal);
}

FatalThrow::~FatalThrow() {
    SetFatalHook(nullptr);
}
