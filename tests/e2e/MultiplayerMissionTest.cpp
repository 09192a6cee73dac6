// Two korvane processes on 127.0.0.1 play missions together, each on an X display, settings store and game
// folder of its own: A hosts (-Host Ada), B joins (-Join Bo 127.0.0.1). Both tick ready in the lobby and A's
// Fight loads the run's own first mission on both; the units A makes appear on B in the same order; B's aim
// turns its turret on A's screen and its rounds leave its seat there; both score panels list both players. N
// on B after the wave opens the score screen on both, A's OK starts the second mission on both, and A's Esc
// and Abort Mission bring both back to the lobby.
#include "platform/headless/PrivateNetwork.h"
#include "tests/support/program/GameHand.h"
#include "tests/support/program/GameMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

namespace {

namespace fs = std::filesystem;

using e2e::ChangedPixels;
using e2e::Count;
using e2e::Machine;
using e2e::Pause;

// One unit line of a log: its second and the unit ("Airplane 0 Fighter").
struct UnitLine {
    std::time_t when;
    std::string unit;
};

// The units a log made after its last "StartMission(" line, in order.
std::vector<UnitLine> UnitsOfLastMission(const std::string& log) {
    size_t start = log.rfind("|StartMission(");
    std::vector<UnitLine> units;
    if (start == std::string::npos)
        return units;
    static const std::regex line(R"(\n([^|\n]+)\|New (Airplane|Boat|Tank|Soldier): (\d+) ([^\n]*))");
    std::string rest = log.substr(start);
    for (std::sregex_iterator it(rest.begin(), rest.end(), line), end; it != end; ++it) {
        std::tm tm{};
        std::string stamp = (*it)[1];
        strptime(stamp.c_str(), "%a %b %d %H:%M:%S %Y", &tm);
        units.push_back({std::mktime(&tm),
                         std::string((*it)[2]) + " " + std::string((*it)[3]) + " " + std::string((*it)[4])});
    }
    return units;
}

std::string Names(const std::vector<UnitLine>& units) {
    std::string names;
    for (const UnitLine& unit : units)
        names += unit.unit + "\n";
    return names;
}

// Pixels of a box that are white text (the HUD's names).
int WhitePixels(const e2e::Picture& picture, int x0, int y0, int x1, int y1) {
    int white = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (p[0] >= 250 && p[1] >= 250 && p[2] >= 250)
                ++white;
        }
    return white;
}

// A pixel of a tracer: pale yellow, its blue well below its red; the sky, the clouds and the sun are not.
bool IsTracer(const uint8_t* p) {
    return p[0] > 150 && p[1] > 150 && p[2] + 12 < p[0];
}
// Tracer pixels of a frame above a row (the score panels at the right left out) that the earlier frame
// did not have.
int NewTracerPixels(const e2e::Picture& before, const e2e::Picture& after, int bottom) {
    int pixels = 0;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < 580; ++x)
            if (IsTracer(after.At(x, y)) && !IsTracer(before.At(x, y)))
                ++pixels;
    return pixels;
}

// Where another seat's turret stands in a frame: the pixels of its body's flat green, their mean column
// and their top row.
struct Turret {
    int pixels = 0;
    int x = 0;
    int top = 0;
};
Turret FindTurret(const e2e::Picture& picture) {
    Turret turret;
    long sum = 0;
    turret.top = picture.height;
    for (int y = 160; y < 330; ++y)
        for (int x = 0; x < 580; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (std::abs(p[0] - 51) <= 6 && std::abs(p[1] - 68) <= 6 && std::abs(p[2] - 39) <= 6) {
                ++turret.pixels;
                sum += x;
                turret.top = std::min(turret.top, y);
            }
        }
    // A few stray pixels of that colour are no turret.
    if (turret.pixels < 30)
        return {};
    turret.x = static_cast<int>(sum / turret.pixels);
    return turret;
}

// The units B made since the mission started are the units A made, in order, each at most 2 s after A.
::testing::AssertionResult UnitListsAgree(const Machine& a, const Machine& b, size_t atLeast) {
    std::vector<UnitLine> host, client;
    bool same = e2e::WaitUntil(30000, [&] {
        host = UnitsOfLastMission(a.Log());
        client = UnitsOfLastMission(b.Log());
        return host.size() >= atLeast && Names(host) == Names(client);
    });
    if (!same)
        return ::testing::AssertionFailure() << "A made:\n" << Names(host) << "B made:\n" << Names(client);
    for (size_t i = 0; i < host.size(); ++i)
        if (client[i].when - host[i].when > 2)
            return ::testing::AssertionFailure()
                   << client[i].unit << " came " << client[i].when - host[i].when << " s late";
    return ::testing::AssertionSuccess();
}

TEST(MultiplayerMission, TwoMachinesPlayAMissionTheNextOneAndAbortToTheLobby) {
    platform::headless::EnterPrivateNetwork();
    Machine a;
    ASSERT_FALSE(a.display.empty());
    Machine b;
    ASSERT_FALSE(b.display.empty());

    // The lobby: A hosts, B joins; both list both.
    ASSERT_TRUE(a.StartInTheLobby({"-Host", "Ada"}));
    ASSERT_TRUE(b.StartInTheLobby({"-Join", "Bo", "127.0.0.1"}));
    ASSERT_TRUE(a.Logged("|1: Bo\n")) << a.Log();
    ASSERT_TRUE(b.Logged("|1: Bo\n")) << b.Log();
    EXPECT_EQ(ReadText(a.run.work / "error.ini"), "");
    EXPECT_EQ(ReadText(b.run.work / "error.ini"), "");

    // Both tick ready (the box at 300,198, 24 x 24); the host's list carries the flags to B.
    a.ClickAt(312, 210);
    ASSERT_TRUE(a.Logged("|UI: button 0 clicked readyButton\n")) << a.Log();
    b.ClickAt(312, 210);
    ASSERT_TRUE(b.Logged("|UI: button 0 clicked readyButton\n")) << b.Log();
    ASSERT_TRUE(a.LoggedTimes("|Host sending list of players:\n", 4)) << a.Log();
    ASSERT_TRUE(e2e::FightFromTheLobby(a, {&a, &b}, 0));

    // The wave's units: two fighters and a patrol boat, made by A, announced to B.
    ASSERT_TRUE(UnitListsAgree(a, b, 3));
    EXPECT_NE(Names(UnitsOfLastMission(a.Log())).find("Airplane 0 Fighter\n"), std::string::npos);
    EXPECT_NE(Names(UnitsOfLastMission(a.Log())).find("Boat 0 Patrol Boat\n"), std::string::npos);

    // The mission's name fades from the middle of the screen; then A turns right towards B's seat, a quarter
    // turn, and steers until B's turret stands in the middle of its view.
    Pause(5000);
    for (int i = 0; i < 19; ++i)
        a.MoveBy(100, 0);
    e2e::Picture aBefore, aStill, aTurned, bView;
    Turret turret;
    for (int tries = 0; tries < 8; ++tries) {
        ASSERT_TRUE(a.Shot(aBefore));
        turret = FindTurret(aBefore);
        if (turret.pixels > 0 && std::abs(turret.x - 320) < 60)
            break;
        // About two pixels a count; a turret out of sight is behind the left edge (the turn went too far).
        const int counts = turret.pixels > 0 ? (turret.x - 320) * 2 / 5 : -300;
        a.MoveBy(std::clamp(counts, -300, 300), 0);
    }
    ASSERT_GT(turret.pixels, 0) << "B's turret is not in A's view";
    ASSERT_TRUE(a.Shot(aStill));
    // B turns and raises its gun: its barrel swings up against A's sky above B's turret.
    for (int i = 0; i < 3; ++i)
        b.MoveBy(150, -60);
    Pause(1500);
    ASSERT_TRUE(a.Shot(aTurned));
    const int left = std::max(turret.x - 100, 0), right = std::min(turret.x + 100, 580);
    const int above = std::max(turret.top - 130, 0);
    const int still = ChangedPixels(aBefore, aStill, left, above, right, turret.top);
    const int turned = ChangedPixels(aStill, aTurned, left, above, right, turret.top);
    EXPECT_GT(turned, 4 * still + 40)
        << "B's turret on A's screen: " << still << " pixels changed while B was "
        << "still, " << turned << " after B's moves";

    // B fires: its rounds' tracers leave its seat on A's screen, pale yellow streaks against the blue sky
    // above B's turret, where the drifting clouds (grey and white) change nothing of that colour.
    e2e::Picture aQuiet, aFiring;
    ASSERT_TRUE(a.Shot(aQuiet));
    const int quiet = NewTracerPixels(aTurned, aQuiet, turret.top);
    b.Button(true);
    // A frame shows a streak or none, as the rounds come: up to six frames, some 1.5 s apart.
    int firing = 0;
    for (int frame = 0; frame < 6 && firing <= 4 * quiet + 15; ++frame) {
        Pause(1500);
        ASSERT_TRUE(a.Shot(aFiring));
        firing = std::max(firing, NewTracerPixels(aQuiet, aFiring, turret.top));
    }
    b.Button(false);
    EXPECT_GT(firing, 4 * quiet + 15)
        << "B's rounds on A's screen: " << quiet << " tracer pixels while B held "
        << "fire, " << firing << " while B fired";

    // Both score panels list two players, the same two names in the same places (white text at 590-640
    // in the rows of the two panels).
    ASSERT_TRUE(b.Shot(bView));
    for (const e2e::Picture* view : {&aStill, &bView}) {
        EXPECT_GT(WhitePixels(*view, 585, 6, 640, 26), 10) << "the first panel's name";
        EXPECT_GT(WhitePixels(*view, 585, 112, 640, 132), 10) << "the second panel's name";
    }
    EXPECT_NEAR(WhitePixels(aStill, 585, 6, 640, 26), WhitePixels(bView, 585, 6, 640, 26), 6);
    EXPECT_NEAR(WhitePixels(aStill, 585, 112, 640, 132), WhitePixels(bView, 585, 112, 640, 132), 6);

    // N on B once the wave is over opens the score screen on both.
    ASSERT_TRUE(e2e::WaitUntil(240000, [&] {
        b.Key("n");
        return b.Log().find("|UI: Activating dialog Scoring\n") != std::string::npos;
    })) << b.Log();
    ASSERT_TRUE(a.Logged("|UI: Activating dialog Scoring\n")) << a.Log();

    // A's OK (Enter) starts the second mission on both, with its own units on both.
    a.Key("Return");
    ASSERT_TRUE(a.Logged("|StartMultiplayerMission(mission=1,")) << a.Log();
    ASSERT_TRUE(a.Logged("|StartMission(mission=1,")) << a.Log();
    ASSERT_TRUE(b.Logged("|StartMission(mission=1,")) << b.Log();
    ASSERT_TRUE(UnitListsAgree(a, b, 2));
    EXPECT_NE(Names(UnitsOfLastMission(b.Log())).find("Airplane 0 Bomber\n"), std::string::npos);

    // A's Esc opens the in-game menu; its Abort Mission (A) brings both back to the lobby.
    Pause(2000);
    ASSERT_TRUE(e2e::WaitUntil(20000, [&] {
        a.Key("Escape");
        return a.Log().find("|UI: Activating dialog IngameMenu\n") != std::string::npos;
    })) << a.Log();
    a.Key("a");
    ASSERT_TRUE(a.Logged("|Host is aborting multiplayer mission; send everyone a msg\n")) << a.Log();
    ASSERT_TRUE(a.LoggedTimes("|UI: Activating dialog Staging\n", 2)) << a.Log();
    ASSERT_TRUE(b.LoggedTimes("|UI: Activating dialog Staging\n", 2)) << b.Log();

    // Both still run, with nothing fatal in their logs.
    int exitCode = -1;
    EXPECT_FALSE(a.game->WaitForExit(100, exitCode));
    EXPECT_FALSE(b.game->WaitForExit(100, exitCode));
    EXPECT_EQ(a.Log().find("Fatal"), std::string::npos);
    EXPECT_EQ(b.Log().find("Fatal"), std::string::npos);
}

} // namespace

// Four machines in one lobby: A hosts, B, C and D join and every lobby lists the four. A selects D's row and
// kicks it: D shows the error screen with the kick text and, once closed, the TCP/IP screen; the others list
// three. A leaves: B and C show the error screen for the ended game, then the TCP/IP screen.
TEST(MultiplayerLobby, FourMachinesMeetTheHostKicksOneAndItsLeavingEndsTheGameForTheOthers) {
    platform::headless::EnterPrivateNetwork();
    std::vector<std::unique_ptr<Machine>> machines;
    for (int i = 0; i < 4; ++i) {
        machines.push_back(std::make_unique<Machine>());
        ASSERT_FALSE(machines.back()->display.empty());
    }
    Machine& a = *machines[0];
    const char* names[] = {"Ada", "Bo", "Cy", "Di"};
    ASSERT_TRUE(a.StartInTheLobby({"-Host", names[0]}));
    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(machines[i]->StartInTheLobby({"-Join", names[i], "127.0.0.1"}));
    for (const auto& m : machines)
        ASSERT_TRUE(m->Logged("|3: Di\n")) << m->Log();
    // The lobby's players list (20,66, rows from 70, one a line of the list's font): D's row is the fourth.
    Machine& d = *machines[3];
    a.ClickAt(100, 70 + 3 * 18 + 9);
    ASSERT_TRUE(a.Logged("|UI: button 0 clicked listbox PlayersList item 3\n")) << a.Log();
    // Kick (520,90, 100 x 32).
    a.ClickAt(570, 106);
    ASSERT_TRUE(d.Logged("|UI ErrorMsg: Removed from the game: You were removed from the game by the host\n"))
        << d.Log();
    ASSERT_TRUE(a.Logged("|Deleting player 'Di'\n")) << a.Log();
    d.Key("Return");
    ASSERT_TRUE(d.Logged("|UI: Activating dialog Tcpip\n")) << d.Log();
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(machines[i]->Log().find("|UI ErrorMsg:"), std::string::npos) << machines[i]->Log();

    // A leaves the lobby (Esc is its Leave): the game ends for the others.
    a.Key("Escape");
    ASSERT_TRUE(a.Logged("|UI: Activating dialog Tcpip\n")) << a.Log();
    for (int i = 1; i < 3; ++i) {
        Machine& m = *machines[i];
        ASSERT_TRUE(m.Logged("|UI ErrorMsg: The game has ended: \n")) << m.Log();
        m.Key("Return");
        ASSERT_TRUE(m.Logged("|UI: Activating dialog Tcpip\n")) << m.Log();
    }
    int exitCode = -1;
    for (const auto& m : machines) {
        EXPECT_FALSE(m->game->WaitForExit(100, exitCode));
        EXPECT_EQ(m->Log().find("Fatal"), std::string::npos) << m->Log();
    }
}
