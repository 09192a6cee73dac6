// The campaign through the real program under Xvfb: a won province mission goes from the score screen to
// its newspaper page, then to the war map where the province is freed and the next one announced, then
// into the next mission; a second run deletes the profile. With every level open, the last province's
// mission runs into the victory and the credits.
#include "tests/support/program/GameHand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using e2e::Pause;
using Clock = std::chrono::steady_clock;
using e2e::PauseUntil;

bool IsRed(const uint8_t* p) {
    return p[0] > 150 && p[1] < 90 && p[2] < 90;
}

bool IsBlack(const uint8_t* p) {
    return p[0] < 12 && p[1] < 12 && p[2] < 12;
}

// The first seconds of a WAV file with the usual 44-byte header, as a WAV file of their own; empty when the
// text is no such file.
std::string FirstSecondsOfWave(const std::string& wave, double seconds) {
    if (wave.size() < 44 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(36, 4, "data") != 0)
        return "";
    uint32_t rate = 0;
    uint16_t align = 0;
    std::memcpy(&rate, wave.data() + 24, 4);
    std::memcpy(&align, wave.data() + 32, 2);
    const uint32_t size =
        std::min(static_cast<uint32_t>(wave.size() - 44), static_cast<uint32_t>(seconds * rate) * align);
    std::string cut = wave.substr(0, 44 + size);
    const uint32_t riff = 36 + size;
    std::memcpy(&cut[4], &riff, 4);
    std::memcpy(&cut[40], &size, 4);
    return cut;
}

// The rows the level list filled at its last opening ("|0: Coast Watch" ...).
std::vector<std::string> LastLevelRows(const std::string& log) {
    std::vector<std::string> rows;
    size_t at = log.rfind("|UI: Activating dialog LevelSelect\n");
    if (at == std::string::npos)
        return rows;
    for (int i = 0; i < 18; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "|%d: ", i);
        size_t row = log.find(key, at);
        if (row == std::string::npos)
            break;
        rows.push_back(log.substr(row + 1, log.find('\n', row) - row - 1));
    }
    return rows;
}

TEST(CampaignFlow, AWonProvinceShowsItsFrontPageThenTheWarMapThenTheNextMission) {
    e2e::HandRun run;
    {
        e2e::ChildProcess game = run.Start();
        ASSERT_TRUE(game.Started());
        std::string window = e2e::ReachMainMenu(run);
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(e2e::ToTheLevelList(run, window, "Coast1")) << run.Log();
        ASSERT_TRUE(e2e::StartSelectedMission(run, window, 0)) << run.Log();
        ASSERT_TRUE(e2e::FinishMissionByPhrase(run, window)) << run.Log();

        // The score screen's OK: the front page of the freed province spins in over the battlefield.
        const Clock::time_point shown = Clock::now();
        e2e::Key(window, "Return", 0);
        e2e::Picture turning, page, composed;
        PauseUntil(shown, 0.8);
        ASSERT_TRUE(e2e::CaptureWindow(window, turning));
        const double turningTakenBy = std::chrono::duration<double>(Clock::now() - shown).count();
        e2e::KeepFrame(turning, "newspaper-1s");
        PauseUntil(shown, 3.0);
        ASSERT_TRUE(e2e::CaptureWindow(window, page));
        e2e::KeepFrame(page, "newspaper-3s");
        ASSERT_TRUE(run.Logged("|NewspaperSplash::Show(0)\n")) << run.Log();
        ASSERT_EQ(page.width, 640);
        ASSERT_EQ(page.height, 480);
        ASSERT_TRUE(e2e::ReadTgaPicture(
            std::string(KORVANE_GAME_DIR) + "/../generated/newspapers/Special Mission 01.tga", composed));
        ASSERT_EQ(composed.width, 512);
        ASSERT_EQ(composed.height, 384);
        // From 2 s on the whole page stands upright at the centre; around it the battlefield.
        EXPECT_LT(e2e::MeanDifference(page, 64, 48, composed, 0, 0, 512, 384), 12.0);
        EXPECT_GT(e2e::MeanDifference(page, 0, 0, composed, 0, 0, 64, 48), 12.0)
            << "the battlefield around it";
        // Still turning at 0.8 s; a machine so busy that the picture was not taken before 1.8 s shows
        // nothing of that.
        if (turningTakenBy < 1.8)
            EXPECT_GT(e2e::MeanDifference(turning, 64, 48, composed, 0, 0, 512, 384), 30.0)
                << "still turning";
        else
            std::printf("the picture of the turning page was taken only after %.1f s\n", turningTakenBy);
        EXPECT_LT(e2e::Share(page, 0, 0, 64, 480, IsBlack), 0.5) << "the battlefield, not black";

        // A key press fades the page and the screen to black; the war map shows the province freed.
        e2e::Key(window, "p");
        ASSERT_TRUE(run.Logged("|WarMapScreen: province 0, Northmarsh\n", 20000)) << run.Log();
        std::vector<e2e::Picture> views;
        const Clock::time_point mapShown = Clock::now();
        for (int i = 0; i < 40 && run.LoggedCount("|WarMapScreen: Northmarsh freed, Greywick next\n") == 0;
             ++i) {
            PauseUntil(mapShown, 1.0 + i);
            views.emplace_back();
            ASSERT_TRUE(e2e::CaptureWindow(window, views.back()));
            e2e::KeepFrame(views.back(), "warmap-" + std::to_string(i + 1) + "s");
        }
        ASSERT_TRUE(run.Logged("|WarMapScreen: Northmarsh freed, Greywick next\n", 10000)) << run.Log();
        // The view's centre: the freed province, pale under its own flag, then the next one, still the
        // enemy's.
        ASSERT_GE(views.size(), 2u);
        EXPECT_GT(e2e::MeanDifference(views.front(), 0, 0, views.back(), 0, 0, 640, 480), 1.0) << "it rises";
        auto centreRed = [](const e2e::Picture& view) { return e2e::Share(view, 250, 180, 140, 110, IsRed); };
        double palest = 1;
        for (const e2e::Picture& view : views)
            palest = std::min(palest, centreRed(view));
        EXPECT_LT(palest, 0.05) << "the freed province at the centre";
        e2e::Picture map;
        EXPECT_TRUE(e2e::WaitUntil(20000, [&] {
            return e2e::CaptureWindow(window, map) && centreRed(map) > 0.2;
        })) << "the camera pans to the next province";
        e2e::KeepFrame(map, "warmap-next");
        // No briefing: Space goes straight into the next mission.
        e2e::HoldKey(window, "space");
        ASSERT_TRUE(run.Logged("StartMission(mission=1,", 20000)) << run.Log();
        EXPECT_EQ(run.LoggedCount("|UI: Activating dialog Objectives\n"), 1) << run.Log();

        // Esc and AbortMission (A): the level list now lists the two levels played.
        ASSERT_TRUE(e2e::AbortToTheLevelList(run, window)) << run.Log();
        ASSERT_EQ(run.LoggedCount("|UI: Activating dialog LevelSelect\n"), 2) << run.Log();
        Pause(500);
        EXPECT_EQ(LastLevelRows(run.Log()), (std::vector<std::string>{"0: Coast Watch", "1: Morning Raid"}));
        EXPECT_EQ(fs::file_size(run.work / "Saved/Coast1.sps"), 20u) << "the first level's score is kept";
        e2e::Key(window, "Escape");
        e2e::Key(window, "Escape");
        EXPECT_TRUE(e2e::ExitAtMainMenu(run, game, window, 2));
    }

    // A second run in the same folder lists the profile; Delete and OK remove it; Exit ends with 0.
    run.logNumber = 2;
    e2e::ChildProcess again = run.Start();
    ASSERT_TRUE(again.Started());
    std::string window = e2e::ReachMainMenu(run);
    ASSERT_FALSE(window.empty());
    e2e::Key(window, "s");
    ASSERT_TRUE(run.Logged("|UI: Activating dialog NameEntry\n")) << run.Log();
    // Delete (320, 352, 240 x 40), the first name selected.
    e2e::ClickAt(window, 440, 372);
    ASSERT_TRUE(run.Logged("|UI: Activating dialog DeleteChar\n")) << run.Log();
    e2e::Key(window, "Return");
    ASSERT_TRUE(e2e::WaitUntil(10000, [&] { return !fs::exists(run.work / "Saved/Coast1.sps"); }))
        << run.Log();
    e2e::Key(window, "Escape");
    EXPECT_TRUE(e2e::ExitAtMainMenu(run, again, window, 2));
}

} // namespace

// With every level open, the last province's mission won runs past its page and the map into the victory
// picture with the president's speech, then the credits; Space returns to the main menu. The run's copy of
// the speech is its first 30 s (of 34): the picture is in from 25 s on, and the credits follow the speech.
TEST(CampaignFlow, TheLastProvinceWonRunsIntoTheVictoryAndTheCredits) {
    e2e::HandRun run;
    run.Set("ShowAllLevels", 1);
    const std::string speech = "Sounds/Dialogue/President/VM01.wav";
    const std::string shorter = FirstSecondsOfWave(ReadText(run.work / speech), 30);
    ASSERT_FALSE(shorter.empty()) << speech;
    run.OverrideDataFile(speech, shorter);
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    std::string window = e2e::ReachMainMenu(run);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(e2e::ToTheLevelList(run, window, "Coast1")) << run.Log();
    // Down the list a page at a time (LevelDown at 490, 240), then a click below its rows (the list's box
    // ends at 264, its eight rows at 248) takes the last. Each step of the cursor goes on once the game has
    // read it.
    ASSERT_TRUE(e2e::WaitUntil(60000, [&] {
        e2e::ClickAt(window, 502, 252, true);
        e2e::ClickAt(window, 310, 256, true);
        return run.LoggedCount("clicked listbox LevelList item 17\n") > 0;
    })) << run.Log();
    ASSERT_TRUE(e2e::StartSelectedMission(run, window, 17)) << run.Log();
    ASSERT_TRUE(e2e::FinishMissionByPhrase(run, window)) << run.Log();
    e2e::Key(window, "Return");
    ASSERT_TRUE(run.Logged("|NewspaperSplash::Show(11)\n")) << run.Log();
    Pause(2500);
    e2e::Key(window, "p");
    ASSERT_TRUE(run.Logged("|WarMapScreen: province 11, Stormhaven\n", 20000)) << run.Log();
    // The last province's view is not left by a key: it runs on into the victory.
    e2e::HoldKey(window, "space");
    ASSERT_TRUE(run.Logged("|WarMapScreen: victory\n", 60000)) << run.Log();
    const Clock::time_point victory = Clock::now();
    EXPECT_EQ(run.LoggedCount("StartMission(mission="), 1) << "no next mission";
    // The celebration ends, the speech begins; the picture fades in 24 to 25 s into it and stays until the
    // speech ends, when the credits begin. The view is taken from 24 s on until it shows the picture (on a
    // busy machine the speech can begin several seconds late).
    e2e::Picture drawn;
    ASSERT_TRUE(e2e::ReadTgaPicture(std::string(KORVANE_GAME_DIR) + "/WWIIVictory.tga", drawn));
    ASSERT_EQ(drawn.width, 512);
    // The 512 x 512 picture at the centre of the 640 x 480 view: its middle 480 rows.
    auto fromPicture = [&](const e2e::Picture& view) {
        return e2e::MeanDifference(view, 64, 0, drawn, 0, 16, 512, 480);
    };
    PauseUntil(victory, 24.0);
    e2e::Picture picture;
    bool creditsBegun = false;
    do {
        creditsBegun = run.LoggedCount("|WarMapScreen: the credits\n") > 0;
        ASSERT_TRUE(e2e::CaptureWindow(window, picture));
    } while (fromPicture(picture) >= 16.0 && !creditsBegun &&
             Clock::now() - victory < std::chrono::seconds(60));
    std::printf("the victory picture taken %.1f s after the victory\n",
                std::chrono::duration<double>(Clock::now() - victory).count());
    e2e::KeepFrame(picture, "victory");
    EXPECT_LT(fromPicture(picture), 16.0) << (creditsBegun ? "the credits began first" : "");

    ASSERT_TRUE(run.Logged("|WarMapScreen: the credits\n", 60000)) << run.Log();
    // White lines on black, rising from below: the view is taken until it shows them, 8 s on at the latest.
    auto isWhite = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200; };
    const Clock::time_point rolling = Clock::now();
    e2e::Picture credits;
    do {
        Pause(500);
        ASSERT_TRUE(e2e::CaptureWindow(window, credits));
    } while (!(e2e::Share(credits, 0, 0, 640, 480, IsBlack) > 0.8 &&
               e2e::Share(credits, 0, 0, 640, 480, isWhite) > 0.002) &&
             Clock::now() - rolling < std::chrono::seconds(8));
    e2e::KeepFrame(credits, "credits");
    EXPECT_GT(e2e::Share(credits, 0, 0, 640, 480, IsBlack), 0.8);
    EXPECT_GT(e2e::Share(credits, 0, 0, 640, 480, isWhite), 0.002);
    const int menus = run.LoggedCount("|UI: Activating dialog MainMenu\n");
    // Space ends the credits into the main menu.
    e2e::HoldKey(window, "space");
    EXPECT_TRUE(e2e::ExitAtMainMenu(run, game, window, menus + 1));
}
