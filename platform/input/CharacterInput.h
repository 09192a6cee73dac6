// Character input as the game's character slot expects it: one byte per character in the game's 8-bit code
// page (Windows-1252), with the control characters a key press carries (8 backspace, 9 tab, 13 enter,
// 27 escape). Repeated presses of a held key repeat their character.
#pragma once

#include "platform/input/KeyCodes.h"

#include <string>

namespace platform {

// The control character of a key press, or 0 for keys that carry none.
int ControlCharacterForKey(GameKey key);

// The code-page byte of a Unicode code point, or 0 when the code page has none (control characters
// included: they come from the keys).
int CodePageCharacter(char32_t codePoint);

// Appends the code-page bytes of UTF-8 text; characters the code page lacks and malformed bytes are dropped.
void AppendCodePageText(const char* utf8, std::string* out);

} // namespace platform
