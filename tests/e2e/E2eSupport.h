// Helpers for whole-program tests: temporary folders, game-folder runs, programs started and stopped with
// time limits, screenshots of the X display, and xdotool.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// A new empty folder under /tmp, removed with its content when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The whole content of a file, empty when it cannot be read.
std::string ReadText(const std::string& path);

// A working folder that mirrors the game folder (its entries linked, except what a run writes: Logs,
// screens, error.ini) plus its own settings store, so runs leave nothing behind in build/game. No setting
// is written until the test sets it.
struct GameRun {
    TempFolder work;
    TempFolder config;
    std::vector<std::string> environment;

    GameRun();
    // Writes an integer setting into this run's store; points XDG_CONFIG_HOME at the store for that.
    void Set(const char* name, int value);
    std::string Program() const { return work / "korvane"; }
    // The file the program's standard output and error go to.
    std::string Output() const { return work / "output.txt"; }
    // The numbered log file ("Logs/Korvane Log 0001.log" for 1).
    std::string LogFile(int number) const;
    // The text of the first log file.
    std::string Log() const { return ReadText(LogFile(1)); }
};

// A program started in the background: in a working folder, with extra environment entries
// ("NAME=value"), its output sent to a file. It runs in a process group of its own and is killed when the
// test program ends, however it ends; the object's end kills the whole group.
class Process {
public:
    Process(const std::string& program, const std::vector<std::string>& args,
            const std::string& workingFolder, const std::vector<std::string>& extraEnvironment = {},
            const std::string& outputFile = "/dev/null");
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool Started() const { return m_pid > 0; }
    // Waits up to the time limit; true with the exit code when it ended, false when it still runs.
    bool WaitForExit(int timeoutMs, int& exitCode);
    // Ends it and its group (SIGTERM, then SIGKILL) when it is still running.
    void Kill();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    pid_t m_group = -1;
    bool m_ended = false;
};

// Runs a shell command to its end and returns its exit code; its standard output goes to output.
int RunCommand(const std::string& command, std::string* output = nullptr);

// Pixels of the X display (or a picture file) as rows of red, green and blue bytes.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
// A screenshot of the whole display (ImageMagick's import). False when it could not be taken.
bool CaptureScreen(Picture& picture);
// Any picture file ImageMagick reads (BMP, TGA, PNG...). False when it could not be read.
bool ReadPicture(const std::string& path, Picture& picture);

// Polls a condition every 50 ms until it holds or the time is up.
template <typename Condition> bool WaitUntil(int timeoutMs, Condition condition);

// The id of the first visible window whose name matches, or empty after the time limit.
std::string FindWindow(const std::string& name, int timeoutMs);

// Presses Enter in every top-level window with that exact title (message boxes are found this way, since
// xdotool's search misses them), after focusing it. Returns how many were found.
int PressEnterInWindows(const std::string& title);

// The id of the first window whose title is exactly this (UTF-8 titles too, which xdotool's own name
// search misses), or empty after the time limit.
std::string FindWindowByTitle(const std::string& title, int timeoutMs);

// Waits for korvane's video-mode dialog ("Выбор видеорежима") and presses a key in it: "Return" accepts,
// "Escape" cancels. False when the dialog did not appear in time.
bool AnswerVideoModeDialog(int timeoutMs, const std::string& key = "Return");

} // namespace e2e

#include <chrono>
#include <thread>

template <typename Condition> bool e2e::WaitUntil(int timeoutMs, Condition condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}
