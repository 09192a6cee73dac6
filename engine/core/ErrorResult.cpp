// Formatting of ErrorResult texts.
#include "engine/core/ErrorResult.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kMaxTextLength = 255;

void FormatInto(ErrorResult& record, int32_t code, const char* format, va_list args) {
    char text[kMaxTextLength + 1];
    std::vsnprintf(text, sizeof text, format, args);
    record.code = code;
    record.text = text;
}

} // namespace

void MakeErrorResult(ErrorResult& record, int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(record, code, format, args);
    va_end(args);
}

ErrorResult MakeErrorResult(int32_t code, const char* format, ...) {
    ErrorResult record;
    va_list args;
    va_start(args, format);
    FormatInto(record, code, format, args);
    va_end(args);
    return record;
}
