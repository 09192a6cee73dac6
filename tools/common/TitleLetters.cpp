// The seven letters of the name, one text per row.
#include "tools/common/TitleLetters.h"

namespace tools {

namespace {

struct Letter {
    char letter;
    const char* rows[kTitleLetterRows];
};

const Letter kLetters[] = {
    {'K', {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'V', {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."}},
    {'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
    {'N', {"X...X", "XX..X", "X.X.X", "X.X.X", "X..XX", "X...X", "X...X"}},
    {'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
};

} // namespace

bool TitleLetterPixel(char letter, int column, int row) {
    if (column < 0 || column >= kTitleLetterColumns || row < 0 || row >= kTitleLetterRows)
        return false;
    for (const Letter& l : kLetters)
        if (l.letter == letter)
            return l.rows[row][column] == 'X';
    return false;
}

} // namespace tools
