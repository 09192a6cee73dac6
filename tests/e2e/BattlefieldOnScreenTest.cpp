// The battlefield of Recruit mission 1 (its air waves, in the run's copy, fighters and bombers together) as a
// new player sees and hears it under Xvfb, started from the main menu through a new profile: the airplanes'
// waves come in from the sea, their engines are heard in the disk-audio capture, their bombs splash into the
// sea, and Q calls the own fighters, whose kills the score screen lists. The gun stands still, so the view
// does: what changes between screenshots taken seconds apart is what moves on the battlefield.
#include "tests/support/program/AudioCapture.h"
#include "tests/support/program/BeachRun.h"
#include "tests/support/program/GameHand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace battlefield_on_screen {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using e2e::Pause;
using e2e::PauseUntil;

constexpr int kWidth = 640, kHeight = 480;

// The sea's dark blue under every sky preset (the sky and the beach are lighter or less blue).
bool IsSea(const uint8_t* p) {
    return p[2] > p[0] + 20 && p[0] < 80;
}
bool IsWhite(const uint8_t* p) {
    return p[0] > 180 && p[1] > 180 && p[2] > 180;
}
int ChannelDifference(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Where the sea lies in the still view: from the horizon down to the beach. Read down the columns at
// either side of the centre, the median of each edge taken (an airplane or a splash may cover a column).
struct SeaBand {
    int horizon = -1;
    int shore = -1;
    bool Found() const { return horizon > 0 && shore > horizon + 10; }
};
SeaBand FindSea(const e2e::Picture& p) {
    std::vector<int> tops, bottoms;
    for (int x : {60, 120, 180, 460, 520, 580}) {
        int top = -1, bottom = -1;
        for (int y = 100; y < p.height && bottom < 0; ++y) {
            const bool sea = IsSea(p.At(x, y));
            if (top < 0 && sea)
                top = y;
            else if (top >= 0 && !sea)
                bottom = y;
        }
        if (top > 0 && bottom > top) {
            tops.push_back(top);
            bottoms.push_back(bottom);
        }
    }
    SeaBand band;
    if (tops.size() < 3)
        return band;
    std::sort(tops.begin(), tops.end());
    std::sort(bottoms.begin(), bottoms.end());
    band.horizon = tops[tops.size() / 2];
    band.shore = bottoms[bottoms.size() / 2];
    return band;
}

// Pixels of the sky that changed sharply between two screenshots of the still view: the airplanes (the
// clouds drift too softly to count). The crosshair's box and the HUD's corners are left out.
int MovedInSky(const e2e::Picture& before, const e2e::Picture& after, const SeaBand& sea) {
    int moved = 0;
    for (int y = 40; y < sea.horizon - 10; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if ((x > 270 && x < 370 && y > 190) || (x > 560 && y < 90))
                continue;
            if (ChannelDifference(before.At(x, y), after.At(x, y)) > 80)
                ++moved;
        }
    return moved;
}

// White pixels on the sea (the foam's odd crest, or a bomb's splash).
int WhiteOnSea(const e2e::Picture& p, const SeaBand& sea) {
    int white = 0;
    for (int y = sea.horizon + 2; y < sea.shore - 2; ++y)
        for (int x = 0; x < kWidth; ++x)
            white += IsWhite(p.At(x, y));
    return white;
}

// How many "New <unit>: <id> <type>" lines the log holds for the type.
int NewUnits(const std::string& log, const std::string& unit, const std::string& type) {
    int count = 0;
    const std::string head = "|New " + unit + ": ";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end - at);
        const size_t space = line.find(' ', head.size());
        if (space != std::string::npos && line.substr(space + 1) == type)
            ++count;
    }
    return count;
}

// The enemy airplanes shot to pieces: each loses a section (its debris falls, its smoke and fire start).
int EnemiesShotDown(const std::string& log) {
    int count = 0;
    for (const char* kind : {"|Fighter destroyed (", "|Bomber destroyed ("})
        for (size_t at = log.find(kind); at != std::string::npos; at = log.find(kind, at + 1))
            ++count;
    return count;
}

size_t AudioBytes(const e2e::GameRun& run) {
    std::error_code error;
    const uintmax_t size = fs::file_size(run.Audio(), error);
    return error ? 0 : static_cast<size_t>(size);
}

// The typing line's god mode, so that the gunner outlives the bombs for the whole run (the phrase is the
// game's own; it changes nothing else).
void TypeGodMode(const std::string& window) {
    e2e::Key(window, "Return");
    e2e::Type("mix blue lantern");
    e2e::Key(window, "Return");
}

// The best correlation of a sound file anywhere in 4-second stretches of the capture between two offsets,
// and the loudness of its low band (the engines' drone), stretch by stretch.
struct Stretch {
    double match = 0;
    double low = 0;
};
std::vector<Stretch> Stretches(const std::string& capture, size_t begin, size_t end,
                               const std::vector<float>& sound) {
    std::vector<Stretch> stretches;
    const size_t length = 4 * e2e::kCaptureBytesPerSecond;
    for (size_t at = begin; at + length <= end; at += length) {
        Stretch s;
        s.match = e2e::BestMatch(e2e::CaptureMono(capture, at, at + length, 10), sound);
        s.low = e2e::Rms(e2e::CaptureMono(capture, at, at + length, 200));
        stretches.push_back(s);
    }
    return stretches;
}

std::string SoundFile(const char* name) {
    return std::string(KORVANE_GAME_DIR) + "/Sounds/" + name;
}

TEST(AirplanesOnScreen, WavesComeInFromTheSeaAreHeardBombTheSeaAndQCallsTheOwnFighters) {
    e2e::HandRun run;
    // The campaign's first mission opens with two bombers alone, the fighters following once they are down;
    // this run, whose gun stays silent, wants the sky full from the start: its copy of the mission sends
    // fighters and bombers together in each of the two air waves.
    const std::string missions = "Missions/MissionsRecruit.ini";
    std::string waves = ReadText(run.work / missions);
    const std::string opening = "[Mission Wave]\r\ntime = 240\r\nmustKillAllUnits = true\r\n"
                                "airplaneType = 1, 0, Bomber\r\nairplaneType = 1, 0, Bomber\r\n"
                                "[Mission Wave]\r\ntime = 45\r\nairplaneType = 4, 0, Fighter\r\n";
    const size_t first = waves.find(opening);
    ASSERT_NE(first, std::string::npos);
    waves.replace(
        first, opening.size(),
        "[Mission Wave]\r\ntime = 40\r\nairplaneType = 3, 0, Fighter\r\nairplaneType = 2, 0, Bomber\r\n"
        "[Mission Wave]\r\ntime = 45\r\nairplaneType = 2, 0, Fighter\r\nairplaneType = 2, 0, Bomber\r\n");
    run.OverrideDataFile(missions, waves);
    // The two own fighters the air strike sends must outlive the enemy fighters long enough to shoot one
    // down: in this copy they take 25 times the damage, so that the kill does not hang on a dogfight they
    // can lose (which under a loaded machine they sometimes did before scoring).
    run.OverrideDataFile("Airplanes.ini",
                         e2e::EditedRecord(ReadText(run.work / "Airplanes.ini"), "Allied Fighter",
                                           {{"health = 80\r\n", "health = 2000\r\n"}}));
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    std::string window = e2e::ReachMainMenu(run);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(e2e::ToTheLevelList(run, window, "Coast1")) << run.Log();
    ASSERT_TRUE(e2e::StartSelectedMission(run, window, 0)) << run.Log();
    const Clock::time_point start = Clock::now();
    const size_t audioStart = AudioBytes(run);
    // The run's first wave: three fighters and two bombers, made as the mission starts.
    ASSERT_TRUE(run.Logged("New Airplane: 4 Bomber\n", 20000)) << run.Log();
    EXPECT_EQ(NewUnits(run.Log(), "Airplane", "Fighter"), 3) << run.Log();
    EXPECT_EQ(NewUnits(run.Log(), "Airplane", "Bomber"), 2) << run.Log();
    PauseUntil(start, 3.0);
    TypeGodMode(window);

    // Screenshots every second and a half: the sky's moving pixels, the sea's white ones. The bombers reach
    // the coast some 80 to 140 s in, later on a loaded machine.
    std::vector<int> moved;
    std::vector<double> seconds;
    int firstWhite = 0, mostWhite = 0;
    bool called = false;
    e2e::Picture previous, widgetBefore, widgetAfter;
    SeaBand sea;
    for (int i = 0; Clock::now() - start < std::chrono::seconds(200); ++i) {
        PauseUntil(start, 6.0 + 1.5 * i);
        e2e::Picture frame;
        if (!e2e::CaptureWindow(window, frame) || frame.width != kWidth || frame.height != kHeight)
            continue;
        const double at = std::chrono::duration<double>(Clock::now() - start).count();
        if (!sea.Found())
            sea = FindSea(frame);
        ASSERT_TRUE(sea.Found()) << "the sea lies across the view";
        if (previous.width == kWidth) {
            moved.push_back(MovedInSky(previous, frame, sea));
            seconds.push_back(at);
        }
        const int white = WhiteOnSea(frame, sea);
        if (at < 25 && white > firstWhite) {
            firstWhite = white;
            e2e::KeepFrame(frame, "airplanes-first-white");
        }
        if (white > mostWhite) {
            mostWhite = white;
            e2e::KeepFrame(frame, "airplanes-splash");
        }
        if (i == 4)
            e2e::KeepFrame(frame, "airplanes-early");
        previous = frame;
        // Q calls the air strike once the first wave is well on its way.
        if (!called && at > 20) {
            widgetBefore = frame;
            e2e::HoldKey(window, "q");
            called = true;
            EXPECT_TRUE(run.Logged("SpecialAttackAirStrike: 2 Allied Fighter\n", 10000)) << run.Log();
            Pause(2000);
            EXPECT_TRUE(e2e::CaptureWindow(window, widgetAfter));
            e2e::KeepFrame(widgetAfter, "airplanes-air-strike");
            previous = {};
        }
        if (moved.size() > 40 && mostWhite > 3 * firstWhite + 300 && EnemiesShotDown(run.Log()) > 0)
            break;
    }
    const size_t audioEnd = AudioBytes(run);
    e2e::KeepFrame(previous, "airplanes-late");

    // The waves come in: the sky's moving pixels grow as the airplanes near the coast.
    ASSERT_GT(moved.size(), 20u);
    const int early = *std::max_element(moved.begin(), moved.begin() + 3);
    const int late = *std::max_element(moved.begin() + static_cast<long>(moved.size() / 2), moved.end());
    std::printf("moving sky pixels: %d early, %d late; white sea pixels: %d at first, %d at most\n", early,
                late, firstWhite, mostWhite);
    EXPECT_GT(late, 5 * early + 500) << "the airplanes come in from the sea";
    // The bombs splash into the sea before the coast.
    EXPECT_GT(mostWhite, 3 * firstWhite + 300) << "a bomb's splash";
    // Q: two own fighters take off and the air-strike widget (bottom left) starts its reload.
    ASSERT_EQ(widgetBefore.width, kWidth);
    ASSERT_EQ(widgetAfter.width, kWidth);
    EXPECT_GT(e2e::MeanDifference(widgetBefore, 0, 410, widgetAfter, 0, 410, 70, 70), 8.0) << "the Q widget";
    EXPECT_EQ(NewUnits(run.Log(), "Airplane", "Allied Fighter"), 2) << run.Log();
    // The own fighters shoot enemies down (no round of the player's gun was fired).
    EXPECT_GT(EnemiesShotDown(run.Log()), 0) << run.Log();

    // Heard: the bombers' engines rise out of the sea's and the wind's sounds of the first seconds.
    const std::string capture = ReadText(run.Audio());
    const size_t second = e2e::kCaptureBytesPerSecond;
    const std::vector<float> engine = e2e::WaveMono(SoundFile("Engines/HeavyPropEngine.wav"), 10);
    ASSERT_FALSE(engine.empty());
    const std::vector<float> engineStretch(engine.begin(),
                                           engine.begin() + static_cast<long>(engine.size() / 4));
    const std::vector<Stretch> quiet =
        Stretches(capture, audioStart + second, audioStart + 9 * second, engineStretch);
    const std::vector<Stretch> flying = Stretches(capture, audioStart + 9 * second, audioEnd, engineStretch);
    ASSERT_EQ(quiet.size(), 2u);
    ASSERT_GT(flying.size(), 4u);
    double quietMatch = 0, quietLow = 0, flyingMatch = 0, flyingLow = 0;
    for (const Stretch& s : quiet) {
        quietMatch = std::max(quietMatch, s.match);
        quietLow = std::max(quietLow, s.low);
    }
    for (const Stretch& s : flying) {
        flyingMatch = std::max(flyingMatch, s.match);
        flyingLow = std::max(flyingLow, s.low);
    }
    std::printf("bomber engine: match %.2f and low band %.0f before the airplanes come near, %.2f and %.0f "
                "after\n",
                quietMatch, quietLow, flyingMatch, flyingLow);
    EXPECT_GT(flyingMatch, 1.6 * quietMatch) << "the bombers' engines";
    EXPECT_GT(flyingLow, 2.0 * quietLow) << "the engines' drone";

    // The typed phrase ends the mission: the score screen lists the kills the own fighters made.
    ASSERT_TRUE(e2e::FinishMissionByPhrase(run, window)) << run.Log();
    const std::string scored = run.Log();
    EXPECT_TRUE(scored.find("|Scoring: Fighters ") != std::string::npos ||
                scored.find("|Scoring: Bombers ") != std::string::npos)
        << scored;
    e2e::Picture scoring;
    if (e2e::CaptureWindow(window, scoring))
        e2e::KeepFrame(scoring, "airplanes-scoring");
    EXPECT_EQ(ReadText(run.work / "error.ini"), "");
}

} // namespace battlefield_on_screen
