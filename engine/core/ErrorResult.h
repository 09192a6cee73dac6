// The result record of the program's fallible set-up calls (input layer, network session): a code and a
// formatted text. Success is code 0 with an empty text. The record owns its text, so it copies safely.
#pragma once

#include <cstdint>
#include <string>

struct ErrorResult {
    int32_t code = 0;
    std::string text;

    bool Failed() const { return code != 0; }
};

// Sets the code and the text, formatted with at most 255 characters.
void MakeErrorResult(ErrorResult& record, int32_t code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same, returned by value.
ErrorResult MakeErrorResult(int32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));
