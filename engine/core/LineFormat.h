// Formatting one line of the log or of the ini error report into a fixed buffer.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Formats into text at most 510 characters, cutting longer results, and ends them with a line feed.
inline void FormatLine(char (&text)[512], const char* format, va_list args) {
    std::vsnprintf(text, 511, format, args);
    text[510] = 0;
    std::strcat(text, "\n");
}
