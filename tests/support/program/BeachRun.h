// A run from a new profile's main menu into a Recruit mission with boats, as the screen tests of the boats,
// the tanks and the soldiers make it under Xvfb: every level shown, the mission started from the level list,
// and the view turned by mouse counts onto the beach point a landing craft steers for (its landing run is
// logged). With it what those tests read alike: the view's centre against a reference (what changed,
// how much of it is a landing craft's orange ramp), the sound's drone below 150 Hz, and the health the player
// lost as the mission's record gives it.
//
// Each run has its own copy of the missions, in which the air waves before the boat wave give way to 12 s
// without units (the sound's reference), and of Boats.ini, in which the landing craft start their run in
// within 20000 units of the island at three times their speed: the sample's run in from 40000 units and
// more takes minutes.
#pragma once

#include "tests/support/program/GameHand.h"
#include "tests/support/program/ScreenDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// 16-bit stereo at 44.1 kHz.
constexpr size_t kAudioBytesPerSecond = 44100 * 4;

// The beach point of the first landing run the log names for that boat type.
bool ReadLandingRun(const std::string& log, const std::string& boat, float& x, float& y);

// The record's lines replaced as given, each after the record's name; a line not found fails the test.
std::string EditedRecord(std::string text, const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& edits);

// What of the view's centre differs from the view before the craft came (its colours clearly changed),
// and how much of that is the ramp's orange.
struct Census {
    int changed = 0;
    int ramp = 0;
};

// The block at the centre of the 640 x 480 view where the craft steers.
constexpr int kBoxX = 170, kBoxY = 80, kBoxW = 300, kBoxH = 230;

Census Count(const Picture& frame, const Picture& reference);

// The largest difference of the colour channels of two pixels.
int Difference(const uint8_t* p, const uint8_t* q);

// The first of the frames after landing in which the ramp is coming down: its orange, seen from the shore,
// shrunk to between a tenth and three quarters of the most it showed (a craft that vanished with its ramp
// up shows none); -1 when none.
int RampDownFrame(const std::vector<Census>& landing);

// The most orange that frames showed of the ramp.
int MostRamp(const std::vector<Census>& frames);

// The phrase for the god mode, typed into the mission's typing line: the seat stays manned whatever the
// landed troops and tanks hit it with while the test watches the beach.
void KeepTheSeatManned(const std::string& window);

// The sky preset the mission started last drew, as the log gives it; -1 when not found.
int MissionSky(const std::string& log);

// One run from the main menu into a sample mission with its landing craft's approach shortened.
struct BeachRun {
    HandRun run;
    std::string window;
    // Byte offsets of the sound file: when the mission started, when its boat wave came.
    size_t missionStart = 0;
    size_t waveStart = 0;

    // mission: its name in the campaign; record: the landing craft to watch, with the lines of its record
    // that shorten its approach (each pair: the sample's lines, the run's own).
    void Prepare(const std::string& mission, const std::string& record,
                 const std::vector<std::pair<std::string, std::string>>& shorter);

    // The first Recruit mission, the first with boats, its landing boat's run in shortened.
    void PrepareCoastWatch();

    // From the game's start to the level list, the level of that row, and into the mission: true once it
    // runs.
    bool StartLevel(const ChildProcess& game, int row);
    // StartLevel under a daytime sky: a mission that drew a night sky (presets 8 and 9, whose light leaves a
    // landing craft's raised ramp as dark as its hull) is aborted from the in-game menu and started again
    // from the level list, up to five times. True once the mission runs by day.
    bool StartLevelByDay(const ChildProcess& game, int row);
    // From the level list: the level of that row, into the mission; true once it runs.
    bool StartListedLevel(int row);

    // The run's copy of the Recruit missions with lines of the named mission replaced as given.
    void EditMission(const std::string& mission,
                     const std::vector<std::pair<std::string, std::string>>& edits);

    size_t AudioNow() const;

    // The craft's boat index, its approach counted against the view before it came (taken once the view
    // is turned onto its beach point), and the sound file's length when it landed.
    int craft = -1;
    Picture reference;
    std::vector<Census> approach;
    size_t landed = 0;

    // Waits for the first landing run of that record, turns the view onto its beach point and takes
    // frames until the craft lands. False (with the failure reported) when it never does.
    bool WatchApproach(const std::string& record);

    // It sailed in: small far out, filling the view's centre as it came up the beach.
    void ExpectSailedIn() const;

    // The drone below 150 Hz in some second between the two offsets of the sound file stands above the
    // quiet start's.
    void ExpectEnginesHeard(size_t from, size_t to, const char* what) const;
};

// Ends the mission by the typed phrase and reads the health the player lost from the mission's record,
// written as it ends (WriteMissionStats 1); the line is printed after what. -1, with the failure reported,
// when the mission did not end or its record has no such line.
double HealthLostAtTheEnd(const BeachRun& beach, const char* what);

} // namespace e2e
