// Narrow text (the game's one-byte code page, Windows-1252) to and from the 16-bit wide characters that the
// peer session's names and addresses use. n is the size of the destination in characters; n = -1 means
// the source length plus one. The destination always ends with a zero at position n - 1 when the text is
// cut, or right after the text; with n = 0 (or below -1) nothing is written. Null pointers: nothing happens.
#pragma once

using WideChar = char16_t;

void AnsiToWide(WideChar* wide, const char* text, int n);
// Characters with no one-byte form become '?'.
void WideToAnsi(char* text, const WideChar* wide, int n);
// The same conversions; false when nothing could be written, the text was cut to fit, or (to narrow text)
// a character had no one-byte form.
bool AnsiToWideChecked(WideChar* wide, const char* text, int n);
bool WideToAnsiChecked(char* text, const WideChar* wide, int n);
