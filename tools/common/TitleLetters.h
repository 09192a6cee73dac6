// The block letters of the game's name on the launcher's splash picture and in the logo video: each letter
// of "KORVANE" on a grid of 5 columns by 7 rows.
#pragma once

namespace tools {

constexpr int kTitleLetterColumns = 5;
constexpr int kTitleLetterRows = 7;

// True where the letter is inked (column 0-4 from the left, row 0-6 from the top); false outside the grid
// and for any other letter.
bool TitleLetterPixel(char letter, int column, int row);

} // namespace tools
