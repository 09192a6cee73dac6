// Helpers for whole-program tests.
#include "E2eSupport.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

TempFolder::TempFolder() {
    char pattern[] = "/tmp/korvane-e2e-XXXXXX";
    if (char* made = ::mkdtemp(pattern))
        m_path = made;
}

TempFolder::~TempFolder() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

GameRun::GameRun() {
    for (const auto& entry : std::filesystem::directory_iterator(KORVANE_GAME_DIR)) {
        std::string name = entry.path().filename().string();
        if (name == "Logs" || name == "screens" || name == "error.ini")
            continue;
        std::filesystem::create_symlink(entry.path(), work / name);
    }
    environment = {"XDG_CONFIG_HOME=" + config.Path(), "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy"};
}

void GameRun::Set(const char* name, int value) {
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    platform::SettingValue v;
    v.intValue = static_cast<uint32_t>(value);
    ASSERT_TRUE(platform::WriteSetting("Software\\Orvanta\\Korvane", name, v));
}

std::string GameRun::LogFile(int number) const {
    char name[64];
    std::snprintf(name, sizeof name, "Logs/Korvane Log %04d.log", number);
    return work / name;
}

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingFolder, const std::vector<std::string>& extraEnvironment,
                 const std::string& outputFile) {
    pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid > 0) {
        // Here as well as in the child, so the group exists before either side goes on.
        ::setpgid(m_pid, m_pid);
        m_group = m_pid;
    }
    if (m_pid != 0)
        return;
    // A group of its own, so Kill reaches what it starts too; and it dies with the test program, so a test
    // that crashes or is stopped on its time limit leaves nothing running.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(125);
    if (::chdir(workingFolder.c_str()) != 0)
        ::_exit(126);
    int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::close(out);
    }
    for (const std::string& entry : extraEnvironment)
        ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
}

Process::~Process() {
    Kill();
    // Whatever it started and left behind in its group (the launcher's game, say).
    if (m_group > 0)
        ::kill(-m_group, SIGKILL);
}

bool Process::WaitForExit(int timeoutMs, int& exitCode) {
    if (m_pid <= 0)
        return false;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_ended = true;
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            m_pid = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Process::Kill() {
    if (m_pid <= 0)
        return;
    ::kill(-m_group, SIGTERM);
    int code = 0;
    if (!WaitForExit(2000, code)) {
        ::kill(-m_group, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

int RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output)
            output->append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Reads a binary PPM (P6, maxval 255).
bool ReadPpm(const std::string& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> picture.width >> picture.height >> maxValue;
    if (!in || magic != "P6" || maxValue != 255 || picture.width <= 0 || picture.height <= 0)
        return false;
    in.get();
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    return static_cast<size_t>(in.gcount()) == picture.rgb.size();
}

} // namespace

bool CaptureScreen(Picture& picture) {
    TempFolder folder;
    std::string file = folder / "screen.ppm";
    if (RunCommand("import -window root -depth 8 '" + file + "' 2>/dev/null") != 0)
        return false;
    return ReadPpm(file, picture);
}

bool ReadPicture(const std::string& path, Picture& picture) {
    TempFolder folder;
    std::string file = folder / "picture.ppm";
    if (RunCommand("convert '" + path + "' -depth 8 '" + file + "' 2>/dev/null") != 0)
        return false;
    return ReadPpm(file, picture);
}

std::string FindWindow(const std::string& name, int timeoutMs) {
    std::string id;
    WaitUntil(timeoutMs, [&] {
        std::string out;
        RunCommand("xdotool search --onlyvisible --name '" + name + "' 2>/dev/null", &out);
        size_t end = out.find('\n');
        id = out.substr(0, end);
        return !id.empty();
    });
    return id;
}

int PressEnterInWindows(const std::string& title) {
    std::string tree;
    RunCommand("xwininfo -root -children 2>/dev/null", &tree);
    std::istringstream lines(tree);
    std::string line;
    int found = 0;
    std::string quoted = "\"" + title + "\"";
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.compare(start, 2, "0x") != 0)
            continue;
        size_t end = line.find(' ', start);
        if (line.find(quoted, end) != end + 1)
            continue;
        std::string id = line.substr(start, end - start);
        RunCommand("xdotool windowfocus " + id + " key Return 2>/dev/null");
        ++found;
    }
    return found;
}

std::string FindWindowByTitle(const std::string& title, int timeoutMs) {
    std::string id;
    WaitUntil(timeoutMs, [&] {
        std::string ids;
        RunCommand("xdotool search --name . 2>/dev/null", &ids);
        std::istringstream lines(ids);
        for (std::string candidate; std::getline(lines, candidate);) {
            std::string name;
            RunCommand("xdotool getwindowname " + candidate + " 2>/dev/null", &name);
            if (!name.empty() && name.back() == '\n')
                name.pop_back();
            if (name == title) {
                id = candidate;
                return true;
            }
        }
        return false;
    });
    return id;
}

bool AnswerVideoModeDialog(int timeoutMs, const std::string& key) {
    std::string id = FindWindowByTitle("Выбор видеорежима", timeoutMs);
    if (id.empty()) {
        if (timeoutMs > 0) {
            // What the display held instead, for the test's failure report.
            std::string tree;
            RunCommand("xwininfo -root -children 2>&1 | head -40", &tree);
            std::fprintf(stderr, "no video-mode dialog on %s; the display holds:\n%s",
                         std::getenv("DISPLAY") ?: "?", tree.c_str());
        }
        return false;
    }
    // Give the dialog a moment to draw its first frame, then answer it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RunCommand("xdotool windowfocus " + id + " key " + key + " 2>/dev/null");
    return true;
}

} // namespace e2e
