// The fatal exit used everywhere: log the message, show it in a box captioned "Korvane Fatal Error", close
// the window and end the process with exit code 1. Tests replace the ending through a hook.
#pragma once

[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns at once when condition is non-zero; otherwise as FatalError, logged as "FatalCondition failed".
void FatalCondition(int condition, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Called with the formatted message (ending in "\n") instead of the box and the exit. The hook must not
// return (tests throw or longjmp out of it); if it does, the process still exits with code 1.
using FatalHook = void (*)(const char* message);
void SetFatalHook(FatalHook hook);

// What the shell does at a fatal error before the exit: resize the full-screen window, show the box, close
// the window. Set by the shell once the window exists.
using FatalPresenter = void (*)(const char* message);
void SetFatalPresenter(FatalPresenter presenter);
