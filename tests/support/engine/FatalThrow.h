// Fatal errors in tests: while a FatalThrow lives, FatalError throws FatalErrorThrown instead of ending the
// process, so a test can catch it and look at the message.
#pragma once

#include <stdexcept>

// What a fatal error throws; what() is the message without its line feed.
struct FatalErrorThrown : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The hook itself, for code that installs it with SetFatalHook. Once it has thrown, the process's leak check
// (LeakSanitizer, in the sanitizer build) is off: the real program would have ended there.
[[noreturn]] void ThrowOnFatal(const char* message);

class FatalThrow {
public:
    FatalThrow();
    ~FatalThrow();
    FatalThrow(const FatalThrow&) = delete;
    FatalThrow& operator=(const FatalThrow&) = delete;
};
