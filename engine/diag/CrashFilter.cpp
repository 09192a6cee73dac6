// The crash report. Everything that can run inside a signal handler formats into static buffers and
// writes with write(); the symbol map is read when the filter is installed.
#include "engine/diag/CrashFilter.h"

#include "engine/core/Log.h"
#include "platform/system/FaultSignals.h"
#include "platform/system/Process.h"

#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <unistd.h>

namespace {

LinkerMapReader* g_mapReader = nullptr;
char g_mapPath[500] = "";
char g_programPath[500] = "";
long g_utcOffsetSeconds = 0;
bool g_crashReported = false;

uintptr_t g_traceFrames[platform::kMaxFaultFrames + 1];
int g_traceFrameCount = 0;

std::map<std::string, int> g_mathErrorCounts;

// Appends to a fixed buffer, never past its end; the buffer stays terminated.
class LineBuffer {
public:
    LineBuffer(char* buffer, int size) : m_buffer(buffer), m_size(size) {
        if (m_size > 0)
            m_buffer[0] = 0;
    }
    void Text(const char* text) {
        while (*text && m_length + 1 < m_size)
            m_buffer[m_length++] = *text++;
        m_buffer[m_length] = 0;
    }
    // Hexadecimal without leading zeros, but at least minDigits digits.
    void Hex(uint64_t value, int minDigits = 1) {
        char digits[17];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value && n < 16);
        while (n < minDigits && n < 16)
            digits[n++] = '0';
        char text[17];
        for (int i = 0; i < n; ++i)
            text[i] = digits[n - 1 - i];
        text[n] = 0;
        Text(text);
    }
    void Number(int value, int width) {
        char text[12];
        int n = 0;
        unsigned v = static_cast<unsigned>(value < 0 ? 0 : value);
        do {
            text[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (n < width)
            text[n++] = '0';
        char out[12];
        for (int i = 0; i < n; ++i)
            out[i] = text[n - 1 - i];
        out[n] = 0;
        Text(out);
    }
    int Length() const { return m_length; }
    const char* Get() const { return m_buffer; }

private:
    char* m_buffer;
    int m_size;
    int m_length = 0;
};

// The log's time stamp without the C library's time-zone machinery: the offset from UTC is taken when
// the filter is installed.
void SignalSafeTimeStamp(LineBuffer& out) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    long long seconds = static_cast<long long>(std::time(nullptr)) + g_utcOffsetSeconds;
    long long days = seconds / 86400;
    long secondOfDay = static_cast<long>(seconds % 86400);
    int weekday = static_cast<int>((days + 4) % 7);
    // Civil date from days since 1970-01-01.
    long long z = days + 719468;
    long long era = z / 146097;
    long long dayOfEra = z - era * 146097;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long mp = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    out.Text(kDays[weekday]);
    out.Text(" ");
    out.Text(kMonths[month - 1]);
    out.Text(day < 10 ? "  " : " ");
    out.Number(day, 1);
    out.Text(" ");
    out.Number(static_cast<int>(secondOfDay / 3600), 2);
    out.Text(":");
    out.Number(static_cast<int>(secondOfDay / 60 % 60), 2);
    out.Text(":");
    out.Number(static_cast<int>(secondOfDay % 60), 2);
    out.Text(" ");
    out.Number(year, 4);
}

void WriteAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// One log line written the way Log writes it, but with write() only: to stderr, and to the log file
// with its time stamp.
void SignalSafeLog(const char* text) {
    size_t length = std::strlen(text);
    WriteAll(2, text, length);
    int fd = GetLogFileDescriptor();
    if (fd >= 0) {
        static char stamp[40];
        LineBuffer line(stamp, sizeof stamp);
        SignalSafeTimeStamp(line);
        line.Text("|");
        WriteAll(fd, line.Get(), static_cast<size_t>(line.Length()));
        WriteAll(fd, text, length);
    }
}

// The trace line ("Stack Trace:\n" and the formatted frames) and, when the map could not be read, the
// line that says why; both in static buffers, each ending in "\n" (or empty).
void BuildStackTrace(const char*& traceLine, const char*& errorLine) {
    static char trace[600];
    static char traceText[700];
    static char errorText[700];
    LineBuffer error(errorText, sizeof errorText);
    trace[0] = 0;
    if (!g_mapReader || g_mapReader->GetError() == 1) {
        error.Text("Failed to open map file ");
        error.Text(g_mapPath);
        error.Text("\n");
    } else if (g_mapReader->GetError() != 0) {
        error.Text(g_mapReader->GetError() == 2 ? "Error while reading map file "
                                                : "Parse error in map file ");
        error.Text(g_mapPath);
        error.Text("(");
        error.Number(g_mapReader->GetErrorLine(), 1);
        error.Text(")\n");
    } else {
        const LinkerMapReader* readers[] = {g_mapReader};
        FormatStackTrace(readers, 1, 1, 16, trace, sizeof trace);
    }
    LineBuffer out(traceText, sizeof traceText);
    out.Text("Stack Trace:\n");
    out.Text(trace);
    out.Text("\n");
    traceLine = traceText;
    errorLine = errorText;
}

void LoadMap() {
    GetMapFilePath(g_mapPath, sizeof g_mapPath);
    delete g_mapReader;
    g_mapReader = new LinkerMapReader(g_mapPath);
}

} // namespace

const char* ExceptionCodeName(uint32_t code) {
    struct Name {
        uint32_t code;
        const char* text;
    };
    static const Name kNames[] = {
        {0x40010005, "a Control-C"},
        {0x40010008, "a Control-Break"},
        {0x80000002, "a Datatype Misalignment"},
        {0x80000003, "a Breakpoint"},
        {0xC0000005, "an Access Violation"},
        {0xC0000006, "an In Page Error"},
        {0xC0000017, "a No Memory"},
        {0xC000001D, "an Illegal Instruction"},
        {0xC0000025, "a Noncontinuable Exception"},
        {0xC0000026, "an Invalid Disposition"},
        {0xC000008C, "a Array Bounds Exceeded"},
        {0xC000008D, "a Float Denormal Operand"},
        {0xC000008E, "a Float Divide by Zero"},
        {0xC000008F, "a Float Inexact Result"},
        {0xC0000090, "a Float Invalid Operation"},
        {0xC0000091, "a Float Overflow"},
        {0xC0000092, "a Float Stack Check"},
        {0xC0000093, "a Float Underflow"},
        {0xC0000094, "an Integer Divide by Zero"},
        {0xC0000095, "an Integer Overflow"},
        {0xC0000096, "a Privileged Instruction"},
        {0xC00000FD, "a Stack Overflow"},
        {0xC0000142, "a DLL Initialization Failed"},
        {0xE06D7363, "an Uncaught C++ Exception"},
    };
    for (const Name& n : kNames)
        if (n.code == code)
            return n.text;
    return "Unknown exception type";
}

void GetMapFilePath(char* buffer, int size) {
    if (size <= 0)
        return;
    std::string path = platform::GetProgramPath();
    for (const char* ending : {".exe", ".EXE", ".DLL", ".dll"}) {
        size_t n = std::strlen(ending);
        if (path.size() >= n && path.compare(path.size() - n, n, ending) == 0) {
            path.resize(path.size() - n);
            break;
        }
    }
    if (path.size() + 4 < static_cast<size_t>(size))
        path += ".map";
    std::strncpy(buffer, path.c_str(), static_cast<size_t>(size) - 1);
    buffer[size - 1] = 0;
}

void SetTraceFrames(const uintptr_t* frames, int count) {
    // Frame 0 is the reporting code itself; frame 1 the first address handed in.
    g_traceFrames[0] = 0;
    g_traceFrameCount = 1;
    for (int i = 0; i < count && g_traceFrameCount <= platform::kMaxFaultFrames; ++i)
        g_traceFrames[g_traceFrameCount++] = frames[i];
}

uint64_t GetReturnAddress(int frame) {
    if (frame < 1 || frame >= g_traceFrameCount)
        return 0;
    uintptr_t address = g_traceFrames[frame];
    // Only the program's own addresses are map addresses; a library's stays as it is, so that the line
    // names the place it really was.
    return platform::IsProgramAddress(address) ? address - platform::GetProgramLoadBase() : address;
}

namespace {
// A captured frame outside the program's own mapping: a shared library's code (SDL, GL, the C library).
bool IsLibraryFrame(int frame) {
    return frame >= 1 && frame < g_traceFrameCount && !platform::IsProgramAddress(g_traceFrames[frame]);
}
} // namespace

void FormatStackTrace(const LinkerMapReader* const* readers, int readerCount, int firstFrame, int frameLimit,
                      char* buffer, int bufferSize) {
    if (bufferSize <= 0)
        return;
    buffer[0] = 0;
    if (frameLimit > 32)
        frameLimit = 32;
    uint64_t addresses[32];
    int symbols[32];
    const LinkerMapReader* owners[32];
    int kept = 0;
    // A fault inside a library starts with frames no map knows; the trace goes on through them to the
    // program's frames below, and the first address no reader resolves ends it only from there on.
    bool leadingLibraryFrames = true;
    for (int frame = firstFrame; frame < frameLimit && frame >= 0; ++frame) {
        uint64_t address = GetReturnAddress(frame);
        int symbol = -1;
        const LinkerMapReader* owner = nullptr;
        for (int r = 0; r < readerCount && symbol < 0; ++r) {
            symbol = readers[r]->FindSymbol(address);
            owner = readers[r];
        }
        addresses[kept] = address;
        symbols[kept] = symbol;
        owners[kept] = owner;
        ++kept;
        leadingLibraryFrames = leadingLibraryFrames && symbol < 0 && IsLibraryFrame(frame);
        if (symbol < 0 && !leadingLibraryFrames)
            break;
    }
    // Each line without its indentation; the indentation grows by one blank per line printed.
    static char texts[32][336];
    int textLengths[32];
    for (int i = 0; i < kept; ++i) {
        LineBuffer out(texts[i], sizeof texts[i]);
        if (symbols[i] >= 0) {
            out.Text(owners[i]->GetSymbolName(symbols[i]));
            out.Text(" (");
            out.Hex(addresses[i]);
            out.Text(")\n");
        } else {
            out.Text("0x");
            out.Hex(addresses[i]);
            out.Text("\n");
        }
        textLengths[i] = out.Length();
    }
    // When the buffer cannot hold every line, the outermost frames give way: the frames nearest the fault
    // are the ones that tell where it happened.
    auto totalOf = [&](int lines) {
        int total = 0;
        for (int i = 0; i < lines; ++i)
            total += (lines - i < 64 ? lines - i : 64) + textLengths[i];
        return total;
    };
    int shown = kept;
    while (shown > 0 && totalOf(shown) >= bufferSize)
        --shown;
    int length = 0;
    for (int i = shown - 1, depth = 1; i >= 0; --i, ++depth) {
        for (int d = 0; d < depth && d < 64; ++d)
            buffer[length++] = ' ';
        std::memcpy(buffer + length, texts[i], static_cast<size_t>(textLengths[i]));
        length += textLengths[i];
    }
    buffer[length] = 0;
}

void LogStackTrace() {
    uintptr_t frames[platform::kMaxFaultFrames];
    int count = platform::CaptureReturnAddresses(frames, platform::kMaxFaultFrames);
    SetTraceFrames(frames, count);
    if (!g_mapReader)
        LoadMap();
    const char* traceLine;
    const char* errorLine;
    BuildStackTrace(traceLine, errorLine);
    // Log adds the line end that the built lines carry.
    Log("%.*s", static_cast<int>(std::strlen(traceLine)) - 1, traceLine);
    if (*errorLine)
        Log("%.*s", static_cast<int>(std::strlen(errorLine)) - 1, errorLine);
}

void CrashFilter(const platform::FaultReport& report) {
    if (g_crashReported)
        return;
    g_crashReported = true;
    static char text[700];
    LineBuffer line(text, sizeof text);
    line.Text(g_programPath);
    line.Text(" caused ");
    line.Text(ExceptionCodeName(report.code));
    line.Text(": 0x");
    line.Hex(report.address, 4);
    line.Text("\n");
    SignalSafeLog(line.Get());
    SetTraceFrames(report.frames, report.frameCount);
    const char* traceLine;
    const char* errorLine;
    BuildStackTrace(traceLine, errorLine);
    SignalSafeLog(traceLine);
    if (*errorLine)
        SignalSafeLog(errorLine);
}

void InstallCrashFilter() {
    std::string program = platform::GetProgramPath();
    std::strncpy(g_programPath, program.c_str(), sizeof g_programPath - 1);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    g_utcOffsetSeconds = local.tm_gmtoff;
    g_crashReported = false;
    LoadMap();
    platform::InstallFaultHandlers(&CrashFilter);
}

int MathErrorHandler(const MathErrorRecord& record) {
    int& count = g_mathErrorCounts[record.name];
    ++count;
    if (count > 1)
        return 1;
    Log("Math Error Exception: %s", record.name);
    LogStackTrace();
    return 1;
}

int GetMathErrorCount(const char* name) {
    auto it = g_mathErrorCounts.find(name);
    return it == g_mathErrorCounts.end() ? 0 : it->second;
}
