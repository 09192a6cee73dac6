// Conversions between the one-byte code page (Windows-1252) and 16-bit wide characters.
#include "engine/text/TextConversion.h"

#include <cstring>

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five bytes that have no character.
constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t ByteToWide(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F) {
        char16_t w = kHighControls[c - 0x80];
        return w ? w : c;
    }
    return c;
}

// The byte of a wide character, or 0 when it has none.
unsigned char WideToByte(char16_t w) {
    if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) {
        return static_cast<unsigned char>(w);
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == w || (kHighControls[i] == 0 && w == 0x80 + i)) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return 0;
}

size_t WideLength(const WideChar* wide) {
    size_t n = 0;
    while (wide[n]) {
        ++n;
    }
    return n;
}

// Converts up to size - 1 characters and terminates; returns false when the text was cut.
template <typename Out, typename In, typename Convert>
bool ConvertText(Out* out, const In* in, size_t sourceLength, int n, Convert convert) {
    size_t size = n == -1 ? sourceLength + 1 : static_cast<size_t>(n);
    size_t count = sourceLength < size - 1 ? sourceLength : size - 1;
    for (size_t i = 0; i < count; ++i) {
        out[i] = convert(in[i]);
    }
    out[count] = 0;
    out[size - 1] = 0;
    return count == sourceLength;
}

bool AnsiToWideImpl(WideChar* wide, const char* text, int n) {
    if (!wide || !text || n == 0 || n < -1) {
        return false;
    }
    return ConvertText(wide, text, std::strlen(text), n,
                       [](char c) { return ByteToWide(static_cast<unsigned char>(c)); });
}

bool WideToAnsiImpl(char* text, const WideChar* wide, int n) {
    if (!wide || !text || n == 0 || n < -1) {
        return false;
    }
    bool allMapped = true;
    bool whole = ConvertText(text, wide, WideLength(wide), n, [&](WideChar w) {
        unsigned char c = WideToByte(w);
        if (!c) {
            allMapped = false;
            c = '?';
        }
        return static_cast<char>(c);
    });
    return whole && allMapped;
}

} // namespace

void AnsiToWide(WideChar* wide, const char* text, int n) {
    AnsiToWideImpl(wide, text, n);
}

void WideToAnsi(char* text, const WideChar* wide, int n) {
    WideToAnsiImpl(text, wide, n);
}

bool AnsiToWideChecked(WideChar* wide, const char* text, int n) {
    return AnsiToWideImpl(wide, text, n);
}

bool WideToAnsiChecked(char* text, const WideChar* wide, int n) {
    return WideToAnsiImpl(text, wide, n);
}
