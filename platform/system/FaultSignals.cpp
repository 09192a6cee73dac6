// Signal and terminate handlers that turn faults into crash reports.
#include "platform/system/FaultSignals.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <initializer_list>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

namespace {

FaultHandler g_faultHandler = nullptr;
volatile sig_atomic_t g_faultReported = 0;
uintptr_t g_loadBase = 0;
uintptr_t g_codeStart = 0;
uintptr_t g_codeEnd = 0;
uintptr_t g_imageStart = 0;
uintptr_t g_imageEnd = 0;

thread_local uintptr_t t_stackLow = 0;
thread_local uintptr_t t_stackHigh = 0;

constexpr size_t kAlternateStackSize = 256 * 1024;

int FindProgramCode(dl_phdr_info* info, size_t, void*) {
    // The first object listed is the program itself.
    g_loadBase = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD) {
            uintptr_t start = info->dlpi_addr + header.p_vaddr;
            if (!g_imageEnd || start < g_imageStart)
                g_imageStart = start;
            if (start + header.p_memsz > g_imageEnd)
                g_imageEnd = start + header.p_memsz;
        }
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X)) {
            uintptr_t start = info->dlpi_addr + header.p_vaddr;
            if (!g_codeStart || start < g_codeStart)
                g_codeStart = start;
            if (start + header.p_memsz > g_codeEnd)
                g_codeEnd = start + header.p_memsz;
        }
    }
    return 1;
}

bool InProgramCode(uintptr_t address) {
    return address >= g_codeStart && address < g_codeEnd;
}

uint32_t CodeForSignal(int signal, const siginfo_t* info) {
    switch (signal) {
    case SIGSEGV: {
        uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
        // A touch just below the stack's low end (its guard pages) is the stack running out.
        if (t_stackLow && address < t_stackLow + 64 * 1024 && address + 1024 * 1024 >= t_stackLow)
            return kFaultStackOverflow;
        return kFaultAccessViolation;
    }
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? kFaultDatatypeMisalignment : kFaultInPageError;
    case SIGILL:
        return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? kFaultPrivilegedInstruction
                                                                          : kFaultIllegalInstruction;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV:
            return kFaultIntegerDivideByZero;
        case FPE_INTOVF:
            return kFaultIntegerOverflow;
        case FPE_FLTDIV:
            return kFaultFloatDivideByZero;
        case FPE_FLTOVF:
            return kFaultFloatOverflow;
        case FPE_FLTUND:
            return kFaultFloatUnderflow;
        case FPE_FLTRES:
            return kFaultFloatInexactResult;
        case FPE_FLTSUB:
            return kFaultArrayBoundsExceeded;
        default:
            return kFaultFloatInvalidOperation;
        }
    default:
        return kFaultAccessViolation;
    }
}

// Fills the report's frames from a raw backtrace. With a faulting instruction, the frames start at it
// (the unwinder reports it exactly, after the signal trampoline). Without one (std::terminate), the
// reporting code's own frames and the run-time library's frames above them are passed over, so the
// frames start at the program code that threw.
void FillFrames(FaultReport& report, uintptr_t start) {
    void* raw[kMaxFaultFrames];
    int count = ::backtrace(raw, kMaxFaultFrames);
    int first = -1;
    if (start) {
        for (int i = 0; i < count && first < 0; ++i)
            if (reinterpret_cast<uintptr_t>(raw[i]) == start)
                first = i + 1;
    } else {
        int i = 0;
        while (i < count && InProgramCode(reinterpret_cast<uintptr_t>(raw[i])))
            ++i;
        while (i < count && !InProgramCode(reinterpret_cast<uintptr_t>(raw[i])))
            ++i;
        first = i;
    }
    report.frameCount = 0;
    if (start)
        report.frames[report.frameCount++] = start;
    if (first < 0)
        return;
    for (int i = first; i < count && report.frameCount < kMaxFaultFrames; ++i)
        report.frames[report.frameCount++] = reinterpret_cast<uintptr_t>(raw[i]);
}

void OnFaultSignal(int signal, siginfo_t* info, void* context) {
    if (!g_faultReported && g_faultHandler) {
        g_faultReported = 1;
        FaultReport report;
        report.code = CodeForSignal(signal, info);
#if defined(__x86_64__)
        report.address =
            static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
        report.address = static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
        (void)context;
        report.address = reinterpret_cast<uintptr_t>(info->si_addr);
#endif
        FillFrames(report, report.address);
        g_faultHandler(report);
    }
    // The handler was installed once-only (SA_RESETHAND): returning re-runs the faulting instruction,
    // which now takes the default action and ends the process.
}

[[noreturn]] void OnTerminate() {
    if (!g_faultReported && g_faultHandler) {
        g_faultReported = 1;
        FaultReport report;
        report.code = kFaultCppException;
        FillFrames(report, 0);
        report.address = report.frameCount > 0 ? report.frames[0] : 0;
        g_faultHandler(report);
    }
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

// The calling thread's alternate stack, given back when the thread ends.
struct AlternateStack {
    void* memory = nullptr;
    ~AlternateStack() {
        if (!memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(memory, kAlternateStackSize);
    }
};
thread_local AlternateStack t_alternateStack;

} // namespace

void InstallThreadSignalStack() {
    if (!t_alternateStack.memory) {
        void* memory =
            ::mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            stack_t stack{};
            stack.ss_sp = memory;
            stack.ss_size = kAlternateStackSize;
            if (::sigaltstack(&stack, nullptr) == 0)
                t_alternateStack.memory = memory;
            else
                ::munmap(memory, kAlternateStackSize);
        }
    }
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
        void* low = nullptr;
        size_t size = 0;
        if (::pthread_attr_getstack(&attributes, &low, &size) == 0) {
            t_stackLow = reinterpret_cast<uintptr_t>(low);
            t_stackHigh = t_stackLow + size;
        }
        ::pthread_attr_destroy(&attributes);
    }
}

void InstallFaultHandlers(FaultHandler handler) {
    g_faultHandler = handler;
    g_faultReported = 0;
    ::dl_iterate_phdr(&FindProgramCode, nullptr);
    // The first backtrace loads the unwinder; at fault time nothing may be loaded.
    void* warmUp[4];
    ::backtrace(warmUp, 4);
    InstallThreadSignalStack();
    struct sigaction action {};
    action.sa_sigaction = &OnFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        ::sigaction(signal, &action, nullptr);
    std::set_terminate(&OnTerminate);
}

uintptr_t GetProgramLoadBase() {
    if (!g_codeEnd)
        ::dl_iterate_phdr(&FindProgramCode, nullptr);
    return g_loadBase;
}

bool IsProgramAddress(uintptr_t address) {
    if (!g_codeEnd)
        ::dl_iterate_phdr(&FindProgramCode, nullptr);
    return address >= g_imageStart && address < g_imageEnd;
}

int CaptureReturnAddresses(uintptr_t* frames, int capacity) {
    void* raw[kMaxFaultFrames];
    int count = ::backtrace(raw, kMaxFaultFrames);
    int n = 0;
    // raw[0] is this function, raw[1] its caller.
    for (int i = 1; i < count && n < capacity; ++i)
        frames[n++] = reinterpret_cast<uintptr_t>(raw[i]);
    return n;
}

} // namespace platform
