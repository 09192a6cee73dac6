// The crash report: the first fault of the process (or a math function's domain or range error) is
// written to the log with its name, followed by a stack trace whose addresses are turned into function
// names with the program's symbol map ("<program>.map" beside the program file).
#pragma once

#include "engine/diag/LinkerMapReader.h"

#include <cstddef>
#include <cstdint>

namespace platform {
struct FaultReport;
}

// The name of a fault code ("an Access Violation"); "Unknown exception type" for any other.
const char* ExceptionCodeName(uint32_t code);

// Reads the symbol map and installs the fault handlers; from then on the first fault is reported.
// Called once at start-up, right after the log is set up.
void InstallCrashFilter();

// The fault handler: logs "<program> caused <name>: 0x<address>" and the stack trace, for the first
// fault only. Runs inside the signal handler and only makes async-signal-safe calls.
void CrashFilter(const platform::FaultReport& report);

// A math function's error, as the checked math wrappers report it.
struct MathErrorRecord {
    const char* name = "";
    double arg1 = 0;
    double arg2 = 0;
    double result = 0;
};
// Logs "Math Error Exception: <function>" and the stack trace for the first error of each function;
// later errors of that function are only counted. Returns 1: the function's own result stands.
int MathErrorHandler(const MathErrorRecord& record);
// How many errors the named math function has reported so far.
int GetMathErrorCount(const char* name);

// Writes "Stack Trace:" and the trace of the calling code (or the map's error line) to the log.
void LogStackTrace();

// The program's own file path with a final ".exe", ".EXE", ".DLL" or ".dll" removed, then ".map"
// appended when it fits.
void GetMapFilePath(char* buffer, int size);

// Formats the frames first .. limit-1 (at most 32), stopping after the first address that no reader
// resolves, the outermost first, each line indented by one more blank. Library frames before the first
// of the program's own (a fault inside a library) are shown as their addresses and do not stop the
// trace. When not every line fits the buffer, the outermost ones are left out. Always terminated.
void FormatStackTrace(const LinkerMapReader* const* readers, int readerCount, int firstFrame, int frameLimit,
                      char* buffer, int bufferSize);

// The return address of a frame of the trace being formatted (frame 1 is the faulting instruction):
// relative to the program's load address inside the program's own mapping, a library's address as it
// is; 0 past the captured frames.
uint64_t GetReturnAddress(int frame);

// The frames that GetReturnAddress answers from (run-time addresses, innermost first); the crash
// report sets them from the fault, LogStackTrace from the calling code.
void SetTraceFrames(const uintptr_t* frames, int count);
