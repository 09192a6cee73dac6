// Every screen of the game at 800 x 600, reached as a player reaches it with the pointer and the keys: the
// dialogs' layouts are centred on the larger screen, so each click lands at the layout's place shifted by
// (80, 60). Each screen is kept as a picture when KORVANE_E2E_FRAMES names a folder, for a person to look
// at. The lobby is hosted on the game's fixed port, in a network of the test's own.
#include "platform/headless/PrivateNetwork.h"
#include "tests/support/files/Files.h"
#include "tests/support/process/WaitUntil.h"
#include "tests/support/program/BeachRun.h"
#include "tests/support/program/GameHand.h"
#include "tests/support/program/GameMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using e2e::Machine;
using e2e::Pause;

constexpr int kOffsetX = 80;
constexpr int kOffsetY = 60;

// A mission of one wave of the given seconds.
std::string OneWaveOf(const char* name, const char* units, int seconds) {
    std::string mission = e2e::OneWaveMission(name, units);
    mission.replace(mission.find("time = 60"), 9, "time = " + std::to_string(seconds));
    return mission;
}

// Three missions: one the typed phrase ends, one whose only wave must be shot down within 5 s (a silent
// gun fails it), one whose player has 1 point of health under fighters and patrol boats.
const std::string kTourMissions =
    e2e::OneWaveMission("Coast Watch", "airplaneType = 2, 0, Fighter") + "\n" +
    OneWaveOf("Lost Patrol", "airplaneType = 1, 0, Fighter", 5) + "\n" +
    "[Mission]\nname = Last Stand\nplayerHealth = 1\ngunType = 2000, 30cal Machine Gun\n"
    "resupplyHealth = [25, 40]\nresupplyAmmo = [30, 50]\nresupplyMaxUnits = 0\nresupplyFreq = [40, 60]\n"
    "[Mission Wave]\ntime = 240\nairplaneType = 4, 0, Fighter\nboatType = 2, 0, Patrol Boat\n";
const char* const kTourSpecialMissions = "[Mission 2]\nmustKillEverythingWave = 1\n";

// The patrol boats start nearer the island and fire at cruising speed (the sample's fire only in their
// pauses, which may take a minute and more to come), so that the last mission's player falls soon. Every
// machine of the lobby has the host's data.
void NearerPatrolBoats(e2e::GameRun& run) {
    run.OverrideDataFile(
        "Boats.ini",
        e2e::EditedRecord(
            ReadText(run.work / "Boats.ini"), "Patrol Boat",
            {{"startDist = 12000\r\nrange = 4000, 14000\r\n", "startDist = 1\r\nrange = 3000, 7000\r\n"},
             {"speedThresholdForGuns = 400\r\n", "speedThresholdForGuns = 800\r\n"}}));
}

struct Tour {
    Machine& m;
    int shots = 0;

    // A click at a place of the 640 x 480 layout.
    void Click(int x, int y) const { m.ClickAt(x + kOffsetX, y + kOffsetY); }
    bool Opened(const std::string& dialog, size_t times = 1, int ms = 60000) const {
        return m.LoggedTimes("|UI: Activating dialog " + dialog + "\n", times, ms);
    }
    // How often the screen opened so far.
    size_t Times(const std::string& dialog) const {
        return e2e::Count(m.Log(), "|UI: Activating dialog " + dialog + "\n");
    }
    void KeyUntil(const std::string& key, int pauseMs) const {
        m.Use();
        e2e::Key(m.window, key, pauseMs);
    }
    // The window as it stands, kept under a numbered name. settleMs: the time the screen is given first to
    // finish drawing (its fades, lists and news) for a person who looks at the picture; waited only when the
    // pictures are kept.
    void Keep(const std::string& name, int settleMs = 0) {
        const char* frames = std::getenv("KORVANE_E2E_FRAMES");
        if (frames && *frames)
            Pause(settleMs);
        m.Use();
        e2e::Picture picture;
        ASSERT_TRUE(e2e::CaptureWindow(m.window, picture));
        EXPECT_EQ(picture.width, 800);
        EXPECT_EQ(picture.height, 600);
        ++shots;
        e2e::KeepFrame(picture, (shots < 10 ? "0" : "") + std::to_string(shots) + "-" + name);
    }
    // Empties the edit box at the layout's place and types the text.
    void Retype(int x, int y, const std::string& text) const {
        Click(x, y);
        m.Use();
        e2e::RunCommand("xdotool key --repeat 26 --delay 40 BackSpace 2>/dev/null");
        m.Type(text);
    }
};

TEST(MultiplayerScreenTour, EveryScreenOpensAt800x600WhereItsControlsAre) {
    // A network of the test's own: the game's fixed port is free there.
    platform::headless::EnterPrivateNetwork();
    Machine a;
    ASSERT_FALSE(a.display.empty());
    a.run.Set("ScreenWidth", 800);
    a.run.Set("ScreenHeight", 600);
    a.run.Set("ShowAllLevels", 1);
    a.run.UseMissions(kTourMissions, kTourSpecialMissions);
    NearerPatrolBoats(a.run);
    e2e::SetHandWindow(800, 600);
    ASSERT_TRUE(e2e::StartAtMainMenu({&a}));
    Tour tour{a};
    tour.Keep("main-menu", 1500);

    a.Key("o");
    ASSERT_TRUE(tour.Opened("Options")) << a.Log();
    tour.Keep("options");
    a.Key("Return");
    ASSERT_TRUE(tour.Opened("MainMenu", 2)) << a.Log();

    // A new profile: Add (80,352), the name box (200,120), Easy (200,180), OK (80,350).
    a.Key("s");
    ASSERT_TRUE(tour.Opened("NameEntry")) << a.Log();
    tour.Click(200, 372);
    ASSERT_TRUE(tour.Opened("AddPlayer")) << a.Log();
    tour.Click(320, 136);
    a.Type("Wilhelmina");
    tour.Click(212, 192);
    ASSERT_TRUE(a.Logged("|UI: button 0 clicked easyButton\n")) << a.Log();
    tour.Keep("add-player");
    tour.Click(200, 370);
    ASSERT_TRUE(a.Logged("|WarMapScreen: the introduction\n")) << a.Log();
    a.Use();
    ASSERT_TRUE(e2e::SkipTheIntroduction(a.run, a.window)) << a.Log();
    ASSERT_TRUE(tour.Opened("LevelSelect")) << a.Log();
    tour.Keep("level-select", 1000);

    // The first level's briefing, then its mission: help, the in-game menu, the typed phrase's score screen.
    a.Key("Return");
    ASSERT_TRUE(tour.Opened("Objectives")) << a.Log();
    tour.Keep("briefing", 2000);
    a.Key("Return");
    ASSERT_TRUE(a.Logged("StartMission(mission=0,")) << a.Log();
    // The mission runs once its wave's two fighters are in; F1 opens the help from then on (pressed again
    // while it did not).
    ASSERT_TRUE(a.Logged("|New Airplane: 1 Fighter\n")) << a.Log();
    ASSERT_TRUE(e2e::WaitUntil(60000, [&] {
        a.Key("F1");
        return tour.Opened("HelpScreen", 1, 2000);
    })) << a.Log();
    tour.Keep("help");
    a.Key("Return");
    a.Key("Escape");
    ASSERT_TRUE(tour.Opened("IngameMenu")) << a.Log();
    tour.Keep("in-game-menu");
    a.Key("Escape");
    a.Use();
    ASSERT_TRUE(e2e::FinishMissionByPhrase(a.run, a.window, true)) << a.Log();
    tour.Keep("score-screen", 1500);

    // On to the second level's briefing; its mission fails.
    ASSERT_TRUE(e2e::WaitUntil(90000, [&] {
        tour.KeyUntil("Return", 1500);
        return a.Log().find("StartMission(mission=1,") != std::string::npos;
    })) << a.Log();
    ASSERT_TRUE(tour.Opened("MissionFailed", 1, 120000)) << a.Log();
    tour.Keep("mission-failed", 1500);
    size_t levels = tour.Times("LevelSelect");
    a.Key("a");
    ASSERT_TRUE(tour.Opened("LevelSelect", levels + 1)) << a.Log();

    // The third level (its row at 104 + 2 x 18 in the list): the player falls.
    tour.Click(300, 104 + 2 * 18 + 9);
    ASSERT_TRUE(a.Logged("|UI: button 0 clicked listbox LevelList item 2\n")) << a.Log();
    a.Key("Return");
    ASSERT_TRUE(e2e::WaitUntil(30000, [&] {
        tour.KeyUntil("Return", 1500);
        return a.Log().find("StartMission(mission=2,") != std::string::npos;
    })) << a.Log();
    ASSERT_TRUE(tour.Opened("Telegram", 1, 240000)) << a.Log();
    tour.Keep("telegram", 1500);
    // The telegram takes a key once it has been shown for 5 s.
    Pause(5000);
    levels = tour.Times("LevelSelect");
    a.Key("Return");
    ASSERT_TRUE(tour.Opened("LevelSelect", levels + 1)) << a.Log();
    const size_t names = tour.Times("NameEntry");
    a.Key("Escape");
    ASSERT_TRUE(tour.Opened("NameEntry", names + 1)) << a.Log();
    tour.Keep("name-entry", 1000);
    a.Key("Escape");

    // The connection screens: TCP/IP (240,150), the name (200,160) and OK (80,400); a join to a name that
    // is no address shows the error screen, one to an address where nothing answers the connecting screen.
    a.Key("m");
    ASSERT_TRUE(tour.Opened("ConnectionType")) << a.Log();
    tour.Keep("connection-type");
    tour.Click(360, 170);
    ASSERT_TRUE(tour.Opened("NetNameEntry")) << a.Log();
    tour.Retype(320, 176, "Wilhelmina");
    tour.Keep("net-name-entry");
    tour.Click(200, 420);
    ASSERT_TRUE(tour.Opened("Tcpip")) << a.Log();
    tour.Keep("tcpip");
    tour.Retype(420, 230, "no.such.host.invalid");
    tour.Click(135, 420);
    ASSERT_TRUE(tour.Opened("ErrorMsg")) << a.Log();
    tour.Keep("error-message", 500);
    a.Key("Return");
    ASSERT_TRUE(tour.Opened("Tcpip", 2)) << a.Log();
    tour.Retype(420, 230, "127.0.0.1");
    tour.Click(135, 420);
    ASSERT_TRUE(tour.Opened("Connecting")) << a.Log();
    tour.Keep("connecting");
    a.Key("Escape");
    ASSERT_TRUE(tour.Opened("ConnectionType", 2)) << a.Log();

    // The local network screen (IPX at 240,200), then back and the TCP/IP game created (Create at 240,400).
    tour.Click(360, 220);
    ASSERT_TRUE(tour.Opened("NetNameEntry", 2)) << a.Log();
    tour.Click(200, 420);
    ASSERT_TRUE(tour.Opened("Ipx")) << a.Log();
    tour.Keep("ipx", 2500);
    a.Key("Escape");
    ASSERT_TRUE(tour.Opened("NetNameEntry", 3)) << a.Log();
    a.Key("Escape");
    ASSERT_TRUE(tour.Opened("ConnectionType", 3)) << a.Log();
    tour.Click(360, 170);
    ASSERT_TRUE(tour.Opened("NetNameEntry", 4)) << a.Log();
    tour.Click(200, 420);
    ASSERT_TRUE(tour.Opened("Tcpip", 3)) << a.Log();
    tour.Click(335, 420);
    ASSERT_TRUE(tour.Opened("Staging")) << a.Log();

    // Three more machines join; two of them and the host chat (the chat bar at 20,398), one is ready.
    e2e::SetHandWindow(640, 480);
    std::vector<std::unique_ptr<Machine>> others;
    const char* const joiners[] = {"Bartholomew", "Cordelia Quartermaine", "Dmitri"};
    for (const char* name : joiners) {
        others.push_back(std::make_unique<Machine>());
        NearerPatrolBoats(others.back()->run);
        ASSERT_TRUE(others.back()->StartInTheLobby({"-Join", name, "127.0.0.1"}));
    }
    ASSERT_TRUE(a.Logged("|3: Dmitri\n")) << a.Log();
    const char* const lines[] = {"Bombers from the north-west, low over the water", "Ready when you are"};
    for (int i = 0; i < 2; ++i) {
        Machine& m = *others[static_cast<size_t>(i)];
        m.ClickAt(320, 414);
        m.Type(lines[i]);
        m.Key("Return");
    }
    others[0]->ClickAt(312, 210);
    e2e::SetHandWindow(800, 600);
    tour.Click(320, 414);
    a.Type("Hold the line, gunners");
    a.Key("Return");
    ASSERT_TRUE(a.Logged("|UI: button 0 clicked editbox ChatBar\n")) << a.Log();
    tour.Keep("lobby", 2000);
    EXPECT_EQ(a.Log().find("Fatal"), std::string::npos) << a.Log();
    EXPECT_EQ(ReadText(a.run.work / "error.ini"), "");
}

} // namespace
