// Boats and tanks as a new player meets them under Xvfb: a new profile, every level shown, the first Recruit
// mission with boats (and the first with a tank landing craft) started from the level list. The view is
// turned by mouse counts onto the beach point a landing craft steers for (its landing run is logged); the
// pictures, the log and the sound file tell what comes: the craft sails in with its engine's drone, lands and
// drops its ramp; the tanks aboard roll down it onto the beach and drive off.
//
// Each run has its own copy of the missions, in which the air waves before the boat wave give way to 12 s
// without units (the sound's reference), and of Boats.ini, in which the landing craft start their run in
// within 20000 units of the island at three times their speed: the sample's run in from 40000 units and
// more takes minutes.
#include "tests/support/program/GameHand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::Pause;
using Clock = std::chrono::steady_clock;

// 16-bit stereo at 44.1 kHz.
constexpr size_t kAudioBytesPerSecond = 44100 * 4;

// The level of the sound below some 150 Hz (a one-pole low-pass of the mono mix) in each second of the
// capture between two byte offsets: the engines' drone stands out there above the sea's hiss.
std::vector<double> LowBandLevels(const std::string& audio, size_t from, size_t to) {
    const double a = std::exp(-2.0 * 3.14159265358979 * 150.0 / 44100.0);
    double low = 0;
    std::vector<double> levels;
    from &= ~size_t(3);
    to = std::min(to, audio.size());
    for (size_t second = from; second + kAudioBytesPerSecond <= to; second += kAudioBytesPerSecond) {
        double sum = 0;
        for (size_t at = second; at < second + kAudioBytesPerSecond; at += 4) {
            int16_t left, right;
            std::memcpy(&left, audio.data() + at, 2);
            std::memcpy(&right, audio.data() + at + 2, 2);
            low = a * low + (1 - a) * (left + right) / 2.0;
            sum += low * low;
        }
        levels.push_back(std::sqrt(sum / (kAudioBytesPerSecond / 4)));
    }
    return levels;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The beach point of the first landing run the log names for that boat type.
bool ReadLandingRun(const std::string& log, const std::string& boat, float& x, float& y) {
    const std::string key = " " + boat + ": landing run to ";
    const size_t at = log.find(key);
    return at != std::string::npos && std::sscanf(log.c_str() + at + key.size(), "%f, %f", &x, &y) == 2;
}

// The campaign's text with the named mission's waves before its first boat wave replaced by 12 s without
// units; empty when the mission or its boat wave is not found.
std::string QuietBeforeBoats(const std::string& missions, const std::string& name) {
    const size_t mission = missions.find("name = " + name + "\r\n");
    if (mission == std::string::npos)
        return "";
    const size_t first = missions.find("[Mission Wave]\r\n", mission);
    const size_t boats = missions.find("boatType = ", mission);
    const size_t next = missions.find("[Mission]\r\n", mission);
    if (first == std::string::npos || boats == std::string::npos || boats > next)
        return "";
    const size_t boatWave = missions.rfind("[Mission Wave]\r\n", boats);
    std::string text = missions;
    text.replace(first, boatWave - first, "[Mission Wave]\r\ntime = 12\r\nmustKillAllUnits = false\r\n");
    return text;
}

// The text without each of the lines; a line not found fails the test.
std::string Erased(std::string text, std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
        const size_t at = text.find(line);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no line " << line;
            continue;
        }
        text.erase(at, std::strlen(line));
    }
    return text;
}

// The record's lines replaced as given, each after the record's name; a line not found fails the test.
std::string EditedRecord(std::string text, const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& edits) {
    const size_t record = text.find("name = " + name + "\r\n");
    for (const auto& [from, to] : edits) {
        const size_t at = record == std::string::npos ? record : text.find(from, record);
        if (at == std::string::npos) {
            ADD_FAILURE() << name << ": no line " << from;
            continue;
        }
        text.replace(at, from.size(), to);
    }
    return text;
}

// What of the view's centre differs from the view before the craft came (its colours clearly changed),
// and how much of that is the ramp's orange.
struct Census {
    int changed = 0;
    int ramp = 0;
};

// The block at the centre of the 640 x 480 view where the craft steers.
constexpr int kBoxX = 170, kBoxY = 80, kBoxW = 300, kBoxH = 230;

Census Count(const e2e::Picture& frame, const e2e::Picture& reference) {
    Census census;
    for (int y = kBoxY; y < kBoxY + kBoxH; ++y) {
        for (int x = kBoxX; x < kBoxX + kBoxW; ++x) {
            const uint8_t* p = frame.At(x, y);
            const uint8_t* q = reference.At(x, y);
            int difference = 0;
            for (int c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(p[c] - q[c]));
            if (difference < 60)
                continue;
            ++census.changed;
            if (p[0] >= p[1] && p[1] > p[2] + 50 && p[0] > p[2] + 70)
                ++census.ramp;
        }
    }
    return census;
}

// One run from the main menu into a sample mission with its landing craft's approach shortened.
struct BeachRun {
    e2e::HandRun run;
    std::string window;
    // Byte offsets of the sound file: when the mission started, when its boat wave came.
    size_t missionStart = 0;
    size_t waveStart = 0;

    // mission: its name in the campaign; record: the landing craft to watch, with the lines of its record
    // that shorten its approach (each pair: the sample's lines, the run's own).
    void Prepare(const std::string& mission, const std::string& record,
                 const std::vector<std::pair<std::string, std::string>>& shorter) {
        run.Set("ShowAllLevels", 1);
        const std::string missions =
            QuietBeforeBoats(ReadText(run.work / "Missions/MissionsRecruit.ini"), mission);
        ASSERT_FALSE(missions.empty()) << mission;
        run.OverrideDataFile("Missions/MissionsRecruit.ini", missions);
        // The objectives that the quiet start or a landing would fail at once.
        const std::string special = "Missions/SpecialMissionsRecruit.ini";
        run.OverrideDataFile(
            special,
            Erased(ReadText(run.work / special),
                   {"mustKillUnit = 2, Bomber\r\n", "mustKillText = 1, Shoot down %d bombers\r\n",
                    "mustKillEverythingWave = 3\r\n", "objectiveTimeText = 3, Stop the landing: %d:%02d\r\n",
                    "mustKillUnit = 2, Tank Landing Craft\r\n",
                    "mustKillText = 2, Sink %d tank landing craft\r\n"}));
        run.OverrideDataFile("Boats.ini", EditedRecord(ReadText(run.work / "Boats.ini"), record, shorter));
    }

    // The first Recruit mission, the first with boats, its landing boat's run in shortened.
    void PrepareCoastWatch() {
        Prepare("Coast Watch", "Landing Boat",
                {{"speed = 450\r\nrange = 12000, 18000\r\n",
                  "speed = 1350\r\nstartDist = 1\r\nrange = 1500, 2500\r\n"},
                 {"slowDownSpeed = 220\r\n", "slowDownSpeed = 660\r\n"}});
    }

    // From the game's start to the level list, the level of that row, and into the mission: true once it
    // runs.
    bool StartLevel(const e2e::ChildProcess& game, int row) {
        if (!game.Started())
            return false;
        window = e2e::ReachMainMenu(run);
        if (window.empty() || !e2e::ToTheLevelList(run, window, "Coast1"))
            return false;
        // The first row is selected as the list opens; a click on another row (their text from y = 104 on),
        // moved by the rows it missed.
        int y = 111 + row * 14;
        for (int attempt = 0; row > 0 && attempt < 8; ++attempt) {
            e2e::ClickAt(window, 300, y);
            const std::string log = run.Log();
            const std::string key = "clicked listbox LevelList item ";
            const size_t at = log.rfind(key);
            const int item = at == std::string::npos ? -1 : std::atoi(log.c_str() + at + key.size());
            if (item == row)
                break;
            if (item >= 0)
                y += (row - item) * 14;
        }
        const size_t before = ReadText(run.Audio()).size();
        if (!e2e::StartSelectedMission(run, window, row))
            return false;
        missionStart = std::max(before, ReadText(run.Audio()).size());
        return true;
    }

    // The run's copy of the Recruit missions with lines of the named mission replaced as given.
    void EditMission(const std::string& mission,
                     const std::vector<std::pair<std::string, std::string>>& edits) {
        const std::string file = "Missions/MissionsRecruit.ini";
        run.OverrideDataFile(file, EditedRecord(ReadText(run.work / file), mission, edits));
    }

    size_t AudioNow() const { return ReadText(run.Audio()).size(); }

    // The craft's boat index, its approach counted against the view before it came (taken once the view
    // is turned onto its beach point), and the sound file's length when it landed.
    int craft = -1;
    e2e::Picture reference;
    std::vector<Census> approach;
    size_t landed = 0;

    // Waits for the first landing run of that record, turns the view onto its beach point and takes
    // frames until the craft lands. False (with the failure reported) when it never does.
    bool WatchApproach(const std::string& record) {
        if (!run.Logged(" " + record + ": landing run to ", 60000)) {
            ADD_FAILURE() << "no landing run\n" << run.Log();
            return false;
        }
        waveStart = AudioNow();
        const std::string log = run.Log();
        const size_t line = log.rfind("|Boat ", log.find(" " + record + ": landing run to "));
        float x = 0, y = 0;
        if (line == std::string::npos || std::sscanf(log.c_str() + line, "|Boat %d", &craft) != 1 ||
            !ReadLandingRun(log, record, x, y)) {
            ADD_FAILURE() << "an unreadable landing run\n" << log;
            return false;
        }
        const float distance = std::hypot(x, y);
        EXPECT_GE(distance, 1400.0f) << "on the island's beach";
        EXPECT_LE(distance, 2100.0f);
        e2e::LookAtSeaPoint(window, x, y);
        if (!e2e::CaptureWindow(window, reference))
            return false;
        e2e::KeepFrame(reference, record + "-reference");
        const std::string landing = "|Boat " + std::to_string(craft) + " " + record + " landed\n";
        const Clock::time_point turned = Clock::now();
        while (run.LoggedCount(landing) == 0 && Clock::now() - turned < std::chrono::seconds(90)) {
            e2e::Picture frame;
            if (!e2e::CaptureWindow(window, frame))
                return false;
            approach.push_back(Count(frame, reference));
            e2e::KeepFrame(frame, record + "-approach-" + std::to_string(approach.size()));
            Pause(300);
        }
        landed = AudioNow();
        if (run.LoggedCount(landing) == 0) {
            ADD_FAILURE() << "the craft did not land\n" << run.Log();
            return false;
        }
        return true;
    }

    // It sailed in: small far out, filling the view's centre as it came up the beach.
    void ExpectSailedIn() const {
        ASSERT_GE(approach.size(), 3u) << "frames of the approach";
        const Census& early = approach.front();
        const Census& late = approach.back();
        EXPECT_GT(late.changed, 1500) << "the craft near the beach";
        EXPECT_GT(late.changed, 3 * early.changed + 200) << "it grows as it comes";
    }

    // The drone below 150 Hz in some second between the two offsets of the sound file stands above the
    // quiet start's.
    void ExpectEnginesHeard(size_t from, size_t to, const char* what) const {
        const std::string audio = ReadText(run.Audio());
        const size_t quietFrom = std::max(missionStart, waveStart - 10 * kAudioBytesPerSecond);
        const double quiet = Median(LowBandLevels(audio, quietFrom, waveStart - kAudioBytesPerSecond));
        const std::vector<double> loud = LowBandLevels(audio, from, to);
        ASSERT_FALSE(loud.empty());
        EXPECT_GT(quiet, 0.0);
        EXPECT_GT(*std::max_element(loud.begin(), loud.end()), 1.6 * quiet) << what;
    }
};

// Ends the mission by the typed phrase and reads the health the player lost from the mission's record,
// written as it ends (WriteMissionStats 1); the line is printed after what. -1, with the failure reported,
// when the mission did not end or its record has no such line.
double HealthLostAtTheEnd(const BeachRun& beach, const char* what) {
    if (!e2e::FinishMissionByPhrase(beach.run, beach.window)) {
        ADD_FAILURE() << "the mission did not end\n" << beach.run.Log();
        return -1;
    }
    const std::string stats = ReadText(beach.run.work / "mission.txt");
    const std::string key = "Health Lost         = ";
    const size_t at = stats.find(key);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no health lost in the mission's record\n" << stats;
        return -1;
    }
    std::printf("%s: %s\n", what, stats.substr(at, stats.find_first_of("\r\n", at) - at).c_str());
    return std::atof(stats.c_str() + at + key.size());
}

// The pixels of the view's centre whose colours clearly changed from one frame to the next.
int Moved(const e2e::Picture& a, const e2e::Picture& b) {
    int moved = 0;
    for (int y = kBoxY; y < kBoxY + kBoxH; ++y)
        for (int x = kBoxX; x < kBoxX + kBoxW; ++x) {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            if (std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])}) >= 60)
                ++moved;
        }
    return moved;
}

// The strip of the view along the beach at its centre, where the landed party walks and falls.
constexpr int kStripX = 170, kStripY = 215, kStripW = 300, kStripH = 50;

int Difference(const uint8_t* p, const uint8_t* q) {
    return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
}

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

// The first of the frames after landing in which the ramp is coming down: its orange, seen from the shore,
// shrunk to between a tenth and three quarters of the most it showed (a craft that vanished with its ramp
// up shows none); -1 when none.
int RampDownFrame(const std::vector<Census>& landing) {
    int most = 0, mostAt = 0;
    for (size_t i = 0; i < landing.size(); ++i)
        if (landing[i].ramp > most) {
            most = landing[i].ramp;
            mostAt = static_cast<int>(i);
        }
    for (size_t i = static_cast<size_t>(mostAt) + 1; i < landing.size(); ++i)
        if (landing[i].ramp * 10 > most && landing[i].ramp * 4 < most * 3)
            return static_cast<int>(i);
    return -1;
}

// The most orange that frames showed of the ramp.
int MostRamp(const std::vector<Census>& frames) {
    int most = 0;
    for (const Census& census : frames)
        most = std::max(most, census.ramp);
    return most;
}

// The phrase for the god mode, typed into the mission's typing line: the seat stays manned whatever the
// landed troops and tanks hit it with while the test watches the beach.
void KeepTheSeatManned(const std::string& window) {
    Pause(4000);
    e2e::Key(window, "Return");
    e2e::Type("mix blue lantern");
    e2e::Key(window, "Return");
}

TEST(BoatScreen, ALandingBoatSailsInWithItsEngineHeardThenDropsItsRampOnTheBeach) {
    BeachRun beach;
    beach.PrepareCoastWatch();
    // The first Recruit mission, the first with boats.
    e2e::ChildProcess game = beach.run.Start();
    ASSERT_TRUE(beach.StartLevel(game, 0)) << beach.run.Log();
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

// The sky preset the mission started with, as the log gives it; -1 when not found.
int MissionSky(const std::string& log) {
    const size_t at = log.rfind("StartMission(mission=");
    int mission = 0, sky = -1;
    return at != std::string::npos &&
                   std::sscanf(log.c_str() + at, "StartMission(mission=%d, sky=%d", &mission, &sky) == 2
               ? sky
               : -1;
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
    // median over its frames, and its still foam what a third of them or more show.
    constexpr double kBurst = 15;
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
            Pause(200);
        }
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
        std::vector<bool> still(static_cast<size_t>(reference.width), false);
        for (size_t x = 0; x < still.size(); ++x) {
            size_t shown = 0;
            for (const std::vector<bool>& columns : foam)
                shown += columns[x] ? 1 : 0;
            still[x] = 3 * shown >= foam.size();
        }
        for (size_t i = 0; i < watched.size(); ++i) {
            if (SeaBandLit(bands[i], usual))
                ++lit;
            else
                mostWake = std::max(mostWake, WakeColumns(foam[i], still));
        }
    };
    auto nearer = [](const GunOpening& a, const GunOpening& b) {
        return std::hypot(a.x, a.y) < std::hypot(b.x, b.y);
    };
    int counts = 0;
    const GunOpening first = *std::min_element(openings.begin(), openings.end(), nearer);
    watch(first, counts, 12, false);
    openings = PatrolGunOpenings(run.Log());
    std::vector<GunOpening> others;
    for (const GunOpening& opening : openings)
        if (opening.boat != first.boat)
            others.push_back(opening);
    const GunOpening second =
        others.empty() ? first : *std::min_element(others.begin(), others.end(), nearer);
    watch(second, counts, 12, false);
    if (skyAfterFire <= kBurst)
        watch(second, counts, 25, true);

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
    EXPECT_GE(mostWake, 40) << "wakes behind the boats";
    // A gun starts at a random yaw of its arc, so one may happen to need little turning; none needs none.
    EXPECT_GE(mostTurned, 1.0f) << "the guns turned onto the seat";
    EXPECT_GT(skyAfterFire, kBurst) << "the shells burst at the seat";
    EXPECT_GT(skyAfterFire, 3 * skyBeforeFire) << "the shells burst at the seat";

    // The shells took health: the mission's record, written as it ends, counts what the player lost.
    EXPECT_GT(HealthLostAtTheEnd(beach, "patrol boats"), 0.0);
    EXPECT_EQ(run.Log().find("Fatal"), std::string::npos);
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

// The landing boat's party on the beach of the first Recruit mission: the riflemen and mortar men come
// ashore and walk up the beach, the gun fired at the beach point kills some and their bodies stay where
// they fell, and the others' fire takes the player's health (the patrol boats, which would fire too, are
// left out of the run's wave).
TEST(InfantryScreen, TheLandingPartyWalksUpTheBeachFiresAndItsDeadStay) {
    BeachRun beach;
    beach.PrepareCoastWatch();
    e2e::HandRun& run = beach.run;
    beach.EditMission("Coast Watch", {{"boatType = 2, 0, Patrol Boat\r\n", ""}});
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
