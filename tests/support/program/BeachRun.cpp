// The beach runs of the boats', tanks' and soldiers' screen tests: the campaign and record edits that bring
// the boat wave on at once, the level list's row, the landing craft's approach watched on the view's centre,
// its engines heard below 150 Hz, and the player's health lost as the mission's record gives it.
#include "tests/support/program/BeachRun.h"

#include "tests/support/files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace e2e {
namespace {

using BeachClock = std::chrono::steady_clock;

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

} // namespace

bool ReadLandingRun(const std::string& log, const std::string& boat, float& x, float& y) {
    const std::string key = " " + boat + ": landing run to ";
    const size_t at = log.find(key);
    return at != std::string::npos && std::sscanf(log.c_str() + at + key.size(), "%f, %f", &x, &y) == 2;
}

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

Census Count(const Picture& frame, const Picture& reference) {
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
            // Orange by daylight's margins, or by its hue where a night sky lights the ramp too darkly
            // for them: blue well under green, green well under red.
            const int r = p[0], g = p[1], b = p[2];
            const bool daylit = r >= g && g > b + 50 && r > b + 70;
            const bool dim = r >= g && r > 40 && (g - b) * 20 > r * 7 && (r - b) * 2 > r;
            if (daylit || dim)
                ++census.ramp;
        }
    }
    return census;
}

int Difference(const uint8_t* p, const uint8_t* q) {
    return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
}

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

int MostRamp(const std::vector<Census>& frames) {
    int most = 0;
    for (const Census& census : frames)
        most = std::max(most, census.ramp);
    return most;
}

void KeepTheSeatManned(const std::string& window) {
    Pause(4000);
    Key(window, "Return");
    Type("mix blue lantern");
    Key(window, "Return");
}

void BeachRun::Prepare(const std::string& mission, const std::string& record,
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

void BeachRun::PrepareCoastWatch() {
    Prepare("Coast Watch", "Landing Boat",
            {{"speed = 450\r\nrange = 12000, 18000\r\n",
              "speed = 1350\r\nstartDist = 1\r\nrange = 1500, 2500\r\n"},
             {"slowDownSpeed = 220\r\n", "slowDownSpeed = 660\r\n"}});
}

bool BeachRun::StartLevel(const ChildProcess& game, int row) {
    if (!game.Started())
        return false;
    window = ReachMainMenu(run);
    if (window.empty() || !ToTheLevelList(run, window, "Coast1"))
        return false;
    return StartListedLevel(row);
}

bool BeachRun::StartListedLevel(int row) {
    // The first row is selected as the list opens; a click on another row (their text from y = 104 on,
    // 18 apart: the list's font less 2), moved by the rows it missed.
    int y = 113 + row * 18;
    for (int attempt = 0; row > 0 && attempt < 8; ++attempt) {
        ClickAt(window, 300, y);
        const std::string log = run.Log();
        const std::string key = "clicked listbox LevelList item ";
        const size_t at = log.rfind(key);
        const int item = at == std::string::npos ? -1 : std::atoi(log.c_str() + at + key.size());
        if (item == row)
            break;
        if (item >= 0)
            y += (row - item) * 18;
    }
    const size_t before = ReadText(run.Audio()).size();
    if (!StartSelectedMission(run, window, row))
        return false;
    missionStart = std::max(before, ReadText(run.Audio()).size());
    return true;
}

int MissionSky(const std::string& log) {
    const size_t at = log.rfind("StartMission(mission=");
    int mission = 0, sky = -1;
    return at != std::string::npos &&
                   std::sscanf(log.c_str() + at, "StartMission(mission=%d, sky=%d", &mission, &sky) == 2
               ? sky
               : -1;
}

bool BeachRun::StartLevelByDay(const ChildProcess& game, int row) {
    if (!StartLevel(game, row))
        return false;
    // The night skies are the last two presets.
    auto night = [this] { return MissionSky(run.Log()) >= 8; };
    for (int restart = 0; restart < 5 && night(); ++restart) {
        std::printf("a night sky: the mission is aborted and started again\n");
        if (!AbortToTheLevelList(run, window) || !StartListedLevel(row))
            return false;
    }
    return !night();
}

void BeachRun::EditMission(const std::string& mission,
                           const std::vector<std::pair<std::string, std::string>>& edits) {
    const std::string file = "Missions/MissionsRecruit.ini";
    run.OverrideDataFile(file, EditedRecord(ReadText(run.work / file), mission, edits));
}

size_t BeachRun::AudioNow() const {
    return ReadText(run.Audio()).size();
}

bool BeachRun::WatchApproach(const std::string& record) {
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
    LookAtSeaPoint(window, x, y);
    if (!CaptureWindow(window, reference))
        return false;
    KeepFrame(reference, record + "-reference");
    const std::string landing = "|Boat " + std::to_string(craft) + " " + record + " landed\n";
    const BeachClock::time_point turned = BeachClock::now();
    while (run.LoggedCount(landing) == 0 && BeachClock::now() - turned < std::chrono::seconds(90)) {
        Picture frame;
        if (!CaptureWindow(window, frame))
            return false;
        approach.push_back(Count(frame, reference));
        KeepFrame(frame, record + "-approach-" + std::to_string(approach.size()));
        Pause(300);
    }
    landed = AudioNow();
    if (run.LoggedCount(landing) == 0) {
        ADD_FAILURE() << "the craft did not land\n" << run.Log();
        return false;
    }
    return true;
}

void BeachRun::ExpectSailedIn() const {
    ASSERT_GE(approach.size(), 3u) << "frames of the approach";
    const Census& early = approach.front();
    const Census& late = approach.back();
    EXPECT_GT(late.changed, 1500) << "the craft near the beach";
    EXPECT_GT(late.changed, 3 * early.changed + 200) << "it grows as it comes";
}

void BeachRun::ExpectEnginesHeard(size_t from, size_t to, const char* what) const {
    const std::string audio = ReadText(run.Audio());
    const size_t quietFrom = std::max(missionStart, waveStart - 10 * kAudioBytesPerSecond);
    const double quiet = Median(LowBandLevels(audio, quietFrom, waveStart - kAudioBytesPerSecond));
    const std::vector<double> loud = LowBandLevels(audio, from, to);
    ASSERT_FALSE(loud.empty());
    EXPECT_GT(quiet, 0.0);
    EXPECT_GT(*std::max_element(loud.begin(), loud.end()), 1.6 * quiet) << what;
}

double HealthLostAtTheEnd(const BeachRun& beach, const char* what) {
    if (!FinishMissionByPhrase(beach.run, beach.window)) {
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

} // namespace e2e
