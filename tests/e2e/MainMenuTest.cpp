// The main menu of the sample data set under Xvfb: it shows with its buttons, the cursor follows xdotool's
// mouse moves, the hovered button lights up, and a click plays the click sound (caught by SDL's disk audio
// driver) and reaches the dialog.
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A windowed 640 x 480 run whose sound goes to a file (SDL's disk audio driver).
struct MenuRun : e2e::GameRun {
    MenuRun() {
        UseDiskAudio();
        SetWindowed640();
        // One mouse count moves the cursor one pixel.
        Set("MouseSpeed", 50);
    }
};

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const e2e::Picture& picture, int x, int y) {
    const uint8_t* p = picture.At(x, y);
    return {p[0], p[1], p[2]};
}

// The top-left corner of the pure white pixels (the cursor's arrow), or -1, -1 when there are none.
std::pair<int, int> FindCursor(const e2e::Picture& picture) {
    int left = -1, top = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            Rgb p = PixelAt(picture, x, y);
            if (p.r == 255 && p.g == 255 && p.b == 255) {
                if (left < 0 || x < left)
                    left = x;
                if (top < 0 || y < top)
                    top = y;
            }
        }
    return {left, top};
}

// Takes the game's own screenshot (F9) and reads it; shots are numbered from 1.
bool Shoot(MenuRun& run, const std::string& window, int number, e2e::Picture& picture) {
    char name[32];
    std::snprintf(name, sizeof name, "screens/shot%03d.tga", number);
    std::string path = run.work / name;
    e2e::RunCommand("xdotool windowfocus " + window + " key F9 2>/dev/null");
    if (!e2e::WaitUntil(15000, [&] { return fs::exists(path) && fs::file_size(path) > 54; }))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return e2e::ReadPicture("bmp:" + path, picture);
}

// Moves the pointer to (x, y) of the window; the game puts it back at the centre each frame, so the cursor
// moves by the distance from the centre.
void MoveFromCentre(const std::string& window, int dx, int dy) {
    e2e::RunCommand("xdotool mousemove --window " + window + " " + std::to_string(320 + dx) + " " +
                    std::to_string(240 + dy) + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

bool IsSilent(const std::string& audio, size_t from, size_t to) {
    for (size_t i = from; i < to && i < audio.size(); ++i)
        if (audio[i] != 0)
            return false;
    return true;
}

TEST(MainMenu, ShowsFollowsTheMouseLightsTheHoveredButtonAndClicks) {
    MenuRun run;
    // Without the menu music, so that the click is what breaks the silence.
    fs::remove(run.work / "Sounds");
    fs::create_directory(run.work / "Sounds");
    for (const auto& entry : fs::directory_iterator(std::string(KORVANE_GAME_DIR) + "/Sounds"))
        if (entry.path().filename() != "UI Music.wav")
            fs::create_symlink(entry.path(), run.work / "Sounds" / entry.path().filename());
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000, "Return")) << ReadText(run.Output());
    ASSERT_TRUE(e2e::WaitUntil(30000, [&] { return run.Log().find("|Load time = ") != std::string::npos; }))
        << run.Log();
    EXPECT_NE(run.Log().find("|UI: Activating dialog MainMenu\n"), std::string::npos);
    // The whole sample data set read without a data error.
    EXPECT_TRUE(fs::exists(run.work / "error.ini"));
    EXPECT_EQ(ReadText(run.work / "error.ini"), "");
    std::string window = e2e::FindWindow("^Korvane$", 5000);
    ASSERT_FALSE(window.empty());
    // The pointer's first move only tells the game where it is.
    e2e::RunCommand("xdotool windowfocus --sync " + window + " 2>/dev/null");
    MoveFromCentre(window, 0, 0);

    // The menu: sky at the top, sand at the bottom, four buttons; the cursor starts at the centre, on the
    // Multiplayer button (200..440 x 230..270), which is lit (deep blue under a gold frame, so that the gold
    // caption stands out); Single Player (170..210) is not.
    e2e::Picture first;
    ASSERT_TRUE(Shoot(run, window, 1, first)) << run.Log();
    ASSERT_EQ(first.width, 640);
    Rgb sky = PixelAt(first, 20, 20), sand = PixelAt(first, 20, 470);
    EXPECT_GT(sky.b, sky.r + 80) << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_GT(sand.r, 200);
    EXPECT_LT(sand.b, 160);
    Rgb singleBefore = PixelAt(first, 210, 190), multiBefore = PixelAt(first, 210, 250);
    Rgb exitButton = PixelAt(first, 210, 370);
    EXPECT_EQ(singleBefore.b, exitButton.b) << "two buttons in their normal state look alike";
    EXPECT_LT(multiBefore.b + 40, singleBefore.b) << "the hovered button is lit";
    std::pair<int, int> cursor = FindCursor(first);
    EXPECT_NEAR(cursor.first, 320, 3);
    EXPECT_NEAR(cursor.second, 240, 3);

    // Up by 45: the cursor follows onto Single Player, which lights while Multiplayer goes back.
    MoveFromCentre(window, 0, -45);
    e2e::Picture second;
    ASSERT_TRUE(Shoot(run, window, 2, second));
    std::pair<int, int> moved = FindCursor(second);
    EXPECT_NEAR(moved.first, cursor.first, 3);
    EXPECT_NEAR(moved.second, cursor.second - 45, 6);
    Rgb singleAfter = PixelAt(second, 210, 190), multiAfter = PixelAt(second, 210, 250);
    EXPECT_LT(singleAfter.b + 40, singleBefore.b);
    EXPECT_EQ(multiAfter.b, exitButton.b);

    // A click: silence before it, the click sound after it, and the click reaches the dialog.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    size_t before = fs::file_size(run.Audio());
    size_t quietWindow = 44100 * 4 / 2; // half a second of 16-bit stereo at 44.1 kHz
    std::string audio = ReadText(run.Audio());
    EXPECT_TRUE(IsSilent(audio, before > quietWindow ? before - quietWindow : 0, before));
    // The game reads the button's state once a frame: hold it as a hand does.
    e2e::RunCommand("xdotool mousedown 1 sleep 0.3 mouseup 1 2>/dev/null");
    ASSERT_TRUE(e2e::WaitUntil(10000, [&] {
        return run.Log().find("|UI: button 0 clicked SinglePlayerButton\n") != std::string::npos;
    })) << run.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    audio = ReadText(run.Audio());
    EXPECT_GT(audio.size(), before);
    EXPECT_FALSE(IsSilent(audio, before, audio.size())) << "the click is heard";

    ::kill(game.Pid(), SIGTERM);
    int exitCode = -1;
    EXPECT_TRUE(game.WaitForExit(15000, exitCode));
    EXPECT_TRUE(e2e::EndedOnSigterm(exitCode)) << exitCode;
}

} // namespace
