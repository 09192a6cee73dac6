// korvane under Xvfb: the window runs frames until it is told to close, the numbered log file holds the
// start-up lines in order, and a fatal condition ends the process with code 1 and its text in the log and
// on stderr when no display can show the box.
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;

// A windowed run without the logo.
struct ShellRun : e2e::GameRun {
    ShellRun() {
        Set("RelLog", 1);
        Set("FullScreen", 0);
        Set("SkipLogo", 1);
    }
};

// Checks the shape of a log file: fifty dashes first, then "time stamp|text" lines. A fatal error's message
// ends in a line feed inside its quotes, so its closing quote stands on a line of its own.
void ExpectLogShape(const std::vector<std::string>& lines) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string(50, '-'));
    std::regex stamped(
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\\|.*");
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == "'" && lines[i - 1].find("|Fatal") != std::string::npos)
            continue;
        EXPECT_TRUE(std::regex_match(lines[i], stamped)) << "line " << i << ": " << lines[i];
    }
}

// True when the wanted texts appear in the lines' texts in this order.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted,
             std::string& missing) {
    size_t next = 0;
    for (const std::string& line : lines) {
        size_t bar = line.find('|');
        if (next < wanted.size() && bar != std::string::npos &&
            line.compare(bar + 1, std::string::npos, wanted[next]) == 0)
            ++next;
    }
    missing = next < wanted.size() ? wanted[next] : "";
    return next == wanted.size();
}

// Runs korvane until its first game frame has run, then ends it with SIGTERM; returns the exit code.
int RunUntilFramesThenClose(ShellRun& run) {
    e2e::ChildProcess game = run.Start();
    EXPECT_TRUE(game.Started());
    EXPECT_TRUE(e2e::AnswerVideoModeDialog(20000));
    EXPECT_FALSE(e2e::FindWindow("^Korvane$", 20000).empty());
    bool loaded = e2e::WaitUntil(20000, [&] {
        return ReadText(run.LogFile(1)).find("|Load time = ") != std::string::npos ||
               ReadText(run.LogFile(2)).find("|Load time = ") != std::string::npos;
    });
    EXPECT_TRUE(loaded) << ReadText(run.Output());
    ::kill(game.Pid(), SIGTERM);
    int exitCode = -1;
    EXPECT_TRUE(game.WaitForExit(15000, exitCode));
    return exitCode;
}

TEST(KorvaneShell, WritesNumberedLogsWithTheStartUpLinesInOrder) {
    ShellRun run;
    const int exitCode = RunUntilFramesThenClose(run);
    EXPECT_TRUE(e2e::EndedOnSigterm(exitCode)) << exitCode << "\n" << ReadText(run.Output());
    std::vector<std::string> lines = ReadLines(run.LogFile(1));
    ExpectLogShape(lines);
    std::vector<std::string> wanted = {"Working Directory: '" + fs::canonical(run.work.Path()).string() + "'",
                                       "MemInit worked",
                                       "CreateWindow worked",
                                       "Created d3d8 object",
                                       "Picked video mode",
                                       "CreateDevice with 1 back buffers WORKED",
                                       "Returning successfully from InitD3D",
                                       "ProfileInit worked",
                                       "g_game->PreInit() worked",
                                       "Initd3d and Init() both returned fine"};
    // The teardown's lines when it finished within SIGTERM's grace time (a busy machine may not).
    if (exitCode == 0)
        wanted.insert(wanted.end(), {"Cleanup()", "g_game shutdown ok", "device release worked",
                                     "d3d release worked", "_MemShutdown worked"});
    std::string missing;
    EXPECT_TRUE(InOrder(lines, wanted, missing)) << "missing or out of order: " << missing << "\n"
                                                 << ReadText(run.LogFile(1));

    const int secondExitCode = RunUntilFramesThenClose(run);
    EXPECT_TRUE(e2e::EndedOnSigterm(secondExitCode)) << secondExitCode;
    std::vector<std::string> second = ReadLines(run.LogFile(2));
    ExpectLogShape(second);
    EXPECT_TRUE(InOrder(second, {"MemInit worked"}, missing));
    if (secondExitCode == 0) {
        EXPECT_TRUE(InOrder(second, {"MemInit worked", "_MemShutdown worked"}, missing));
    }
    EXPECT_FALSE(fs::exists(run.LogFile(3)));
}

TEST(KorvaneShell, WindowShowsFramesUntilItIsClosed) {
    ShellRun run;
    run.Set("ScreenWidth", 640);
    run.Set("ScreenHeight", 480);
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000));
    std::string id = e2e::FindWindow("^Korvane$", 20000);
    ASSERT_FALSE(id.empty());
    std::string geometry;
    ASSERT_TRUE(e2e::WaitUntil(10000, [&] {
        geometry.clear();
        e2e::RunCommand("xdotool getwindowgeometry " + id, &geometry);
        return geometry.find("Geometry: 640x480") != std::string::npos;
    })) << geometry;
    ASSERT_TRUE(e2e::WaitUntil(
        20000, [&] { return ReadText(run.LogFile(1)).find("|Load time = ") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int exitCode = -1;
    EXPECT_FALSE(game.WaitForExit(200, exitCode)) << "korvane ended by itself";
    ::kill(game.Pid(), SIGTERM);
    ASSERT_TRUE(game.WaitForExit(15000, exitCode));
    EXPECT_TRUE(e2e::EndedOnSigterm(exitCode)) << exitCode;
    if (exitCode == 0) {
        EXPECT_NE(ReadText(run.LogFile(1)).find("|Cleanup()\n"), std::string::npos);
    }
}

TEST(KorvaneShell, FatalConditionWithoutADisplayGoesToStderrAndTheLog) {
    // No display set, and one that cannot be reached: SDL would fall back to its off-screen driver, where
    // the video-mode dialog would wait unseen for ever, unless the program refuses it.
    for (std::string display : {"", ":987"}) {
        SCOPED_TRACE("DISPLAY=" + display);
        ShellRun run;
        run.environment.push_back("DISPLAY=" + display);
        run.environment.push_back("WAYLAND_DISPLAY=");
        e2e::ChildProcess game = run.Start({});
        ASSERT_TRUE(game.Started());
        int exitCode = -1;
        ASSERT_TRUE(game.WaitForExit(20000, exitCode));
        EXPECT_EQ(exitCode, 1);
        std::string output = ReadText(run.Output());
        EXPECT_NE(output.find("Korvane Fatal Error: Can't create window"), std::string::npos) << output;
        std::vector<std::string> lines = ReadLines(run.LogFile(1));
        ExpectLogShape(lines);
        std::string missing;
        EXPECT_TRUE(InOrder(lines, {"MemInit worked", "FatalError failed: 'Can't create window"}, missing))
            << ReadText(run.LogFile(1));
    }
}

TEST(KorvaneShell, LogFolderThatCannotBeMadeEndsWithCodeOne) {
    ShellRun run;
    { std::ofstream(run.work / "Logs") << "in the way"; }
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    int exitCode = -1;
    ASSERT_TRUE(game.WaitForExit(20000, exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(ReadText(run.Output()).find("\"Logs\" could not be created"), std::string::npos);
}

} // namespace
