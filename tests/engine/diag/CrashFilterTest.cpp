// The crash report: the symbol-map reader, the trace format, the math error report, and real faults in
// a child process whose log is read back.
#include "engine/diag/CrashFilter.h"
#include "engine/core/Log.h"
#include "engine/diag/CheckedMath.h"
#include "engine/diag/LinkerMapReader.h"
#include "platform/system/FaultSignals.h"
#include "platform/system/Process.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string WriteMap(const TempFolder& folder, const std::string& text) {
    std::string path = folder / "fixture.map";
    WriteText(path, text);
    return path;
}

// A map of four symbols at a load address: segment 1 starts 0x1000 above it and is 0x2000 long, segment 2
// starts 0x3000 above it.
std::string FixtureMapAt(unsigned loadAddress) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  " fixture\n"
                  "\n"
                  " Preferred load address is %08x\n"
                  "\n"
                  " Start         Length     Name                   Class\n"
                  " 0001:00000000 00002000H .text                   CODE\n"
                  " 0002:00001000 00000100H .data                   DATA\n"
                  "\n"
                  "  Address         Publics by Value              Rva+Base       Lib:Object\n"
                  " 0001:00000100       ?Update@Boat@@UAEXM@Z    %08x f   boat.obj\n"
                  " 0001:00000010       _main                    %08x f   main.obj\n"
                  " 0001:00000400       $1234Helper@Inner        %08x f   help.obj\n"
                  " 0002:00001010       _g_table                 %08x     data.obj\n"
                  "\n",
                  loadAddress, loadAddress + 0x1100, loadAddress + 0x1010, loadAddress + 0x1400,
                  loadAddress + 0x3010);
    return text;
}

// Load address 0x400000: segment 1 at 0x401000, segment 2 at 0x403000.
const std::string kFixtureMap = FixtureMapAt(0x400000);
// The same symbols at load address 0x10000, so that the frames of the stack-trace tests, given relative to
// the test program's load address, lie inside the program whatever its size.
const std::string kTraceMap = FixtureMapAt(0x10000);

TEST(LinkerMapReader, FindsTheSymbolThatHoldsAnAddress) {
    TempFolder folder;
    LinkerMapReader map(WriteMap(folder, kFixtureMap).c_str());
    ASSERT_EQ(map.GetError(), 0);
    EXPECT_EQ(map.GetModuleName(), "fixture");
    EXPECT_EQ(map.GetPreferredLoadAddress(), 0x400000u);
    ASSERT_EQ(map.GetSymbols().size(), 4u);
    struct Case {
        uint64_t address;
        const char* name; // null: no symbol
    } cases[] = {
        {0x401010, "_main"},        // at its start
        {0x4010FF, "_main"},        // inside, just below the next symbol
        {0x401100, "Update.Boat"},  // "@@" and what follows cut, '?' dropped, '@' made '.'
        {0x402FFF, "Helper.Inner"}, // leading digits and '$' dropped; the segment's last byte
        {0x401000, nullptr},        // inside the segment, below its first symbol
        {0x403000, nullptr},        // the next segment's start, below its first symbol
        {0x403100, nullptr},        // past every segment
        {0x3FFFFF, nullptr},        // below every segment
        {0x403050, "_g_table"},
    };
    for (const Case& c : cases) {
        int index = map.FindSymbol(c.address);
        if (!c.name) {
            EXPECT_EQ(index, -1) << std::hex << c.address;
        } else {
            ASSERT_GE(index, 0) << std::hex << c.address;
            EXPECT_STREQ(map.GetSymbolName(index), c.name);
        }
    }
}

TEST(LinkerMapReader, ErrorsNameTheLine) {
    TempFolder folder;
    struct Case {
        const char* text;
        int error;
        int line;
    } cases[] = {
        {" m\n\n Start Length Name Kind\n 0001:00000000 00000010H .text CODE\n\n", 3, 3},
        {" m\n Preferred load address 00400000\n", 3, 2},
        {" m\n Preferred load address is -12\n", 3, 2},
        {" m\n Preferred load address is 1234567890abcdef12\n", 3, 2}, // too large
        {" m\n Start Length Name Class\n 0001-00000000 00000010H .text CODE\n\n", 3, 3},
        {" m\n Start Length Name Class\n 0001:00000000 00000010 .text CODE\n\n", 3, 3},
        {" m\n Start Length Name Class extra\n", 3, 2},
        {" m\n anything at all\n Start Length Name Class\n 0001:0 10H .text CODE\n\n", 0, 0},
    };
    for (const Case& c : cases) {
        LinkerMapReader map(WriteMap(folder, c.text).c_str());
        EXPECT_EQ(map.GetError(), c.error) << c.text;
        if (c.error) {
            EXPECT_EQ(map.GetErrorLine(), c.line) << c.text;
        }
    }
    LinkerMapReader missing((folder / "missing.map").c_str());
    EXPECT_EQ(missing.GetError(), 1);
}

TEST(LinkerMapReader, ShortensDecoratedNames) {
    struct Case {
        const char* decorated;
        const char* shortened;
    } cases[] = {{"?Render@Sky@@UAEHPAURenderItem@@@Z", "Render.Sky"},
                 {"_WinMain@16", "_WinMain.16"},
                 {"123abc", "abc"},
                 {"$$$x$y", "xy"},
                 {"Plain", "Plain"}};
    for (const Case& c : cases)
        EXPECT_EQ(LinkerMapReader::ShortenName(c.decorated), c.shortened);
    EXPECT_EQ(LinkerMapReader::ShortenName(std::string(300, 'a').c_str()).size(), 255u);
}

TEST(ExceptionCodeName, NamesTheCodes) {
    EXPECT_STREQ(ExceptionCodeName(0xC0000005), "an Access Violation");
    EXPECT_STREQ(ExceptionCodeName(0xC0000094), "an Integer Divide by Zero");
    EXPECT_STREQ(ExceptionCodeName(0xC00000FD), "a Stack Overflow");
    EXPECT_STREQ(ExceptionCodeName(0x40010005), "a Control-C");
    EXPECT_STREQ(ExceptionCodeName(0x12345678), "Unknown exception type");
}

TEST(FormatStackTrace, OutermostFirstIndentedAndEndingAfterTheFirstUnknownAddress) {
    TempFolder folder;
    LinkerMapReader map(WriteMap(folder, kTraceMap).c_str());
    const LinkerMapReader* readers[] = {&map};
    char buffer[600];
    // Innermost first: the faulting instruction, its caller, an address no map knows, one never reached.
    // The trace subtracts the program's load address, so the frames are given with it added.
    uintptr_t base = platform::GetProgramLoadBase();
    ASSERT_TRUE(platform::IsProgramAddress(base + 0x11120))
        << "the fixture's addresses must lie in the program";
    const uintptr_t frames[] = {base + 0x11120, base + 0x11410, base + 0x14000, base + 0x11020};
    SetTraceFrames(frames, 4);
    FormatStackTrace(readers, 1, 1, 16, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, " 0x14000\n  Helper.Inner (11410)\n   Update.Boat (11120)\n");
    // A buffer too small for every line keeps the innermost lines that fit, indented from one blank.
    FormatStackTrace(readers, 1, 1, 16, buffer, 22);
    EXPECT_STREQ(buffer, " Update.Boat (11120)\n");
    FormatStackTrace(readers, 1, 1, 16, buffer, 21);
    EXPECT_STREQ(buffer, "");
    FormatStackTrace(readers, 1, 1, 16, buffer, 45);
    EXPECT_STREQ(buffer, " Helper.Inner (11410)\n  Update.Boat (11120)\n");
    SetTraceFrames(frames, 0);
    FormatStackTrace(readers, 1, 1, 16, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, " 0x0\n");
}

std::string Hex(uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
    return text;
}

TEST(FormatStackTrace, LibraryAddressesStayAsTheyAreAndLeadingOnesDoNotEndTheTrace) {
    TempFolder folder;
    LinkerMapReader map(WriteMap(folder, kTraceMap).c_str());
    const LinkerMapReader* readers[] = {&map};
    const uintptr_t base = platform::GetProgramLoadBase();
    // Code of the C library, outside the program's mapping.
    const uintptr_t write = reinterpret_cast<uintptr_t>(::dlsym(RTLD_DEFAULT, "write"));
    const uintptr_t strlen = reinterpret_cast<uintptr_t>(::dlsym(RTLD_DEFAULT, "strlen"));
    ASSERT_FALSE(platform::IsProgramAddress(write));
    ASSERT_FALSE(platform::IsProgramAddress(strlen));
    const uintptr_t inner = base + 0x11120, outer = base + 0x11410, unknown = base + 0x14000;
    struct Case {
        const char* what;
        std::vector<uintptr_t> frames; // innermost first
        std::string trace;
    } cases[] = {
        {"a fault inside the library, called by the program",
         {write + 3, strlen + 5, inner, outer, write + 9, inner},
         " 0x" + Hex(write + 9) + "\n  Helper.Inner (11410)\n   Update.Boat (11120)\n    0x" +
             Hex(strlen + 5) + "\n     0x" + Hex(write + 3) + "\n"},
        {"an unknown address of the program still ends it",
         {write + 3, inner, unknown, outer},
         " 0x14000\n  Update.Boat (11120)\n   0x" + Hex(write + 3) + "\n"},
        {"only library frames, up to the end of the captured ones",
         {write + 3, strlen + 5},
         " 0x0\n  0x" + Hex(strlen + 5) + "\n   0x" + Hex(write + 3) + "\n"},
        {"a library frame below the program's ends it",
         {inner, write + 3, outer},
         " 0x" + Hex(write + 3) + "\n  Update.Boat (11120)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTraceFrames(c.frames.data(), static_cast<int>(c.frames.size()));
        EXPECT_EQ(GetReturnAddress(1),
                  platform::IsProgramAddress(c.frames[0]) ? c.frames[0] - base : c.frames[0]);
        char buffer[600];
        FormatStackTrace(readers, 1, 1, 16, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), c.trace);
    }
}

TEST(GetMapFilePath, IsTheProgramPathWithMap) {
    char buffer[500];
    GetMapFilePath(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), platform::GetProgramPath() + ".map");
    char small[8];
    GetMapFilePath(small, sizeof small);
    EXPECT_EQ(std::strlen(small), 7u);
}

TEST(KorvaneMap, IsBesideTheProgramAndParses) {
    LinkerMapReader map(KORVANE_GAME_DIR "/korvane.map");
    ASSERT_EQ(map.GetError(), 0) << "line " << map.GetErrorLine();
    bool haveMain = false;
    for (const auto& symbol : map.GetSymbols())
        haveMain = haveMain || symbol.name == "main";
    EXPECT_TRUE(haveMain);
}

TEST(MathErrorHandler, ReportsTheFirstErrorOfEachFunctionAndCountsTheRest) {
    int sqrtBefore = GetMathErrorCount("sqrt");
    {
        LogCapture logCapture;
        EXPECT_TRUE(std::isnan(CheckedSqrt(-1.0f)));
        EXPECT_TRUE(std::isnan(CheckedSqrt(-4.0)));
        EXPECT_EQ(CheckedLog(0.0), -HUGE_VAL);
        EXPECT_FLOAT_EQ(CheckedSqrt(4.0f), 2.0f);
        EXPECT_FLOAT_EQ(CheckedAtan2(1.0f, 1.0f), static_cast<float>(M_PI / 4));
    }
    EXPECT_EQ(GetMathErrorCount("sqrt") - sqrtBefore, 2);
    int sqrtReports = 0, logReports = 0, traces = 0;
    for (const std::string& line : LogLines()) {
        sqrtReports += line == "Math Error Exception: sqrt";
        logReports += line == "Math Error Exception: log";
        traces += line.rfind("Stack Trace:", 0) == 0;
    }
    EXPECT_EQ(sqrtReports, sqrtBefore == 0 ? 1 : 0);
    EXPECT_EQ(logReports, 1);
    EXPECT_EQ(traces, sqrtReports + logReports);
}

// Faults raised in a child process, which runs this program again with a fault chosen by the
// environment.
__attribute__((noinline)) void CrashByNullPointer(volatile int* target) {
    *target = 1;
}

__attribute__((noinline)) int CallerOfCrash(volatile int* target) {
    CrashByNullPointer(target);
    return *target + 1;
}

__attribute__((noinline)) int DivideIntegers(int a, int b) {
    volatile int divisor = b;
    return a / divisor;
}

// A fault inside the C library: strlen reads an address nothing is mapped at. Called through a volatile
// pointer so the compiler can neither inline it nor reason about the argument.
volatile size_t g_measured = 0;

__attribute__((noinline)) size_t MeasureText(const char* text) {
    size_t (*volatile measure)(const char*) = &std::strlen;
    // Work after the call keeps this frame on the stack (no tail call).
    g_measured = measure(text);
    return g_measured;
}

__attribute__((noinline)) int CallerOfLibraryFault() {
    return static_cast<int>(MeasureText(reinterpret_cast<const char*>(16))) + 1;
}

__attribute__((noinline)) void ThrowUncaught() {
    throw std::runtime_error("nobody catches this");
}

TEST(CrashChild, Run) {
    const char* kind = std::getenv("KORVANE_CRASH_KIND");
    const char* log = std::getenv("KORVANE_CRASH_LOG");
    if (!kind || !log)
        GTEST_SKIP() << "runs only as the child of the crash tests";
    SetLogFile(log);
    Log("child started");
    InstallCrashFilter();
    std::string k = kind;
    // On the main thread, as the game calls SDL and GL.
    if (k == "library")
        std::exit(CallerOfLibraryFault());
    // On a thread of its own the stack above the fault is short, as in the game's frame loop, so the
    // whole trace fits its buffer.
    std::thread faulting([k] {
        platform::InstallThreadSignalStack();
        if (k == "null")
            std::exit(CallerOfCrash(nullptr));
        if (k == "divide")
            std::exit(DivideIntegers(7, 0));
        if (k == "throw")
            ThrowUncaught();
    });
    faulting.join();
    std::exit(3);
}

struct ChildResult {
    int status = 0;
    std::string log;
};

ChildResult RunCrashChild(const std::string& program, const char* kind) {
    TempFolder folder;
    std::string log = folder / "crash.log";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("KORVANE_CRASH_KIND", kind, 1);
        ::setenv("KORVANE_CRASH_LOG", log.c_str(), 1);
        int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execl(program.c_str(), program.c_str(), "--gtest_filter=CrashChild.Run",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ChildResult result;
    ::waitpid(pid, &result.status, 0);
    result.log = ReadText(log);
    return result;
}

TEST(CrashFilter, NullPointerIsReportedWithTheFaultingFunctionAndItsCaller) {
    ChildResult child = RunCrashChild(platform::GetProgramPath(), "null");
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.log;
    EXPECT_EQ(WTERMSIG(child.status), SIGSEGV);
    EXPECT_NE(child.log.find(platform::GetProgramPath() + " caused an Access Violation: 0x"),
              std::string::npos)
        << child.log;
    size_t trace = child.log.find("|Stack Trace:\n");
    ASSERT_NE(trace, std::string::npos) << child.log;
    size_t caller = child.log.find("CallerOfCrash", trace);
    size_t faulting = child.log.find("CrashByNullPointer", trace);
    EXPECT_NE(caller, std::string::npos) << child.log;
    EXPECT_NE(faulting, std::string::npos) << child.log;
    EXPECT_LT(caller, faulting) << "the outermost frame comes first\n" << child.log;
}

TEST(CrashFilter, IntegerDivisionAndUncaughtExceptionsHaveTheirOwnNames) {
    ChildResult divide = RunCrashChild(platform::GetProgramPath(), "divide");
    EXPECT_TRUE(WIFSIGNALED(divide.status));
    EXPECT_NE(divide.log.find("caused an Integer Divide by Zero: 0x"), std::string::npos) << divide.log;
    EXPECT_NE(divide.log.find("DivideIntegers"), std::string::npos) << divide.log;
    ChildResult thrown = RunCrashChild(platform::GetProgramPath(), "throw");
    EXPECT_TRUE(WIFSIGNALED(thrown.status));
    EXPECT_NE(thrown.log.find("caused an Uncaught C++ Exception: 0x"), std::string::npos) << thrown.log;
    EXPECT_NE(thrown.log.find("ThrowUncaught"), std::string::npos) << thrown.log;
}

TEST(CrashFilter, AFaultInsideALibraryShowsItsAddressAndTheProgramFramesUnderIt) {
    ChildResult child = RunCrashChild(platform::GetProgramPath(), "library");
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.log;
    EXPECT_EQ(WTERMSIG(child.status), SIGSEGV);
    const std::string caused = platform::GetProgramPath() + " caused an Access Violation: 0x";
    size_t fault = child.log.find(caused);
    ASSERT_NE(fault, std::string::npos) << child.log;
    const std::string address =
        child.log.substr(fault + caused.size(), child.log.find('\n', fault) - fault - caused.size());
    size_t trace = child.log.find("|Stack Trace:\n");
    ASSERT_NE(trace, std::string::npos) << child.log;
    // Outermost first: the program's frames, then the library's faulting instruction as its run-time
    // address, innermost and last.
    size_t caller = child.log.find("CallerOfLibraryFault", trace);
    size_t measure = child.log.find("MeasureText", trace);
    size_t library = child.log.find(" 0x" + address + "\n", trace);
    EXPECT_NE(caller, std::string::npos) << child.log;
    EXPECT_NE(measure, std::string::npos) << child.log;
    ASSERT_NE(library, std::string::npos) << "the faulting address 0x" << address << "\n" << child.log;
    EXPECT_LT(caller, measure) << child.log;
    EXPECT_LT(measure, library) << child.log;
}

TEST(CrashFilter, WithoutAMapTheTraceSaysSo) {
    TempFolder folder;
    std::string copy = folder / "maplessProgram";
    std::filesystem::copy_file(platform::GetProgramPath(), copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    ChildResult child = RunCrashChild(copy, "null");
    size_t fault = child.log.find("caused an Access Violation");
    size_t trace = child.log.find("|Stack Trace:\n");
    size_t failed = child.log.find("|Failed to open map file " + copy + ".map\n");
    ASSERT_NE(fault, std::string::npos) << child.log;
    ASSERT_NE(trace, std::string::npos) << child.log;
    ASSERT_NE(failed, std::string::npos) << child.log;
    EXPECT_LT(fault, trace);
    EXPECT_LT(trace, failed);
}

} // namespace
