// The throwing fatal hook of the tests.
#include "tests/support/FatalThrow.h"

#include "engine/core/FatalError.h"

#include <string>

void ThrowOnFatal(const char* message) {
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
