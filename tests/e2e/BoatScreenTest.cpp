// Boats as a new player meets them under Xvfb: a new profile, every level shown, the first Recruit mission
// with boats started from the level list (BeachRun). The landing boat sails in with its engine's drone,
// lands and drops its ramp; the patrol boats sail in with their wakes, and their guns turn onto the seat and
// shell it.
#include "tests/support/program/BeachRun.h"
#include "tests/support/program/GameHand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
using e2e::EditedRecord;
using e2e::HealthLostAtTheEnd;
using e2e::KeepTheSeatManned;
using e2e::MissionSky;
using e2e::MostRamp;
using e2e::Pause;
using e2e::RampDownFrame;

TEST(BoatScreen, ALandingBoatSailsInWithItsEngineHeardThenDropsItsRampOnTheBeach) {
    BeachRun beach;
    beach.PrepareCoastWatch();
    // The first Recruit mission, the first with boats.
    e2e::ChildProcess game = beach.run.Start();
    // By day: the ramp's census tells the raised ramp by its orange, which a night sky darkens to the hull's.
    ASSERT_TRUE(beach.StartLevelByDay(game, 0)) << beach.run.Log();
    const e2e::HandRun& run = beach.run;
    KeepTheSeatManned(beach.window);

    // The quiet start, then the sample's boat wave: two patrol boats and a landing boat (a cargo ship with
    // supplies may follow).
    ASSERT_TRUE(beach.WatchApproach("Landing Boat"));
    EXPECT_EQ(run.LoggedCount("|New Boat: 0 Patrol Boat\n") + run.LoggedCount("|New Boat: 1 Patrol Boat\n"),
              2);
    EXPECT_EQ(run.LoggedCount("|New Boat: 2 Landing Boat\n"), 1);
    beach.ExpectSailedIn();
    beach.ExpectEnginesHeard(beach.waveStart, beach.landed, "the engine is heard as the craft comes");

    // Landed: the troops spring ashore, and the ramp comes down before the emptied craft leaves.
    EXPECT_EQ(run.LoggedCount("|New Soldier: "), 8);
    ASSERT_FALSE(beach.approach.empty());
    std::vector<Census> landing = {beach.approach.back()};
    const Clock::time_point down = Clock::now();
    while (Clock::now() - down < std::chrono::seconds(25)) {
        e2e::Picture frame;
        ASSERT_TRUE(e2e::CaptureWindow(beach.window, frame));
        landing.push_back(Count(frame, beach.reference));
        e2e::KeepFrame(frame, "Landing Boat-landed-" + std::to_string(landing.size()));
        if (RampDownFrame(landing) >= 0 && landing.back().ramp * 10 < MostRamp(landing))
            break;
    }
    EXPECT_GT(MostRamp(landing), 300) << "the ramp up as it lands";
    EXPECT_GE(RampDownFrame(landing), 1) << "the ramp comes down";
    EXPECT_LT(landing.back().ramp * 10, MostRamp(landing)) << "the emptied craft leaves";

    int exitCode = -1;
    EXPECT_FALSE(game.WaitForExit(100, exitCode)) << "still running";
    EXPECT_EQ(run.Log().find("Fatal"), std::string::npos);
}

// The brightness of a pixel, as the eye weighs the channels.
int Brightness(const uint8_t* p) {
    return (3 * p[0] + 6 * p[1] + p[2]) / 10;
}

// The median brightness of each row from one row up to another (not included), over the columns from 0 up
// to a limit.
std::vector<int> RowMedians(const e2e::Picture& frame, int from, int to, int width) {
    std::vector<int> medians;
    std::vector<int> row;
    for (int y = from; y < to; ++y) {
        row.clear();
        for (int x = 0; x < width; ++x)
            row.push_back(Brightness(frame.At(x, y)));
        std::nth_element(row.begin(), row.begin() + row.size() / 2, row.end());
        medians.push_back(row[row.size() / 2]);
    }
    return medians;
}

// The row where the sky meets the sea in the left half of the view: between the view's upper and lower
// thirds, the row whose median brightness falls most from the row's above (by day and by night the sea is
// darker than the sky); -1 when no row falls by 10 or more.
int HorizonRow(const e2e::Picture& frame) {
    const int from = frame.height / 3;
    const std::vector<int> medians = RowMedians(frame, from, frame.height * 2 / 3, frame.width / 2);
    int horizon = -1, most = 9;
    for (size_t i = 1; i < medians.size(); ++i)
        if (medians[i - 1] - medians[i] > most) {
            most = medians[i - 1] - medians[i];
            horizon = from + static_cast<int>(i);
        }
    return horizon;
}

// The sea's band below the horizon in which the boats sail.
constexpr int kSeaBandRows = 21;

// Plain sea this many rows above and below a streak of foam.
constexpr int kFoamClear = 4;

// The median brightness of each row of the sea's band below the horizon row, with the rows of its clearance.
std::vector<int> SeaBand(const e2e::Picture& frame, int horizon) {
    return RowMedians(frame, horizon + 1, horizon + 1 + kSeaBandRows + kFoamClear, frame.width);
}

// Whether a frame's sea band is lit or darkened as a whole against the usual band (a burst at the seat, its
// flash, splash or smoke before the view): some row's median brightness moved by more than 12.
bool SeaBandLit(const std::vector<int>& band, const std::vector<int>& usual) {
    for (size_t i = 0; i < band.size() && i < usual.size(); ++i)
        if (std::abs(band[i] - usual[i]) > 12)
            return true;
    return false;
}

// The median of each colour channel in each row from one row up to another (not included).
std::vector<std::array<int, 3>> RowColours(const e2e::Picture& frame, int from, int to) {
    std::vector<std::array<int, 3>> colours;
    std::vector<int> row;
    for (int y = from; y < to; ++y) {
        std::array<int, 3> colour{};
        for (int c = 0; c < 3; ++c) {
            row.clear();
            for (int x = 0; x < frame.width; ++x)
                row.push_back(frame.At(x, y)[c]);
            std::nth_element(row.begin(), row.begin() + row.size() / 2, row.end());
            colour[static_cast<size_t>(c)] = row[row.size() / 2];
        }
        colours.push_back(colour);
    }
    return colours;
}

// The columns of the sea's band below the horizon row that hold foam: a whitish pixel (brighter than the
// usual median of its row by 25, its channels within 80 of each other) with plain sea four rows above and
// below it (each channel within 16 of the frame's median of that row). A wake draws such streaks on the sea
// seen from the seat, and so does the surf where a shore comes near the horizon; a boat's lit edges lie on
// its hull, smoke and flashes cover many rows, and the open sea shows none.
std::vector<bool> FoamColumns(const e2e::Picture& frame, int horizon, const std::vector<int>& usual) {
    constexpr int kClear = kFoamClear;
    const std::vector<std::array<int, 3>> colours =
        RowColours(frame, horizon + 1, horizon + 1 + kSeaBandRows + kClear);
    auto plainSea = [&](int x, int row) {
        const uint8_t* p = frame.At(x, horizon + 1 + row);
        const std::array<int, 3>& sea = colours[static_cast<size_t>(row)];
        return std::abs(p[0] - sea[0]) < 16 && std::abs(p[1] - sea[1]) < 16 && std::abs(p[2] - sea[2]) < 16;
    };
    std::vector<bool> foam(static_cast<size_t>(frame.width), false);
    for (int x = 0; x < frame.width; ++x)
        for (int row = kClear; row < kSeaBandRows && !foam[static_cast<size_t>(x)]; ++row) {
            const uint8_t* p = frame.At(x, horizon + 1 + row);
            const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            foam[static_cast<size_t>(x)] = Brightness(p) - usual[static_cast<size_t>(row)] >= 25 &&
                                           spread < 80 && plainSea(x, row - kClear) &&
                                           plainSea(x, row + kClear);
        }
    return foam;
}

// The foam columns of a frame that are not among the still ones (the surf's, which stay where they are while
// a wake moves on with its boat).
int WakeColumns(const std::vector<bool>& foam, const std::vector<bool>& still) {
    int columns = 0;
    for (size_t x = 0; x < foam.size(); ++x)
        columns += foam[x] && !still[x] ? 1 : 0;
    return columns;
}

// The most wake columns the frames of one view show: the usual sea band is the median over the frames, and
// the still foam what a third of them or more show; frames whose sea a burst lights are not judged (counted
// into lit when given).
int WatchedWake(const std::vector<e2e::Picture>& watched, int horizon, int* lit = nullptr) {
    if (watched.empty())
        return 0;
    std::vector<std::vector<int>> bands;
    for (const e2e::Picture& frame : watched)
        bands.push_back(SeaBand(frame, horizon));
    std::vector<int> usual(kSeaBandRows + kFoamClear);
    for (size_t row = 0; row < usual.size(); ++row) {
        std::vector<int> values;
        for (const std::vector<int>& band : bands)
            values.push_back(band[row]);
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        usual[row] = values[values.size() / 2];
    }
    std::vector<std::vector<bool>> foam;
    for (const e2e::Picture& frame : watched)
        foam.push_back(FoamColumns(frame, horizon, usual));
    std::vector<bool> still(static_cast<size_t>(watched.front().width), false);
    for (size_t x = 0; x < still.size(); ++x) {
        size_t shown = 0;
        for (const std::vector<bool>& columns : foam)
            shown += columns[x] ? 1 : 0;
        still[x] = 3 * shown >= foam.size();
    }
    int most = 0;
    for (size_t i = 0; i < watched.size(); ++i) {
        if (SeaBandLit(bands[i], usual)) {
            if (lit)
                ++*lit;
        } else {
            most = std::max(most, WakeColumns(foam[i], still));
        }
    }
    return most;
}

// The mean change of the sky between two frames, above the horizon row and left of the score panel: a shell
// bursting at the seat flashes and smokes over the view.
double WholeSkyChange(const e2e::Picture& a, const e2e::Picture& b, int horizon) {
    double sum = 0;
    int count = 0;
    for (int y = 30; y < horizon - 15; ++y)
        for (int x = 0; x < 560; ++x, ++count)
            sum += Difference(a.At(x, y), b.At(x, y));
    return count > 0 ? sum / count : 0;
}

// A boat gun's first round as the log gives it.
struct GunOpening {
    int boat = -1;
    int gun = -1;
    float turned = 0;
    float x = 0, y = 0;
};

// Every patrol boat gun's first round the log names.
std::vector<GunOpening> PatrolGunOpenings(const std::string& log) {
    std::vector<GunOpening> openings;
    for (size_t at = log.find("|Boat "); at != std::string::npos; at = log.find("|Boat ", at + 1)) {
        GunOpening opening;
        if (std::sscanf(
                log.c_str() + at,
                "|Boat %d Patrol Boat gun %d opens fire: Ship Shell, turned %f degrees from its rest, the "
                "boat at %f, %f",
                &opening.boat, &opening.gun, &opening.turned, &opening.x, &opening.y) == 5)
            openings.push_back(opening);
    }
    return openings;
}

// The patrol boats of the first Recruit mission, the only boats of the run's wave: they sail in leaving
// wakes on the sea, and their deck guns turn onto the seat and shell it: the bursts flash and smoke over the
// view, and the player loses health. The view looks ahead until the first gun opens fire (its log line tells
// how far it turned and where its boat was), then turns level towards the boats that fired; the wakes are the
// moving streaks of foam in the sea's band below the horizon. The run's Boats.ini starts the boats nearer
// the island (startDist 1 and range 3000 to 7000 in place of 12000 and 4000 to 14000) and lets their guns
// fire at cruising speed (the sample's fire below 400 units a second, in the boats' pauses, which may take a
// minute and more to come).
TEST(BoatScreen, PatrolBoatsSailInWithWakesThenTheirGunsTurnAndShellTheSeat) {
    BeachRun beach;
    beach.PrepareCoastWatch();
    e2e::HandRun& run = beach.run;
    beach.EditMission("Coast Watch", {{"boatType = 1, 0, Landing Boat\r\n", ""}});
    run.OverrideDataFile(
        "Boats.ini", EditedRecord(ReadText(run.work / "Boats.ini"), "Patrol Boat",
                                  {{"startDist = 12000\r\nrange = 4000, 14000\r\n",
                                    "startDist = 1\r\nrange = 3000, 7000\r\n"},
                                   {"speedThresholdForGuns = 400\r\n", "speedThresholdForGuns = 800\r\n"}}));
    run.Set("WriteMissionStats", 1);
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(beach.StartLevel(game, 0)) << run.Log();
    KeepTheSeatManned(beach.window);

    // The view straight ahead, where the boats come from, before they come.
    e2e::Picture reference;
    ASSERT_TRUE(e2e::CaptureWindow(beach.window, reference));
    e2e::KeepFrame(reference, "Patrol Boat-reference");
    const int horizon = HorizonRow(reference);
    ASSERT_GT(horizon, 0) << "no horizon ahead";
    const std::vector<int> usualAhead = SeaBand(reference, horizon);
    const std::vector<bool> stillAhead = FoamColumns(reference, horizon, usualAhead);
    const int emptySea = static_cast<int>(std::count(stillAhead.begin(), stillAhead.end(), true));
    ASSERT_TRUE(run.Logged("|New Boat: 1 Patrol Boat\n", 60000)) << "no patrol boats\n" << run.Log();

    // Frames of the view ahead as they sail in, until a gun opens fire: the streaks of foam on the sea (in
    // frames whose sea a burst does not light), and the change of the sky from one frame to the next (before
    // the boats fire nothing flashes).
    int mostWake = 0, frames = 0, lit = 0;
    double skyBeforeFire = 0, skyAfterFire = 0;
    e2e::Picture last;
    const Clock::time_point came = Clock::now();
    while (Clock::now() - came < std::chrono::seconds(60) &&
           run.LoggedCount(" opens fire: Ship Shell") == 0) {
        e2e::Picture frame;
        ASSERT_TRUE(e2e::CaptureWindow(beach.window, frame));
        e2e::KeepFrame(frame, "Patrol Boat-ahead-" + std::to_string(++frames));
        if (SeaBandLit(SeaBand(frame, horizon), usualAhead))
            ++lit;
        else
            mostWake = std::max(mostWake, WakeColumns(FoamColumns(frame, horizon, usualAhead), stillAhead));
        if (last.width > 0)
            skyBeforeFire = std::max(skyBeforeFire, WholeSkyChange(frame, last, horizon));
        last = frame;
        Pause(200);
    }
    const double firstRound = std::chrono::duration<double>(Clock::now() - came).count();
    std::vector<GunOpening> openings = PatrolGunOpenings(run.Log());
    ASSERT_FALSE(openings.empty()) << "no gun opened fire\n" << run.Log();

    // The view turned, level, towards the nearest boat that has fired, then towards the other one when it
    // has fired too, and frames of each for some seconds: the boat sails on with its wake behind it, and the
    // rounds come in and burst at the seat (watched on until one does). The usual sea band of a view is the
    // median over its frames, and its still foam what a third of them or more show. A burst changes the sky
    // by 9 to 50 on the mean (least under the bright skies, where its flash is a glow); the still view
    // changes by under 1. A view's watch ends early once the run has shown all that the checks below ask
    // for: the wakes (judged on the view's frames once it has kLeastFrames of them), a burst, and a gun that
    // turned.
    constexpr double kBurst = 4;
    constexpr int kLeastWake = 40;
    constexpr size_t kLeastFrames = 10;
    auto gunTurned = [&] {
        for (const GunOpening& opening : PatrolGunOpenings(run.Log()))
            if (opening.turned >= 1.0f)
                return true;
        return false;
    };
    auto burstAndTurn = [&] {
        return skyAfterFire > kBurst && skyAfterFire > 3 * skyBeforeFire && gunTurned();
    };
    auto watch = [&](const GunOpening& boat, int& counts, int seconds, bool untilBurst) {
        e2e::MoveByCounts(beach.window, e2e::YawCountsTowards(boat.x, boat.y) - counts, 0);
        counts = e2e::YawCountsTowards(boat.x, boat.y);
        std::vector<e2e::Picture> watched;
        const Clock::time_point turned = Clock::now();
        while (Clock::now() - turned < std::chrono::seconds(seconds) &&
               !(untilBurst && skyAfterFire > kBurst)) {
            watched.emplace_back();
            ASSERT_TRUE(e2e::CaptureWindow(beach.window, watched.back()));
            e2e::KeepFrame(watched.back(),
                           "Patrol Boat-boat-" + std::to_string(boat.boat) + "-" + std::to_string(++frames));
            if (watched.size() > 1)
                skyAfterFire = std::max(skyAfterFire,
                                        WholeSkyChange(watched.back(), watched[watched.size() - 2], horizon));
            if (burstAndTurn() && (mostWake >= kLeastWake || (watched.size() >= kLeastFrames &&
                                                              WatchedWake(watched, horizon) >= kLeastWake)))
                break;
            Pause(200);
        }
        mostWake = std::max(mostWake, WatchedWake(watched, horizon, &lit));
    };
    auto nearer = [](const GunOpening& a, const GunOpening& b) {
        return std::hypot(a.x, a.y) < std::hypot(b.x, b.y);
    };
    int counts = 0;
    const GunOpening first = *std::min_element(openings.begin(), openings.end(), nearer);
    watch(first, counts, 12, false);
    if (mostWake < kLeastWake || !burstAndTurn()) {
        openings = PatrolGunOpenings(run.Log());
        std::vector<GunOpening> others;
        for (const GunOpening& opening : openings)
            if (opening.boat != first.boat)
                others.push_back(opening);
        const GunOpening second =
            others.empty() ? first : *std::min_element(others.begin(), others.end(), nearer);
        watch(second, counts, 12, false);
        // Not every round strikes: a run can wait most of a minute for one that bursts at the seat.
        if (skyAfterFire <= kBurst)
            watch(second, counts, 50, true);
    }

    openings = PatrolGunOpenings(run.Log());
    float mostTurned = 0;
    for (const GunOpening& opening : openings) {
        mostTurned = std::max(mostTurned, opening.turned);
        std::printf("patrol boat %d gun %d opens fire turned %.0f degrees at %.0f, %.0f\n", opening.boat,
                    opening.gun, opening.turned, opening.x, opening.y);
    }
    std::printf(
        "patrol boats: sky %d, wake columns %d (empty sea %d), sky change %.1f before the first round, "
        "%.1f after, frames %d (%d lit), first round %.0f s after they came\n",
        MissionSky(run.Log()), mostWake, emptySea, skyBeforeFire, skyAfterFire, frames, lit, firstRound);

    EXPECT_EQ(run.LoggedCount("|New Boat: 0 Patrol Boat\n") + run.LoggedCount("|New Boat: 1 Patrol Boat\n"),
              2);
    EXPECT_EQ(run.LoggedCount(" Landing Boat: landing run to "), 0) << "only the patrol boats";
    EXPECT_LE(emptySea, 10) << "the empty sea shows no streaks";
    EXPECT_GE(mostWake, kLeastWake) << "wakes behind the boats";
    // A gun starts at a random yaw of its arc, so one may happen to need little turning; none needs none.
    EXPECT_GE(mostTurned, 1.0f) << "the guns turned onto the seat";
    EXPECT_GT(skyAfterFire, kBurst) << "the shells burst at the seat";
    EXPECT_GT(skyAfterFire, 3 * skyBeforeFire) << "the shells burst at the seat";

    // The shells took health: the mission's record, written as it ends, counts what the player lost.
    EXPECT_GT(HealthLostAtTheEnd(beach, "patrol boats"), 0.0);
    EXPECT_EQ(run.Log().find("Fatal"), std::string::npos);
}

} // namespace
