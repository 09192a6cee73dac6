// Fault reporting at the operating-system level: SIGSEGV, SIGBUS, SIGILL and SIGFPE caught on an
// alternate signal stack (so a stack overflow can still be reported) and uncaught C++ exceptions caught
// through std::terminate, each turned into a fault code of the game's crash report and the return
// addresses of the faulting thread.
#pragma once

#include <cstdint>

namespace platform {

// The fault codes the crash report names.
enum FaultCode : uint32_t {
    kFaultDatatypeMisalignment = 0x80000002,
    kFaultAccessViolation = 0xC0000005,
    kFaultInPageError = 0xC0000006,
    kFaultIllegalInstruction = 0xC000001D,
    kFaultArrayBoundsExceeded = 0xC000008C,
    kFaultFloatDivideByZero = 0xC000008E,
    kFaultFloatInexactResult = 0xC000008F,
    kFaultFloatInvalidOperation = 0xC0000090,
    kFaultFloatOverflow = 0xC0000091,
    kFaultFloatUnderflow = 0xC0000093,
    kFaultIntegerDivideByZero = 0xC0000094,
    kFaultIntegerOverflow = 0xC0000095,
    kFaultPrivilegedInstruction = 0xC0000096,
    kFaultStackOverflow = 0xC00000FD,
    kFaultCppException = 0xE06D7363,
};

constexpr int kMaxFaultFrames = 64;

struct FaultReport {
    uint32_t code = 0;
    // The faulting instruction, or for an uncaught exception the first frame of the program's own code.
    uintptr_t address = 0;
    // frames[0] is that address; then the return addresses of the callers, innermost first.
    uintptr_t frames[kMaxFaultFrames] = {};
    int frameCount = 0;
};

// Called once for the first fault, on the alternate stack, inside the signal handler: it may only make
// async-signal-safe calls. When it returns, the default action of the fault ends the process.
using FaultHandler = void (*)(const FaultReport& report);

// Installs the handlers for the process and gives the calling thread its alternate stack. Also loads
// the stack unwinder, so that no library is loaded at fault time.
void InstallFaultHandlers(FaultHandler handler);

// Gives the calling thread an alternate signal stack of its own; every thread the program starts calls
// it first.
void InstallThreadSignalStack();

// The address the program file is loaded at (0 for a program that is not position independent); map
// addresses are the run-time addresses less this base.
uintptr_t GetProgramLoadBase();

// True when the address lies in the program file's own mapping (any of its loaded segments), false for
// a shared library's or any other address. Safe inside a signal handler once the fault handlers are
// installed (or GetProgramLoadBase was called).
bool IsProgramAddress(uintptr_t address);

// Return addresses of the calling thread, innermost first, the caller of this function first.
int CaptureReturnAddresses(uintptr_t* frames, int capacity);

} // namespace platform
