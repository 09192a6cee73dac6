// The X display in whole-program tests: screenshots and picture files as pixels, windows found by name or
// title, and keys pressed in them with xdotool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Pixels of the X display (or a picture file) as rows of red, green and blue bytes, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
// The mean absolute difference of the colour channels between the w x h block of a at (ax, ay) and that
// of b at (bx, by); both blocks must lie within their pictures.
double MeanDifference(const Picture& a, int ax, int ay, const Picture& b, int bx, int by, int w, int h);
// The share (0 to 1) of the pixels of the w x h block at (x, y) whose red, green and blue bytes pass test.
template <typename Test> double Share(const Picture& picture, int x, int y, int w, int h, Test test) {
    int passed = 0;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            if (test(picture.At(column, row)))
                ++passed;
    return w > 0 && h > 0 ? static_cast<double>(passed) / (static_cast<double>(w) * h) : 0.0;
}
// The colour every start of korvane clears the frame to: sky preset 0's fog colour 0xBAD6E3 (the sky is
// loaded also where it is not shown), within a tolerance for the display's colour depth.
bool IsClearColour(const uint8_t* rgb);

// A screenshot of the whole display (ImageMagick's import). False when it could not be taken.
bool CaptureScreen(Picture& picture);
// A screenshot of one window (its id as FindWindow gives it), its own size. False when it could not be
// taken.
bool CaptureWindow(const std::string& window, Picture& picture);
// Any picture file ImageMagick reads (BMP, TGA, PNG...). False when it could not be read.
bool ReadPicture(const std::string& path, Picture& picture);
// Writes the picture as a PNG file "<name>.png" into the folder named by the environment variable
// KORVANE_E2E_FRAMES, for a person to look at what a test saw; nothing when it is not set.
void KeepFrame(const Picture& picture, const std::string& name);
// A TGA file read with the game's own decoder (both row orders as the header gives them). False when it
// could not be read.
bool ReadTgaPicture(const std::string& path, Picture& picture);
// A 24-bit uncompressed bitmap (the game's screenshots), read without ImageMagick. False when the file is
// not one.
bool ReadBitmap(const std::string& path, Picture& picture);

// The id of the first visible window whose name matches, or empty after the time limit.
std::string FindWindow(const std::string& name, int timeoutMs);

// Presses Enter in every top-level window with that exact title (message boxes are found this way, since
// xdotool's search misses them), after focusing it. Returns the ids of the windows found.
std::vector<std::string> PressEnterInWindows(const std::string& title);

// The id of the first window whose title is exactly this (UTF-8 titles too, which xdotool's own name
// search misses), or empty after the time limit.
std::string FindWindowByTitle(const std::string& title, int timeoutMs);

// Waits until the server shows the window (mapped and viewable): keys and the focus can only be given to
// a shown window. False after the time limit.
bool WaitUntilViewable(const std::string& id, int timeoutMs);

// Waits for korvane's video-mode dialog ("Выбор видеорежима") and presses a key in it: "Return" accepts,
// "Escape" cancels. False when the dialog did not appear in time.
bool AnswerVideoModeDialog(int timeoutMs, const std::string& key = "Return");

} // namespace e2e
