// The data-error report "error.ini": opened by korvane's main, one flushed line per data error.
#include "engine/defs/IniErrors.h"

#include "engine/core/FatalError.h"
#include "engine/core/LineFormat.h"
#include "platform/system/FileSystem.h"
#include "platform/system/ShellOpen.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Open from OpenIniErrorLog until CloseIniErrorLog or exit.
FILE* g_iniErrorFile = nullptr;
// Set by the first data error after the report was opened.
bool g_iniErrorsLogged = false;
bool g_closeRegistered = false;
} // namespace

void OpenIniErrorLog() {
    CloseIniErrorLog();
    g_iniErrorsLogged = false;
    g_iniErrorFile = std::fopen(kIniErrorFileName, "w+");
    FatalCondition(g_iniErrorFile != nullptr, "failed to open error log file %s", kIniErrorFileName);
    if (!g_closeRegistered) {
        g_closeRegistered = true;
        std::atexit(CloseIniErrorLog);
    }
}

void CloseIniErrorLog() {
    if (g_iniErrorFile)
        std::fclose(g_iniErrorFile);
    g_iniErrorFile = nullptr;
}

void IniCheck(bool condition, const char* format, ...) {
    if (condition)
        return;
    g_iniErrorsLogged = true;
    char line[512];
    va_list args;
    va_start(args, format);
    FormatLine(line, format, args);
    va_end(args);
    FILE* out = g_iniErrorFile ? g_iniErrorFile : stderr;
    std::fputs(line, out);
    std::fflush(out);
}

bool IniErrorsLogged() {
    return g_iniErrorsLogged;
}

void CheckIniErrors() {
    if (!g_iniErrorsLogged)
        return;
    platform::ShellOpen(kIniErrorFileName);
    FatalError("INI File Errors, see error.ini");
}
