// Starting other programs and finding the running program's own file.
#pragma once

#include <string>

namespace platform {

// The absolute path of the running program's file (from /proc/self/exe), or empty when unknown.
std::string GetProgramPath();

// Starts a program with no arguments, the caller's environment and current directory, and no descriptor
// but the standard three; does not wait for it. False, with the reason in error, when it cannot start.
bool StartProgramDetached(const std::string& path, std::string& error);

} // namespace platform
