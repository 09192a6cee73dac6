// Soldiers as a new player meets them under Xvfb: the first Recruit mission started from the level list of a
// new profile (BeachRun), the view turned onto the beach point of its landing boat, whose party comes ashore
// on the strip of beach the test watches.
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
using e2e::Difference;
using e2e::HealthLostAtTheEnd;
using e2e::KeepTheSeatManned;
using e2e::Pause;

// The strip of the view along the beach at its centre, where the landed party walks and falls.
constexpr int kStripX = 170, kStripY = 215, kStripW = 300, kStripH = 50;

// The mean change of the sky above the horizon between two frames: a flash or a hit's tint lights the whole
// view, and frames so lit are not compared pixel by pixel.
double SkyChange(const e2e::Picture& a, const e2e::Picture& b) {
    double sum = 0;
    int count = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 20; x < 200; ++x, ++count)
            sum += Difference(a.At(x, y), b.At(x, y));
    return sum / count;
}

// The pixels of the beach strip whose colours clearly changed from one frame to the next.
int StripMoved(const e2e::Picture& a, const e2e::Picture& b) {
    int moved = 0;
    for (int y = kStripY; y < kStripY + kStripH; ++y)
        for (int x = kStripX; x < kStripX + kStripW; ++x)
            if (Difference(a.At(x, y), b.At(x, y)) >= 60)
                ++moved;
    return moved;
}

// The pixels of the beach strip that differ clearly from the reference in both frames and stayed as they
// were from one to the other.
int StripStayed(const e2e::Picture& a, const e2e::Picture& b, const e2e::Picture& reference) {
    int stayed = 0;
    for (int y = kStripY; y < kStripY + kStripH; ++y)
        for (int x = kStripX; x < kStripX + kStripW; ++x)
            if (Difference(a.At(x, y), reference.At(x, y)) >= 60 &&
                Difference(b.At(x, y), reference.At(x, y)) >= 60 && Difference(a.At(x, y), b.At(x, y)) < 30)
                ++stayed;
    return stayed;
}

// The landing boat's party on the beach of the first Recruit mission: the riflemen and mortar men come
// ashore and walk up the beach, the gun fired at the beach point kills some and their bodies stay where
// they fell, and the others' fire takes the player's health (the patrol boats, which would fire too, are
// left out of the run's wave).
TEST(InfantryScreen, TheLandingPartyWalksUpTheBeachFiresAndItsDeadStay) {
    BeachRun beach;
    beach.PrepareCoastWatch();
    e2e::HandRun& run = beach.run;
    beach.EditMission("Coast Watch", {{"boatType = 2, 0, Patrol Boat\r\n", ""}});
    // The landing boat keeps its speed up to the beach: it lands some 12 s after its run begins rather than
    // 24 (what is watched here begins as it lands).
    run.OverrideDataFile("Boats.ini",
                         e2e::EditedRecord(ReadText(run.work / "Boats.ini"), "Landing Boat",
                                           {{"slowDownSpeed = 660\r\n", "slowDownSpeed = 1350\r\n"}}));
    run.Set("WriteMissionStats", 1);
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(beach.StartLevel(game, 0)) << run.Log();
    KeepTheSeatManned(beach.window);

    ASSERT_TRUE(beach.WatchApproach("Landing Boat"));
    EXPECT_EQ(run.LoggedCount(" Patrol Boat\n"), 0) << "no patrol boats";
    EXPECT_EQ(run.LoggedCount("|New Soldier: "), 8);

    // The gun on the beach point as the party springs ashore.
    e2e::Pause(1500);
    e2e::HoldFire(3000);
    const bool killed = run.Logged(" killed\n", 5000);
    EXPECT_TRUE(killed) << "no soldier killed\n" << run.Log();

    // The beach watched for some seconds: the survivors walk up it and fire, the dead lie still. Frames lit
    // by a flash (the sky changed from the reference's) are left out of the pixel counts.
    std::vector<e2e::Picture> frames;
    const Clock::time_point watched = Clock::now();
    while (Clock::now() - watched < std::chrono::seconds(40)) {
        e2e::Picture frame;
        ASSERT_TRUE(e2e::CaptureWindow(beach.window, frame));
        e2e::KeepFrame(frame, "Infantry-beach-" + std::to_string(frames.size()));
        if (SkyChange(frame, beach.reference) < 12)
            frames.push_back(frame);
        if (Clock::now() - watched > std::chrono::seconds(20) &&
            run.LoggedCount(" Rifleman opens fire: ") > 0 &&
            run.LoggedCount(" Mortar Man opens fire: Mortar Shell\n") > 0)
            break;
        Pause(1000);
    }
    EXPECT_GT(run.LoggedCount(" Rifleman opens fire: "), 0) << run.Log();
    EXPECT_GT(run.LoggedCount(" Mortar Man opens fire: Mortar Shell\n"), 0) << run.Log();
    ASSERT_GE(frames.size(), 4u) << "frames without a flash";
    int walking = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        walking = std::max(walking, StripMoved(frames[i - 1], frames[i]));
    const int stayed = StripStayed(frames.front(), frames.back(), beach.reference);
    std::printf("infantry: most moved %d, stayed %d, kills %d, frames %zu\n", walking, stayed,
                run.LoggedCount(" killed\n"), frames.size());
    EXPECT_GT(walking, 40) << "the party walks";
    // A body seen this far off covers some pixels of the strip: each one shot down leaves a few.
    EXPECT_GE(stayed, 5 * run.LoggedCount(" killed\n")) << "the bodies stay where they fell";
    EXPECT_EQ(run.LoggedCount(" Rifleman killed\n") + run.LoggedCount(" Mortar Man killed\n"),
              run.LoggedCount(" killed\n"));

    // Their fire took health: the mission's record, written as it ends, counts what the player lost.
    EXPECT_GT(HealthLostAtTheEnd(beach, "infantry"), 0.0);
    EXPECT_EQ(run.Log().find("Fatal"), std::string::npos);
}

} // namespace
