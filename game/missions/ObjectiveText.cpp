// The "%d" fields of objective and timed texts filled without printf.
#include "game/missions/ObjectiveText.h"

#include <cstdio>
#include <cstring>

std::string FormatObjectiveText(const std::string& text, const int* values, int count) {
    std::string out;
    int next = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[flags][width](d|i)
        size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ 0", text[j]))
            ++j;
        size_t widthStart = j;
        while (j < text.size() && j - widthStart < 3 && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j < text.size() && (text[j] == 'd' || text[j] == 'i') && next < count) {
            std::string spec = text.substr(i, j - i) + 'd';
            char field[48];
            std::snprintf(field, sizeof field, spec.c_str(), values[next++]);
            out += field;
            i = j + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}
