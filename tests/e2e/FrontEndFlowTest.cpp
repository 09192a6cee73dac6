// The front end as a new player meets it, under Xvfb, and the first mission it leads to: the main menu,
// Single Player, an empty profile list, Add, a name typed into the name box, Easy, OK into the campaign's
// introduction on the war map, Space into the level list; back through the lists with Esc and out with
// Exit, which ends the run with code 0. The cursor is driven as a hand does
// (tests/support/program/GameHand.h).
#include "platform/system/SettingsStore.h"
#include "tests/support/files/SmallFileSystem.h"
#include "tests/support/process/WaitUntil.h"
#include "tests/support/program/GameHand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using e2e::Pause;

bool IsSilent(const std::string& audio) {
    for (char c : audio)
        if (c != 0)
            return false;
    return true;
}

// The enemy's colour on the map, and what a fade leaves.
bool IsFlowRed(const uint8_t* p) {
    return p[0] > 150 && p[1] < 90 && p[2] < 90;
}
bool IsDark(const uint8_t* p) {
    return p[0] < 40 && p[1] < 40 && p[2] < 40;
}

using Clock = std::chrono::steady_clock;
using e2e::PauseUntil;

TEST(FrontEndFlow, ANewPlayerSeesTheIntroductionThenTheLevelListAndExitEndsTheRun) {
    e2e::HandRun run;
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    std::string window = e2e::ReachMainMenu(run);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(ReadText(run.work / "error.ini"), "");
    // The HUD's pictures and the screens were all loaded at start.
    EXPECT_NE(run.Log().find("|Finished Loading Interface Stuff\n"), std::string::npos);
    // The menu music plays from the first screen on, before anything was clicked.
    Pause(1000);
    EXPECT_FALSE(IsSilent(ReadText(run.Audio()))) << "the menu music is heard";

    ASSERT_TRUE(e2e::AddProfile(run, window, "Coast1")) << run.Log();
    // The new profile's file, in the run's own folder.
    ASSERT_TRUE(fs::exists(run.work / "Saved/Coast1.sps")) << run.Log();
    EXPECT_EQ(fs::file_size(run.work / "Saved/Coast1.sps"), 16u);

    // The menus give way to the campaign's introduction: the enemy island turns red at 10 s, the provinces
    // fall from 17 s on, the commander's line ends it after some 35 s.
    ASSERT_TRUE(run.Logged("|WarMapScreen: the introduction\n")) << run.Log();
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(run.LoggedCount("|UI: Activating dialog LevelSelect\n"), 0);
    const int w = 640, h = 480;
    e2e::Picture frames[3];
    double red[3] = {0, 0, 0};
    auto capture = [&](int i, const char* name) {
        if (!e2e::CaptureWindow(window, frames[i]) || frames[i].width != w || frames[i].height != h)
            return false;
        red[i] = e2e::Share(frames[i], 0, 0, w, h, IsFlowRed);
        e2e::KeepFrame(frames[i], name);
        return true;
    };
    PauseUntil(start, 2.0);
    ASSERT_TRUE(capture(0, "intro-start"));
    EXPECT_LT(red[0], 0.001) << "nothing red before the island turns";
    // The map runs on game time, which a loaded machine slows: each step is waited for.
    EXPECT_TRUE(e2e::WaitUntil(40000, [&] { return capture(1, "intro-island") && red[1] > 0.002; }))
        << "the enemy island turns red";
    // 20 s in (later where the machine is slow), the provinces falling one after another.
    PauseUntil(start, 20.0);
    EXPECT_TRUE(e2e::WaitUntil(40000, [&] { return capture(2, "intro-fall") && red[2] > 2 * red[1]; }))
        << "the provinces fall to the enemy";
    for (const e2e::Picture& frame : frames)
        EXPECT_LT(e2e::Share(frame, 0, 0, w, h, IsDark), 0.2) << "the map fills the view, the fade is over";
    EXPECT_GT(e2e::MeanDifference(frames[1], 0, 0, frames[2], 0, 0, w, h), 2.0) << "the provinces move";
    EXPECT_EQ(run.LoggedCount("|UI: Activating dialog LevelSelect\n"), 0) << "the introduction still runs";

    // Space ends it into the level list; the store remembers that it was shown.
    e2e::HoldKey(window, "space");
    ASSERT_TRUE(run.Logged("|UI: Activating dialog LevelSelect\n")) << run.Log();
    std::optional<platform::SettingValue> shown =
        platform::ReadSetting("Software\\Orvanta\\Korvane", "ShowIntro");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->intValue, 0u);

    // Esc goes back: LevelSelect's Cancel to the profiles, their Cancel to the main menu; Exit ends the run.
    e2e::Key(window, "Escape");
    ASSERT_TRUE(run.Logged("|UI: button 0 clicked CancelButton\n")) << run.Log();
    e2e::Key(window, "Escape");
    EXPECT_TRUE(e2e::ExitAtMainMenu(run, game, window, 2));
    // The run's profiles stay in its own folder.
    EXPECT_FALSE(fs::is_symlink(run.work / "Saved"));
}

// The add-player screen's OK refused a new player's save: ErrorMsg gives the reason as the save log does,
// and nothing goes on to the introduction or the level list.
void ExpectTheSaveRefused(e2e::HandRun& run, const std::string& name, const std::string& reason) {
    ASSERT_TRUE(run.Logged("|UI ErrorMsg: Player " + name + " could not be saved: " + reason + "\n"))
        << run.Log();
    EXPECT_TRUE(run.Logged("|Unable to create saved game file Saved\\" + name + ".sps: " + reason + "\n"));
    e2e::Pause(2000);
    EXPECT_EQ(run.LoggedCount("|WarMapScreen: the introduction\n"), 0) << run.Log();
    EXPECT_EQ(run.LoggedCount("|UI: Activating dialog LevelSelect\n"), 0) << run.Log();
}

// ErrorMsg's OK (Enter) leads back to the screen the save was made from.
void ExpectErrorMsgOkBackOnAddPlayer(e2e::HandRun& run, const std::string& window) {
    const int before = run.LoggedCount("|UI: Activating dialog AddPlayer\n");
    e2e::Key(window, "Return");
    EXPECT_TRUE(e2e::WaitUntil(10000, [&] {
        return run.LoggedCount("|UI: Activating dialog AddPlayer\n") > before;
    })) << run.Log();
}

// A saved-player folder that cannot take the new player's file: the add-player screen's OK shows ErrorMsg
// with the reason, nothing goes on to the introduction, and its OK returns to the add-player screen.
TEST(FrontEndFlow, ANewPlayerThatCannotBeSavedIsShownTheReasonOnItsScreen) {
    e2e::HandRun run;
    ASSERT_TRUE(WriteText(run.work / "Saved", "a file where the folder should be"));
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    std::string window = e2e::ReachMainMenu(run);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(e2e::AddProfile(run, window, "Coast1")) << run.Log();
    ASSERT_NO_FATAL_FAILURE(ExpectTheSaveRefused(run, "Coast1", "Not a directory"));
    ExpectErrorMsgOkBackOnAddPlayer(run, window);
    EXPECT_EQ(ReadText(run.work / "Saved"), "a file where the folder should be");
}

// The saved-player folder on a full disk: the new player is refused on the add-player screen with the
// system's reason, the screen stays, nothing is written and the profile made before stays whole.
TEST(FrontEndFlow, ANewPlayerOnAFullDiskIsShownTheReasonAndTheEarlierProfileStays) {
    e2e::HandRun run;
    SmallFileSystem disk(run.work / "Saved", 64);
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of the test's own could be mounted: " << disk.Error();
    // Coast1's profile as the game writes it: the version, no level yet, Easy, no deaths.
    const std::string earlier("\x01\x00\x34\x12\xff\xff\xff\xff\0\0\0\0\0\0\0\0", 16);
    ASSERT_TRUE(WriteText(run.work / "Saved/Coast1.sps", earlier));
    ASSERT_TRUE(disk.Fill());
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    std::string window = e2e::ReachMainMenu(run);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(e2e::AddProfile(run, window, "Coast2")) << run.Log();
    ASSERT_NO_FATAL_FAILURE(ExpectTheSaveRefused(run, "Coast2", "No space left on device"));
    e2e::Picture shown;
    if (e2e::CaptureWindow(window, shown))
        e2e::KeepFrame(shown, "full-disk-error");
    ExpectErrorMsgOkBackOnAddPlayer(run, window);
    EXPECT_EQ(ReadText(run.work / "Saved/Coast1.sps"), earlier);
    for (const auto& entry : fs::directory_iterator(run.work / "Saved"))
        EXPECT_TRUE(entry.path().filename() == "Coast1.sps" || entry.path().filename() == "filler")
            << entry.path();
}

// Recruit mission 1 from a new profile: the level list's OK starts the mission (after the briefing), the
// HUD fades in over the battlefield seen from the player's seat, and the mouse fires the gun. Holding fire
// lets the enemy through: the mission fails, and Retry (R) starts it again.
TEST(MissionFlow, ANewPlayersFirstMissionStartsFromTheLevelListAndFailsWhenTheGunIsSilent) {
    e2e::HandRun run;
    // Mission 1 as the campaign has it, but with its first wave to be shot down to the last plane within
    // 20 s in place of the bomber quota (whose bombers take some five minutes to bomb and fly out of
    // reach): a silent gun fails it as the wave's time runs out, after the hand has fired (some 11 s in).
    const std::string missions = "Missions/MissionsRecruit.ini";
    std::string waves = ReadText(run.work / missions);
    const size_t firstWave = waves.find("[Mission Wave]\r\ntime = 240\r\n");
    ASSERT_NE(firstWave, std::string::npos);
    waves.replace(firstWave + 16, 12, "time = 20\r\n");
    run.OverrideDataFile(missions, waves);
    const std::string special = "Missions/SpecialMissionsRecruit.ini";
    std::string text = ReadText(run.work / special);
    for (const char* line : {"mustKillUnit = 2, Bomber\r\n", "mustKillText = 1, Shoot down %d bombers\r\n",
                             "mustKillEverythingWave = 3\r\n"}) {
        size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        text.erase(at, std::strlen(line));
    }
    text.insert(text.find("[Mission 1]\r\n") + 13, "mustKillEverythingWave = 1\r\n");
    run.OverrideDataFile(special, text);
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    std::string window = e2e::ReachMainMenu(run);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(ReadText(run.work / "error.ini"), "");
    ASSERT_TRUE(e2e::ToTheLevelList(run, window, "Coast1")) << run.Log();
    // The first level is selected; OK goes on to the mission's briefing.
    ASSERT_TRUE(e2e::StartSelectedMission(run, window, 0)) << run.Log();
    // The mission fades in (its first seconds load the units and play the commander's line).
    Pause(8000);
    e2e::HoldFire(2000);
    Pause(500);
    std::string log = run.Log();
    EXPECT_EQ(log.find("Fatal"), std::string::npos) << log;
    EXPECT_EQ(ReadText(run.work / "error.ini"), "");
    // Still running: the game did not stop on the mission's data.
    int exitCode = -1;
    EXPECT_FALSE(game.WaitForExit(100, exitCode)) << log;
    e2e::Key(window, "F9");
    EXPECT_TRUE(e2e::WaitUntil(10000, [&] { return fs::exists(run.work / "screens/shot001.tga"); })) << log;

    // The gun falls silent: the first wave outlives its time, and the mission fails.
    ASSERT_TRUE(run.Logged("|UI: Activating dialog MissionFailed\n", 180000)) << run.Log();
    EXPECT_EQ(run.LoggedCount("|UI: Activating dialog Telegram\n"), 0) << "the player did not fall";
    EXPECT_EQ(run.LoggedCount("StartMission(mission=0"), 1);
    e2e::Key(window, "r");
    ASSERT_TRUE(e2e::WaitUntil(20000, [&] { return run.LoggedCount("StartMission(mission=0") == 2; }))
        << run.Log();
    EXPECT_EQ(run.LoggedCount("|UI: Activating dialog MissionFailed\n"), 1);
}

// The typed phrase "hop wagon" and Enter end the mission: the score screen opens and stays, since the Enter
// that ended the typing line is the line's, until the next key closes it.
TEST(MissionFlow, TheScoreScreenAfterTheTypedPhraseStaysUntilTheNextKey) {
    e2e::HandRun run;
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    std::string window = e2e::ReachMainMenu(run);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(e2e::ToTheLevelList(run, window, "Coast1")) << run.Log();
    ASSERT_TRUE(e2e::StartSelectedMission(run, window, 0)) << run.Log();
    ASSERT_TRUE(e2e::FinishMissionByPhrase(run, window)) << run.Log();
    Pause(3000);
    const std::string log = run.Log();
    const size_t opened = log.find("|UI: Activating dialog Scoring\n");
    ASSERT_NE(opened, std::string::npos);
    EXPECT_EQ(log.find("clicked OkButton", opened), std::string::npos) << log.substr(opened);
    EXPECT_EQ(log.find("|UI: Hiding\n", opened), std::string::npos) << log.substr(opened);
    e2e::Key(window, "Return");
    EXPECT_TRUE(e2e::WaitUntil(10000, [&] {
        return run.Log().find("|UI: button 0 clicked OkButton\n", opened) != std::string::npos;
    })) << run.Log().substr(opened);
    EXPECT_EQ(run.LoggedCount("|UI: Activating dialog Scoring\n"), 1);
}

} // namespace
