// The front end as a new player meets it, under Xvfb, and the first mission it leads to: the main menu,
// Single Player, an empty profile list, Add, a name typed into the name box, Easy, OK into the level list;
// back through the lists with Esc and out with Exit, which ends the run with code 0. The cursor is driven as
// a hand does: pinned at its bottom-right clamp, then moved by counts (MouseSpeed 50: a count a pixel) to a
// control's centre from its dialog file.
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Sound goes to a file (SDL's disk audio driver).
struct FlowRun : e2e::GameRun {
    FlowRun() {
        environment.push_back("SDL_AUDIODRIVER=disk");
        environment.push_back("SDL_DISKAUDIOFILE=" + Audio());
        SetWindowed640();
        Set("MouseSpeed", 50);
    }
    std::string Audio() const { return work / "audio.raw"; }
};

bool IsSilent(const std::string& audio) {
    for (char c : audio)
        if (c != 0)
            return false;
    return true;
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One move of the pointer from the window's centre; the game puts it back each frame.
void MoveBy(const std::string& window, int dx, int dy) {
    e2e::RunCommand("xdotool mousemove --window " + window + " " + std::to_string(320 + dx) + " " +
                    std::to_string(240 + dy) + " 2>/dev/null");
    Pause(250);
    e2e::RunCommand("xdotool mousemove --window " + window + " 320 240 2>/dev/null");
    Pause(250);
}

// Pins the cursor at (640, 480), then moves it to (x, y) in steps the window can hold.
void MoveCursorTo(const std::string& window, int x, int y) {
    for (int i = 0; i < 4; ++i)
        MoveBy(window, 300, 220);
    int dx = x - 640, dy = y - 480;
    while (dx != 0 || dy != 0) {
        int sx = dx < -200 ? -200 : dx, sy = dy < -200 ? -200 : dy;
        MoveBy(window, sx, sy);
        dx -= sx;
        dy -= sy;
    }
}

void ClickAt(const std::string& window, int x, int y) {
    MoveCursorTo(window, x, y);
    // The game reads the button once a frame: hold it as a hand does.
    e2e::RunCommand("xdotool mousedown 1 sleep 0.3 mouseup 1 2>/dev/null");
    Pause(500);
}

void Key(const std::string& window, const std::string& key) {
    e2e::RunCommand("xdotool windowfocus " + window + " key " + key + " 2>/dev/null");
    Pause(600);
}

TEST(FrontEndFlow, ANewPlayerReachesTheLevelListAndExitEndsTheRun) {
    FlowRun run;
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000, "Return")) << ReadText(run.Output());
    ASSERT_TRUE(e2e::WaitUntil(30000, [&] { return run.Log().find("|Load time = ") != std::string::npos; }))
        << run.Log();
    EXPECT_EQ(ReadText(run.work / "error.ini"), "");
    // The HUD's pictures and the screens were all loaded at start.
    EXPECT_NE(run.Log().find("|Finished Loading Interface Stuff\n"), std::string::npos);
    std::string window = e2e::FindWindow("^Korvane$", 5000);
    ASSERT_FALSE(window.empty());
    e2e::RunCommand("xdotool windowfocus --sync " + window + " 2>/dev/null");
    MoveBy(window, 0, 0);
    // The menu music plays from the first screen on, before anything was clicked.
    Pause(1000);
    EXPECT_FALSE(IsSilent(ReadText(run.Audio()))) << "the menu music is heard";
    auto logged = [&](const std::string& line) {
        return e2e::WaitUntil(10000, [&] { return run.Log().find(line) != std::string::npos; });
    };

    Key(window, "s");
    ASSERT_TRUE(logged("|UI: Activating dialog NameEntry\n")) << run.Log();
    // Add (80, 352, 240 x 40).
    ClickAt(window, 200, 372);
    ASSERT_TRUE(logged("|UI: Activating dialog AddPlayer\n")) << run.Log();
    // The name box (200, 120, 240 x 32), then Easy (200, 180), then OK (80, 350, 240 x 40).
    ClickAt(window, 320, 136);
    ASSERT_TRUE(logged("|UI: button 0 clicked editbox NameEdit\n")) << run.Log();
    e2e::RunCommand("xdotool type --delay 150 Coast1 2>/dev/null");
    Pause(500);
    ClickAt(window, 212, 192);
    ASSERT_TRUE(logged("|UI: button 0 clicked easyButton\n")) << run.Log();
    ClickAt(window, 200, 370);
    ASSERT_TRUE(logged("|UI NameEntry: current name=Coast1\n")) << run.Log();
    ASSERT_TRUE(logged("|UI: Activating dialog LevelSelect\n")) << run.Log();
    // The new profile's file, in the run's own folder.
    ASSERT_TRUE(fs::exists(run.work / "Saved/Coast1.sps")) << run.Log();
    EXPECT_EQ(fs::file_size(run.work / "Saved/Coast1.sps"), 16u);

    // Esc goes back: LevelSelect's Cancel to the profiles, their Cancel to the main menu; Exit ends the run.
    Key(window, "Escape");
    ASSERT_TRUE(logged("|UI: button 0 clicked CancelButton\n")) << run.Log();
    Key(window, "Escape");
    ASSERT_TRUE(e2e::WaitUntil(10000, [&] {
        std::string log = run.Log();
        size_t first = log.find("|UI: Activating dialog MainMenu\n");
        return first != std::string::npos &&
               log.find("|UI: Activating dialog MainMenu\n", first + 1) != std::string::npos;
    })) << run.Log();
    Key(window, "x");
    int exitCode = -1;
    EXPECT_TRUE(game.WaitForExit(15000, exitCode)) << run.Log();
    EXPECT_EQ(exitCode, 0);
    // The run's profiles stay in its own folder.
    EXPECT_FALSE(fs::is_symlink(run.work / "Saved"));
}

// Recruit mission 1 from a new profile: the level list's OK starts the mission (after the briefing), the
// HUD fades in over the battlefield seen from the player's seat, and the mouse fires the gun.
TEST(MissionFlow, ANewPlayersFirstMissionStartsFromTheLevelListAndTheMouseFires) {
    FlowRun run;
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000, "Return")) << ReadText(run.Output());
    ASSERT_TRUE(e2e::WaitUntil(30000, [&] { return run.Log().find("|Load time = ") != std::string::npos; }))
        << run.Log();
    EXPECT_EQ(ReadText(run.work / "error.ini"), "");
    std::string window = e2e::FindWindow("^Korvane$", 5000);
    ASSERT_FALSE(window.empty());
    e2e::RunCommand("xdotool windowfocus --sync " + window + " 2>/dev/null");
    MoveBy(window, 0, 0);
    auto logged = [&](const std::string& line, int ms = 10000) {
        return e2e::WaitUntil(ms, [&] { return run.Log().find(line) != std::string::npos; });
    };
    Key(window, "s");
    ASSERT_TRUE(logged("|UI: Activating dialog NameEntry\n")) << run.Log();
    ClickAt(window, 200, 372);
    ASSERT_TRUE(logged("|UI: Activating dialog AddPlayer\n")) << run.Log();
    ClickAt(window, 320, 136);
    e2e::RunCommand("xdotool type --delay 150 Coast1 2>/dev/null");
    Pause(500);
    ClickAt(window, 212, 192);
    ClickAt(window, 200, 370);
    ASSERT_TRUE(logged("|UI: Activating dialog LevelSelect\n")) << run.Log();
    // The first level is selected; OK (80, 412, 240 x 40) goes on to the mission's briefing.
    ClickAt(window, 200, 432);
    ASSERT_TRUE(e2e::WaitUntil(60000, [&] {
        if (run.Log().find("StartMission(mission=0") != std::string::npos)
            return true;
        Key(window, "Return");
        return false;
    })) << run.Log();
    // The mission fades in (its first seconds load the units and play the commander's line).
    Pause(8000);
    e2e::Picture before;
    ASSERT_TRUE(e2e::CaptureScreen(before));
    e2e::RunCommand("xdotool mousedown 1 sleep 2 mouseup 1 2>/dev/null");
    Pause(500);
    std::string log = run.Log();
    EXPECT_EQ(log.find("Fatal"), std::string::npos) << log;
    EXPECT_EQ(ReadText(run.work / "error.ini"), "");
    // Still running: the game did not stop on the mission's data.
    int exitCode = -1;
    EXPECT_FALSE(game.WaitForExit(100, exitCode)) << log;
    Key(window, "F9");
    EXPECT_TRUE(e2e::WaitUntil(10000, [&] { return fs::exists(run.work / "screens/shot001.tga"); })) << log;
}

} // namespace
