// Tanks as a new player meets them under Xvfb: the first Recruit mission with a tank landing craft started
// from the level list of a new profile (BeachRun). The view is turned onto the craft's beach point; the
// pictures, the log and the sound file tell what comes: the craft lands and drops its ramp, the tanks aboard
// roll down it onto the beach and drive off, then pause and shell the seat, and the HUD's hit arrows point
// at them.
#include "tests/support/program/BeachRun.h"
#include "tests/support/program/GameHand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using e2e::BeachRun;
using e2e::Census;
using e2e::Count;
using e2e::Difference;
using e2e::HealthLostAtTheEnd;
using e2e::kAudioBytesPerSecond;
using e2e::kBoxH;
using e2e::kBoxW;
using e2e::kBoxX;
using e2e::kBoxY;
using e2e::KeepTheSeatManned;
using e2e::MostRamp;
using e2e::Pause;
using e2e::RampDownFrame;
using e2e::ReadLandingRun;

// The pixels of the view's centre whose colours clearly changed from one frame to the next.
int Moved(const e2e::Picture& a, const e2e::Picture& b) {
    int moved = 0;
    for (int y = kBoxY; y < kBoxY + kBoxH; ++y)
        for (int x = kBoxX; x < kBoxX + kBoxW; ++x)
            if (Difference(a.At(x, y), b.At(x, y)) >= 60)
                ++moved;
    return moved;
}

// The HUD's hit-direction arrows: eight red arrows drawn additively on a circle of a quarter of the view's
// width about its centre, arrow k turned k * 45 degrees clockwise from straight up; the one on the side a
// round struck the seat from lights up and fades (0 from ahead, 2 from the right, 4 from behind).
constexpr int kHitArrows = 8;
constexpr double kPi = 3.14159265358979;

// How much of arrow k's shaft is lit in the frame, in hundredths: its pixels changed from the reference's
// to brighter and redder than those just beside the shaft changed (a flash or a hit's tint, lighting the
// whole view, changes both alike). Over a bright sky, which a red arrow drawn additively hardly changes, the
// upper arrows may go unseen.
int HitArrowLit(const e2e::Picture& frame, const e2e::Picture& reference, int k) {
    const double angle = k * 45.0 * kPi / 180.0;
    // Outward along the arrow and across it, in screen pixels (y down).
    const double outX = std::sin(angle), outY = -std::cos(angle);
    const double acrossX = std::cos(angle), acrossY = std::sin(angle);
    // The change at a point of the arrow: of the brightness (the channels' sum) and of the redness (red
    // less green).
    auto change = [&](int radius, int across, int& brighter, int& redder) {
        const int x = static_cast<int>(std::lround(320 + radius * outX + across * acrossX));
        const int y = static_cast<int>(std::lround(240 + radius * outY + across * acrossY));
        const uint8_t* p = frame.At(x, y);
        const uint8_t* r = reference.At(x, y);
        brighter = (p[0] + p[1] + p[2]) - (r[0] + r[1] + r[2]);
        redder = (p[0] - p[1]) - (r[0] - r[1]);
    };
    int lit = 0, samples = 0;
    // The shaft runs from 132 to 164 pixels out from the centre and is 16 wide; the head beyond it.
    for (int radius = 136; radius <= 160; radius += 2)
        for (int across = -5; across <= 5; ++across, ++samples) {
            int brighter, redder, leftBrighter, leftRedder, rightBrighter, rightRedder;
            change(radius, across, brighter, redder);
            change(radius, -14, leftBrighter, leftRedder);
            change(radius, 14, rightBrighter, rightRedder);
            if (2 * brighter - leftBrighter - rightBrighter >= 50 &&
                2 * redder - leftRedder - rightRedder >= 80)
                ++lit;
        }
    return 100 * lit / samples;
}

// The log's lines of units pausing and opening fire, for a failure's message.
std::string FireLines(const std::string& log) {
    std::string lines;
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = log.substr(at, end - at + 1);
        if (line.find(" pauses at ") != std::string::npos || line.find(" opens fire: ") != std::string::npos)
            lines += line;
    }
    return lines;
}

// The tanks' pauses as the log names them ("Tank 3 Medium Tank pauses at x, y"): each tank's latest, with
// the time the test first read it.
struct TankPauses {
    struct Pause {
        bool seen = false;
        float x = 0, y = 0;
        Clock::time_point when;
    };
    std::vector<Pause> latest;
    size_t read = 0;

    void Read(const std::string& log) {
        const std::string key = " pauses at ";
        for (size_t end; (end = log.find('\n', read)) != std::string::npos; read = end + 1) {
            const std::string line = log.substr(read, end - read);
            const size_t tank = line.find("|Tank ");
            const size_t pause = line.find(key);
            int index = -1;
            float x = 0, y = 0;
            if (tank == std::string::npos || pause == std::string::npos ||
                std::sscanf(line.c_str() + tank, "|Tank %d", &index) != 1 || index < 0 || index > 99 ||
                std::sscanf(line.c_str() + pause + key.size(), "%f, %f", &x, &y) != 2)
                continue;
            if (latest.size() <= static_cast<size_t>(index))
                latest.resize(static_cast<size_t>(index) + 1);
            latest[static_cast<size_t>(index)] = {true, x, y, Clock::now()};
        }
    }

    // Whether a tank that paused within the last seconds stands on arrow k's side of the seat (at the
    // origin) with the view turned towards (viewX, viewY): within the arrow's 45 degrees and a few more.
    bool AnyOnSide(int k, float viewX, float viewY, int seconds) const {
        const double view = std::atan2(viewY, viewX) * 180 / kPi;
        for (const Pause& pause : latest) {
            if (!pause.seen || Clock::now() - pause.when > std::chrono::seconds(seconds))
                continue;
            // Clockwise from the view's direction, as the arrows go round.
            const double side = view - std::atan2(pause.y, pause.x) * 180 / kPi;
            const double apart = std::fabs(std::remainder(side - k * 45.0, 360.0));
            if (apart <= 22.5 + 5)
                return true;
        }
        return false;
    }
};

// What the hit arrows showed while the test watched: the frames with an arrow lit before any tank had
// fired, and the arrows lit after, each with whether a tank had just paused on its side.
struct HitArrows {
    int beforeFire = 0;
    std::vector<int> lit;
    std::vector<int> unexplained;

    void Read(const e2e::Picture& frame, const e2e::Picture& reference, bool fired, const TankPauses& pauses,
              float viewX, float viewY) {
        for (int k = 0; k < kHitArrows; ++k) {
            if (HitArrowLit(frame, reference, k) < 50)
                continue;
            if (!fired) {
                ++beforeFire;
            } else {
                lit.push_back(k);
                // The shell flies a second or two; the tank stands for 5 to 9 s.
                if (!pauses.AnyOnSide(k, viewX, viewY, 15))
                    unexplained.push_back(k);
            }
        }
    }
};

// The first Recruit mission with a tank landing craft: the craft lands with four medium tanks aboard, drops
// its ramp, and they roll down it one after another and drive off, their engines heard. Then the tanks pause
// now and then, swing their turrets onto the seat and shell it: the hit arrows point to tanks that just
// paused, and the player loses health. Nothing else fires at the seat: the patrol boat is left out of the
// run's wave, and the bombers' wave after it gives way to minutes without units.
TEST(TankScreen, TanksRollDownTheRampOfALandedCraftDriveOffHeardThenPauseAndShellTheSeat) {
    BeachRun beach;
    beach.Prepare("Iron Beach", "Tank Landing Craft",
                  {{"speed = 350\r\nrange = 12000, 18000\r\n",
                    "speed = 1050\r\nstartDist = 1\r\nrange = 1500, 2500\r\n"}});
    e2e::HandRun& run = beach.run;
    beach.EditMission("Iron Beach", {{"boatType = 1, 0, Patrol Boat\r\n", ""},
                                     {"airplaneType = 2, 0, Bomber\r\nairplaneType = 2, 0, Dive Bomber\r\n",
                                      "time = 300\r\nmustKillAllUnits = false\r\n"}});
    // Ashore, the tanks drive 2 to 4 s between their pauses rather than the sample's 6 to 12 (the first only
    // once it has rolled off the ramp, its drive off as before): they stand and fire sooner and more often.
    run.OverrideDataFile("Tanks.ini",
                         e2e::EditedRecord(ReadText(run.work / "Tanks.ini"), "Medium Tank",
                                           {{"timeTillPause = 6, 12\r\n", "timeTillPause = 2, 4\r\n"}}));
    run.Set("WriteMissionStats", 1);
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(beach.StartLevel(game, 3)) << run.Log();
    KeepTheSeatManned(beach.window);

    // The wave: two craft, each with four tanks aboard.
    ASSERT_TRUE(beach.WatchApproach("Tank Landing Craft"));
    EXPECT_EQ(run.LoggedCount(" Patrol Boat\n"), 0) << "no patrol boat";
    EXPECT_EQ(run.LoggedCount("|New Tank: "), 8);
    EXPECT_EQ(run.LoggedCount("|Tank has arrived for boat " + std::to_string(beach.craft) +
                              " Tank Landing Craft: Medium Tank\n"),
              4);
    beach.ExpectSailedIn();
    // The view stays turned onto the watched craft's beach point.
    float viewX = 0, viewY = 0;
    ASSERT_TRUE(ReadLandingRun(run.Log(), "Tank Landing Craft", viewX, viewY));

    // Every frame from here on is read for the hit arrows; none may light up before a tank has fired.
    TankPauses pauses;
    HitArrows arrows;
    const std::string firstShot = " opens fire: Tank Shell, its turret turned ";
    // The log is read after the frame is taken: a shell from a tank close by strikes within a fraction of a
    // second, and its shot is logged by the time its arrow shows.
    auto take = [&](e2e::Picture& frame) {
        if (!e2e::CaptureWindow(beach.window, frame))
            return false;
        pauses.Read(run.Log());
        const bool fired = run.LoggedCount(firstShot) > 0;
        arrows.Read(frame, beach.reference, fired, pauses, viewX, viewY);
        return true;
    };

    // Landed: the ramp comes down, and the tanks roll down it and drive while the craft waits.
    ASSERT_FALSE(beach.approach.empty());
    std::vector<Census> landing = {beach.approach.back()};
    std::vector<int> motion = {0};
    std::vector<size_t> heard = {beach.landed};
    e2e::Picture last;
    const Clock::time_point down = Clock::now();
    while (Clock::now() - down < std::chrono::seconds(25)) {
        e2e::Picture frame;
        ASSERT_TRUE(take(frame));
        landing.push_back(Count(frame, beach.reference));
        motion.push_back(last.width == 0 ? 0 : Moved(last, frame));
        heard.push_back(beach.AudioNow());
        e2e::KeepFrame(frame, "Tank Landing Craft-landed-" + std::to_string(landing.size()));
        last = frame;
        Pause(500);
    }
    ASSERT_GE(landing.size(), 4u);
    EXPECT_GT(MostRamp(landing), 300) << "the ramp up as it lands";
    const size_t rampDown = static_cast<size_t>(std::max(0, RampDownFrame(landing)));
    ASSERT_GE(rampDown, 1u) << "the ramp comes down";
    // The 12 s after: the first tanks roll down the ramp and drive on, before any of them stands to fire.
    size_t end = rampDown;
    while (end + 1 < heard.size() && heard[end + 1] < heard[rampDown] + 12 * kAudioBytesPerSecond)
        ++end;
    int driving = 0;
    for (size_t i = rampDown + 1; i <= end; ++i)
        driving = std::max(driving, motion[i]);
    EXPECT_GT(driving, 150) << "tanks roll down the ramp and drive";
    beach.ExpectEnginesHeard(heard[rampDown], heard[end], "the tanks' engines are heard");

    // The tanks drive on, pause and fire: watched until a hit arrow lights up, and a second after.
    int frames = 0;
    Clock::time_point firstArrow{};
    const Clock::time_point watched = Clock::now();
    while (Clock::now() - watched < std::chrono::seconds(100)) {
        e2e::Picture frame;
        ASSERT_TRUE(take(frame));
        e2e::KeepFrame(frame, "Tank-fire-" + std::to_string(++frames));
        if (!arrows.lit.empty() && firstArrow == Clock::time_point{})
            firstArrow = Clock::now();
        if (firstArrow != Clock::time_point{} && Clock::now() - firstArrow > std::chrono::seconds(1))
            break;
        Pause(300);
    }
    const std::string log = run.Log();
    std::string turrets;
    int fired = 0;
    for (size_t at = log.find(firstShot); at != std::string::npos; at = log.find(firstShot, at + 1)) {
        // Each tank fires standing: its pause is logged before its first shot.
        const size_t line = log.rfind("|Tank ", at);
        int index = -1;
        ASSERT_EQ(std::sscanf(log.c_str() + line, "|Tank %d", &index), 1);
        const size_t paused = log.find("|Tank " + std::to_string(index) + " Medium Tank pauses at ");
        EXPECT_LT(paused, line) << "tank " << index << " fired before it paused";
        turrets += " " + std::to_string(std::atoi(log.c_str() + at + firstShot.size()));
        ++fired;
    }
    std::string sides;
    for (int k : arrows.lit)
        sides += " " + std::to_string(k);
    std::printf("tanks: %d paused, %d fired (turrets turned%s degrees), arrows lit%s, %.0f s watched\n",
                run.LoggedCount(" Medium Tank pauses at "), fired, turrets.c_str(), sides.c_str(),
                std::chrono::duration<double>(Clock::now() - watched).count());
    EXPECT_EQ(arrows.beforeFire, 0) << "a hit arrow before any tank fired\n" << FireLines(log);
    EXPECT_GE(fired, 1) << log;
    EXPECT_FALSE(arrows.lit.empty()) << "no shell struck the seat";
    EXPECT_TRUE(arrows.unexplained.empty()) << "an arrow points where no tank paused\n" << FireLines(log);

    int exitCode = -1;
    EXPECT_FALSE(game.WaitForExit(100, exitCode)) << "still running";
    // The shells took health: the mission's record, written as it ends, counts what the player lost.
    EXPECT_GT(HealthLostAtTheEnd(beach, "tanks"), 0.0);
    EXPECT_EQ(run.Log().find("Fatal"), std::string::npos);
}

} // namespace
