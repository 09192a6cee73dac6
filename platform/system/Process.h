// Starting other programs, finding the running program's own file, the processor time it has used, and how
// the C heap gives memory back.
#pragma once

#include <string>

namespace platform {

// The absolute path of the running program's file (from /proc/self/exe), or empty when unknown.
std::string GetProgramPath();

// Starts a program with no arguments, the caller's environment and current directory, and no descriptor
// but the standard three; does not wait for it. False, with the reason in error, when it cannot start.
bool StartProgramDetached(const std::string& path, std::string& error);

// The processor time, in seconds, every thread of this process has used so far (the GL driver's included).
double ProcessorSeconds();

// Keeps the C heap's freed memory for its next blocks instead of giving it back to the system at once, and
// takes blocks of up to 8 MB from the heap rather than from mappings of their own. Start-up makes and lets
// go one large block after another (the pictures as they are decoded, the files as they are read, the
// driver's buffers); a block in a fresh mapping costs a page fault for every page first touched, and each
// mapping given back a flush of the other threads' address caches. Up to 16 MB free at the heap's top stays.
// False when the heap in use does not take these settings (a sanitizer's own allocator ignores them).
bool KeepFreedHeapMemory();

} // namespace platform
