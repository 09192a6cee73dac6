// One run of korvane in a whole-program test: a working folder that mirrors the built game folder (its
// entries linked, except what a run writes: Logs, screens, error.ini, ExtraData.dat, the profiles' Saved
// folder and mission.txt; and without the
// viewer's Viewer.ini at its root unless asked for), plus its own settings store. No setting is written
// until the test sets it.
#pragma once

#include "tests/support/files/Files.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/process/WaitUntil.h"
#include "tests/support/program/ScreenDriver.h"

#include <string>
#include <vector>

namespace e2e {

// Links every entry of the game folder source into target, except what a run writes (Logs, screens,
// error.ini, ExtraData.dat, the profiles' Saved folder, mission.txt) and the viewer's Viewer.ini.
void MirrorGameFolder(const std::string& source, const std::string& target);

struct GameRun {
    TempFolder work;
    TempFolder config;
    // For the programs of the run: the settings store, Mesa's software renderer, no sound output.
    std::vector<std::string> environment;

    // withViewerIni links the viewer's sample settings (Viewer/Viewer.ini) at the folder's root, so that
    // korvane starts the viewer. gameFolder is the folder mirrored; empty for the build's game folder.
    explicit GameRun(bool withViewerIni = false, const std::string& gameFolder = "");
    // A sanitizer's report in the program's output (a sanitizer build's korvane writes it to its standard
    // error as it ends) fails the test, the output shown whole. The program has ended by then: a test
    // declares its ChildProcess after the run.
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;
    // Writes an integer setting into this run's store; points XDG_CONFIG_HOME at the store for that.
    void Set(const char* name, int value);
    // Writes a text setting likewise.
    void SetText(const char* name, const std::string& text);
    // The usual windowed run: RelLog 1 (the numbered log file), FullScreen 0, SkipLogo 1, 640 x 480.
    void SetWindowed640();
    // Gives the run a Missions folder of its own in place of the mirrored one: the same campaign and
    // special-mission files for all three difficulties.
    void UseMissions(const std::string& missions, const std::string& specialMissions);
    std::string Program() const { return work / "korvane"; }
    // The file the program's standard output and error go to.
    std::string Output() const { return work / "output.txt"; }
    // The numbered log file ("Logs/Korvane Log 0001.log" for 1).
    std::string LogFile(int number) const;
    // The log file Log() and Logged() read: each start in the same folder writes the next one.
    int logNumber = 1;
    // The text of that log file.
    std::string Log() const { return ReadText(LogFile(logNumber)); }
    // Starts korvane in the folder with this run's environment, its output into Output().
    ChildProcess Start(const std::vector<std::string>& args = {}) const;
    // Gives the run its own copy of one data file (a path inside the game folder, "/" between folders)
    // holding bytes; its folders become the run's own, their other entries still linked.
    void OverrideDataFile(const std::string& relative, const std::string& bytes);
    // Sound goes to Audio(), a file of raw samples (SDL's disk audio driver).
    void UseDiskAudio();
    std::string Audio() const { return work / "audio.raw"; }
    // Waits until the log file holds the text; false after the time limit.
    bool Logged(const std::string& text, int timeoutMs = 10000) const;
    // How often the log file holds the text.
    int LoggedCount(const std::string& text) const;
};

} // namespace e2e
