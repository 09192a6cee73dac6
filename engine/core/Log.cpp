// Log lines, the numbered log file and the small file helpers.
#include "engine/core/Log.h"

#include "engine/core/LineFormat.h"
#include "platform/system/FileSystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
char g_logFileName[261] = "";
FILE* g_logFile = nullptr;
LogSink g_logSink = nullptr;
} // namespace

void SetLogFile(const char* name) {
    if (std::strcmp(name, g_logFileName) == 0)
        return;
    if (g_logFile) {
        std::fclose(g_logFile);
        g_logFile = nullptr;
    }
    std::snprintf(g_logFileName, sizeof g_logFileName, "%s", name);
}

void CloseLogFile() {
    if (g_logFile)
        std::fclose(g_logFile);
    g_logFile = nullptr;
    g_logFileName[0] = 0;
}

int GetLogFileDescriptor() {
    return g_logFile ? fileno(g_logFile) : -1;
}

void SetLogSink(LogSink sink) {
    g_logSink = sink;
}

int Log(const char* format, ...) {
    if (!g_logFile && g_logFileName[0]) {
        g_logFile = platform::OpenFile(g_logFileName, "a");
        if (g_logFile)
            std::fputs("--------------------------------------------------\n", g_logFile);
    }
    char text[512];
    va_list args;
    va_start(args, format);
    FormatLine(text, format, args);
    va_end(args);

    static const bool toStderr = std::getenv("KORVANE_DEBUG_OUTPUT") != nullptr;
    if (toStderr)
        std::fputs(text, stderr);
    if (g_logSink)
        g_logSink(text);
    if (g_logFile) {
        char stamp[32];
        TimeStamp(stamp);
        std::fputs(stamp, g_logFile);
        std::fputc('|', g_logFile);
        std::fputs(text, g_logFile);
        std::fflush(g_logFile);
    }
    return 0;
}

void TimeStamp(char* buffer) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(buffer, 25, "%s %s %2d %02d:%02d:%02d %04d", kDays[local.tm_wday], kMonths[local.tm_mon],
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, (local.tm_year + 1900) % 10000);
}

bool FileExists(const char* pathOrPattern) {
    return platform::PathExists(pathOrPattern);
}

bool FileReadable(const char* path) {
    if (!FileExists(path))
        return false;
    FILE* f = platform::OpenFile(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool EnsureDirectory(const char* path) {
    if (!platform::PathExists(path))
        return platform::MakeDirectory(path);
    return platform::IsDirectory(path);
}
