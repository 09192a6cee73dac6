// Key presses and UTF-8 text turned into the game's 8-bit characters.
#include "platform/input/CharacterInput.h"

namespace platform {
namespace {

// The code points of bytes 0x80-0x9F; 0 where the code page leaves the byte unassigned.
constexpr char32_t kHighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

int ControlCharacterForKey(GameKey key) {
    switch (key) {
    case kKeyBackspace:
        return 8;
    case kKeyTab:
        return 9;
    case kKeyEnter:
    case kKeyNumpadEnter:
        return 13;
    case kKeyEscape:
        return 27;
    default:
        return 0;
    }
}

int CodePageCharacter(char32_t codePoint) {
    if ((codePoint >= 0x20 && codePoint < 0x7F) || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    if (codePoint == 0)
        return 0;
    for (int i = 0; i < 32; ++i) {
        if (kHighControlRange[i] == codePoint)
            return 0x80 + i;
    }
    return 0;
}

void AppendCodePageText(const char* utf8, std::string* out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        unsigned char lead = *p;
        int extra;
        char32_t cp;
        if (lead < 0x80) {
            extra = 0;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            ++p;
            continue;
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!valid)
            continue;
        int c = CodePageCharacter(cp);
        if (c != 0)
            out->push_back(static_cast<char>(c));
    }
}

} // namespace platform
