// korvane's command line and model viewer under Xvfb: refused arguments end with code 1 and their text in
// the log; the viewer shows a model on its grid with its status line, animates it, opens every unit model
// of the sample data, and from "Viewer.ini" plays each boat's sink animations and follows the chase node
// with the chase camera under the shaded sky dome.
#include "platform/system/SettingsStore.h"
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A windowed 640 x 480 run, with the viewer's sample settings at the folder's root when asked for.
struct GameFolderRun : e2e::GameRun {
    explicit GameFolderRun(bool withViewerIni) : GameRun(withViewerIni) { SetWindowed640(); }
};

// Runs korvane with the arguments until it ends by itself, accepting the video-mode dialog (shown unless
// the first argument accepts it at once) and dismissing its fatal-error box with Enter; returns the exit
// code (-1 when it did not end in time) and the ids of the fatal-error boxes answered.
int RunToFatalEnd(GameFolderRun& run, const std::vector<std::string>& args, std::set<std::string>& boxes) {
    e2e::ChildProcess game = run.Start(args);
    EXPECT_TRUE(game.Started());
    int exitCode = -1;
    for (int waited = 0; waited < 60000; waited += 250) {
        if (game.WaitForExit(250, exitCode))
            return exitCode;
        e2e::AnswerVideoModeDialog(0);
        for (const std::string& id : e2e::PressEnterInWindows("Korvane Fatal Error"))
            boxes.insert(id);
    }
    return -1;
}

TEST(GameCommandLine, RefusedArgumentsEndWithCodeOneAndTheirText) {
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {{"-SkipVideoMode"}, "FatalError failed: 'Invalid Command Line Argument '-SkipVideoMode'"},
             {{"-host"}, "FatalError failed: 'Correct Usage: -Host <PlayerName>"},
             {{"-Host", ""}, "FatalError failed: 'Correct Usage: -Host <PlayerName>"},
             {{"-Join", "Ann"}, "FatalError failed: 'Correct Usage: -Join <PlayerName> <Address>"},
             {{"-viewer"}, "FatalError failed: 'Correct Usage: -viewer <ZK3FILE.zk3> <anim1.zk3> ..."},
             {{"-viewer", "Models/NoSuchModel.zk3"}, "FatalError failed: 'Viewer: Can't load model"},
         }) {
        GameFolderRun run(true);
        std::set<std::string> boxes;
        EXPECT_EQ(RunToFatalEnd(run, c.args, boxes), 1) << c.args[0] << "\n" << run.Log();
        EXPECT_NE(run.Log().find(c.text), std::string::npos) << c.args[0] << "\n" << run.Log();
        // The player sees the text: one box, dismissed with Enter.
        EXPECT_EQ(boxes.size(), 1u) << c.args[0];
    }
}

// One run of the data-error case: file edited, run to its end, the report holding line and shown.
void ExpectDataErrorStop(const char* file, const char* anchor, const char* from, const char* to,
                         const char* line) {
    GameFolderRun run(false);
    std::string text;
    if (from[0]) {
        text = ReadText(fs::path(KORVANE_GAME_DIR) / file);
        size_t after = text.find(anchor);
        ASSERT_NE(after, std::string::npos);
        size_t at = text.find(from, after);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(from), to);
    }
    run.OverrideDataFile(file, text);
    TempFolder bin;
    std::string opened = bin / "opened.txt";
    {
        std::ofstream opener(bin / "xdg-open");
        opener << "#!/bin/sh\necho \"$@\" >> '" << opened << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    run.environment.push_back("PATH=" + bin.Path() + ":" + (path ? path : "/usr/bin:/bin"));

    std::set<std::string> boxes;
    EXPECT_EQ(RunToFatalEnd(run, {}, boxes), 1) << run.Log();
    EXPECT_EQ(boxes.size(), 1u);
    std::string log = run.Log();
    EXPECT_NE(log.find("|FatalError failed: 'INI File Errors, see error.ini\n"), std::string::npos) << log;
    std::string report = ReadText(run.work / "error.ini");
    EXPECT_NE(report.find(line), std::string::npos) << report;
    EXPECT_TRUE(e2e::WaitUntil(5000, [&] { return ReadText(opened).find("error.ini") != std::string::npos; }))
        << ReadText(opened);
}

// A data error stops the run after set-up: the report is written, handed to the desktop's opener (here a
// stand-in that notes what it was given), and the fatal box says so. Each case edits one file of the
// sample data: a word for a number, a number with a typo after it, a dialog file without controls.
TEST(GameCommandLine, DataErrorStopsWithTheReportOpenedAndOneBox) {
    struct Case {
        const char* file;
        // The first text to replace after the anchor (the whole file when both are empty).
        const char* anchor;
        const char* from;
        const char* to;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{
             {"UI_MainMenu.ini", "Name = Title", "Z = 1", "Z = high",
              "Z = high, float expected, see UI_MainMenu.ini"},
             {"Missions/MissionsRecruit.ini", "[Mission Wave]", "time = 240", "time = 24O",
              "time = 24O, float expected, see Missions/MissionsRecruit.ini"},
             {"UI_MainMenu.ini", "", "", "", "no control found, see UI_MainMenu.ini"},
         }) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.to);
        ExpectDataErrorStop(c.file, c.anchor, c.from, c.to, c.line);
    }
}

// A running korvane: started, its video-mode dialog answered, its loading done.
class RunningGame {
public:
    RunningGame(GameFolderRun& run, const std::vector<std::string>& args)
        : m_run(run), m_game(run.Start(args)) {}
    ~RunningGame() {
        if (m_game.Started())
            ::kill(m_game.Pid(), SIGTERM);
        int exitCode = -1;
        m_game.WaitForExit(15000, exitCode);
    }
    bool Start() {
        if (!m_game.Started() || !e2e::AnswerVideoModeDialog(20000))
            return false;
        if (!e2e::WaitUntil(30000, [&] { return m_run.Log().find("|Load time = ") != std::string::npos; }))
            return false;
        m_window = e2e::FindWindow("^Korvane$", 5000);
        return !m_window.empty();
    }
    // Presses F9 and reads the screenshot the game writes as "screens/shot%03d.tga".
    bool Screenshot(int number, e2e::Picture& picture) {
        char name[64];
        std::snprintf(name, sizeof name, "screens/shot%03d.tga", number);
        std::string path = m_run.work / name;
        // The window may not have the keyboard yet: press again until the shot is there.
        bool written = false;
        for (int attempt = 0; attempt < 10 && !written; ++attempt) {
            e2e::RunCommand("xdotool windowfocus " + m_window + " key F9 2>/dev/null");
            written = e2e::WaitUntil(1500, [&] { return fs::exists(path) && fs::file_size(path) > 54; });
        }
        if (!written)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return e2e::ReadPicture("bmp:" + path, picture);
    }
    // Two screenshots apartMs apart, the first half a second after the start, once the first frames are
    // drawn.
    bool ScreenshotsApart(int apartMs, e2e::Picture& first, e2e::Picture& second) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!Screenshot(1, first))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(apartMs));
        return Screenshot(2, second);
    }
    const std::string& Window() const { return m_window; }
    int Stop() {
        ::kill(m_game.Pid(), SIGTERM);
        int exitCode = -1;
        m_game.WaitForExit(15000, exitCode);
        return exitCode;
    }

private:
    GameFolderRun& m_run;
    e2e::ChildProcess m_game;
    std::string m_window;
};

// The clear to sky preset 0's fog colour: the command-line viewer loads the sky but does not show it.
bool IsBackground(const uint8_t* p) {
    return e2e::IsClearColour(p);
}
// The fighter over the sky dome: its parts are saturated (yellow, red, blue) or dark, the dome's shading
// and clouds are neither.
bool IsModelOverSky(const uint8_t* p) {
    const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
    return high - low > 100 || high < 80;
}
// The grid's lines are mid grey (0x80 in every channel, lit as drawn).
bool IsGrid(const uint8_t* p) {
    return std::abs(p[0] - 0x80) < 12 && std::abs(p[1] - 0x80) < 12 && std::abs(p[2] - 0x80) < 12;
}
bool IsWhite(const uint8_t* p) {
    return p[0] > 230 && p[1] > 230 && p[2] > 230;
}

struct Region {
    int count = 0;
    double sumX = 0, sumY = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    void Add(int x, int y) {
        ++count;
        sumX += x;
        sumY += y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    double CentreX() const { return count ? sumX / count : -1; }
    double CentreY() const { return count ? sumY / count : -1; }
};

// The model's pixels, above the status line's band at the bottom: neither background nor grid, or (over
// the sky dome) the model's own colours.
Region ModelPixels(const e2e::Picture& picture, bool overSky = false) {
    Region region;
    for (int y = 0; y < picture.height - 30; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (overSky ? IsModelOverSky(p) : !IsBackground(p) && !IsGrid(p))
                region.Add(x, y);
        }
    return region;
}

// The pixels of two pictures of one size whose colour channels differ by more than tolerance in all.
int ChangedPixels(const e2e::Picture& first, const e2e::Picture& second, int tolerance) {
    int changed = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            const uint8_t* a = first.At(x, y);
            const uint8_t* b = second.At(x, y);
            changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > tolerance;
        }
    return changed;
}

// The median of one channel over a run of a row's pixels.
int MedianOfRow(const e2e::Picture& picture, int y, int x0, int x1, int channel) {
    std::vector<int> values;
    for (int x = x0; x < x1; ++x)
        values.push_back(picture.At(x, y)[channel]);
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Opaque pixels of the cursor that the X server shows with the pointer over the game's window, once the
// window has the focus; -1 when the probe failed.
int CursorPixelsOverTheWindow(const std::string& window) {
    e2e::RunCommand("xdotool windowfocus --sync " + window + " mousemove --window " + window +
                    " 100 100 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string out;
    if (e2e::RunCommand(X_CURSOR_PROBE, &out) != 0)
        return -1;
    int width = 0, height = 0, opaque = -1;
    std::sscanf(out.c_str(), "%d %d %d", &width, &height, &opaque);
    return opaque;
}

TEST(GameViewer, CursorStaysVisibleOverTheViewerWhileTheMenuHidesIt) {
    {
        GameFolderRun run(false);
        RunningGame game(run, {"-viewer", "Models/Fighter.zk3"});
        ASSERT_TRUE(game.Start()) << run.Log();
        EXPECT_GT(CursorPixelsOverTheWindow(game.Window()), 10) << "the viewer's cursor is hidden";
    }
    // The menu draws a cursor of its own, and the shell hides the system's.
    GameFolderRun run(false);
    RunningGame game(run, {});
    ASSERT_TRUE(game.Start()) << run.Log();
    EXPECT_EQ(CursorPixelsOverTheWindow(game.Window()), 0);
}

// One unit model of the sample data, as its data file names it ("Models\X.zk3"), with the sink animation
// played over it (empty for none).
struct UnitModel {
    std::string kind;
    std::string model;
    std::string sink;
};

void PrintTo(const UnitModel& unit, std::ostream* out) {
    *out << unit.model << (unit.sink.empty() ? "" : " with ") << unit.sink;
}

// The file name without its folders and extension: "Models\PatrolBoatSink.zk3" gives "PatrolBoatSink".
std::string Stem(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.rfind('.'));
}

// The models of the game folder's data file for one kind of unit: the "modelFile" of each [<kind>]
// section, each once; with sinks, one entry for each of its "animSink..." files instead.
std::vector<UnitModel> ModelsOf(const std::string& kind, const std::string& file, bool sinks) {
    std::ifstream in(fs::path(KORVANE_GAME_DIR) / file);
    std::vector<UnitModel> found;
    std::string line, model;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find("//"));
        const size_t first = line.find_first_not_of(" \t\r"), last = line.find_last_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        line = line.substr(first, last - first + 1);
        if (line.front() == '[') {
            inSection = line == "[" + kind + "]";
            model.clear();
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        key = key.substr(0, key.find_last_not_of(" \t") + 1);
        value = value.substr(std::min(value.size(), value.find_first_not_of(" \t")));
        if (key == "modelFile") {
            model = value;
            if (!sinks)
                found.push_back({kind, model, ""});
        } else if (sinks && key.rfind("animSink", 0) == 0 && value.size() > 4 &&
                   value.compare(value.size() - 4, 4, ".zk3") == 0 && !model.empty()) {
            found.push_back({kind, model, value});
        }
    }
    return found;
}

// Every model of the units of the sample data, kind after kind.
std::vector<UnitModel> EveryUnitModel() {
    std::vector<UnitModel> all;
    for (const auto& [kind, file] : std::vector<std::pair<std::string, std::string>>{
             {"Tank", "Tanks.ini"}, {"Airplane", "Airplanes.ini"}, {"Boat", "Boats.ini"}}) {
        std::vector<UnitModel> models = ModelsOf(kind, file, false);
        all.insert(all.end(), models.begin(), models.end());
    }
    return all;
}

std::string CommandLinePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

class GameViewerModel : public testing::TestWithParam<UnitModel> {};

// "-viewer <model>": each unit model opens with its textures and stands on the grid.
TEST_P(GameViewerModel, OpensOnItsGrid) {
    const UnitModel& unit = GetParam();
    GameFolderRun run(false);
    RunningGame game(run, {"-viewer", CommandLinePath(unit.model)});
    ASSERT_TRUE(game.Start()) << run.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    e2e::Picture picture;
    ASSERT_TRUE(game.Screenshot(1, picture)) << run.Log();
    e2e::KeepFrame(picture, "viewer-" + Stem(unit.model));
    Region model = ModelPixels(picture);
    EXPECT_GT(model.count, 300);
    EXPECT_NEAR(model.CentreX(), picture.width / 2, picture.width / 6);
    EXPECT_EQ(run.Log().find("FAILED"), std::string::npos) << run.Log();
    EXPECT_TRUE(e2e::EndedOnSigterm(game.Stop()));
}

INSTANTIATE_TEST_SUITE_P(SampleData, GameViewerModel, testing::ValuesIn(EveryUnitModel()),
                         [](const testing::TestParamInfo<UnitModel>& param) {
                             return param.param.kind + "_" + Stem(param.param.model);
                         });

class GameViewerSink : public testing::TestWithParam<UnitModel> {};

// A test folder's own "Viewer.ini" shows the boat with its sink animation as "Anim1", looping. Without the
// sky the frame clears to black and the fly camera stands still, so only the animation changes the picture:
// two shots two seconds apart differ where the boat rolls and goes down.
TEST_P(GameViewerSink, PlaysTheSinkAnimationFromViewerIni) {
    const UnitModel& unit = GetParam();
    GameFolderRun run(false);
    std::ofstream(run.work / "Viewer.ini", std::ios::binary)
        << "[Model 1]\r\nModel=" << unit.model << "\r\nAnim1=" << unit.sink << "\r\n";
    run.Set("LoadSky", 0);
    RunningGame game(run, {});
    ASSERT_TRUE(game.Start()) << run.Log();
    e2e::Picture first, second;
    ASSERT_TRUE(game.ScreenshotsApart(2000, first, second)) << run.Log();
    e2e::KeepFrame(first, "sink-" + Stem(unit.sink) + "-1");
    e2e::KeepFrame(second, "sink-" + Stem(unit.sink) + "-2");
    ASSERT_EQ(second.width, first.width);
    ASSERT_EQ(second.height, first.height);
    const auto lit = [](const uint8_t* p) { return (p[0] | p[1] | p[2]) != 0; };
    // The boat is in the picture: the first shot is taken within the animation's first seconds, when it
    // is still afloat in front of the camera.
    EXPECT_GT(e2e::Share(first, 0, 0, first.width, first.height, lit), 0.01);
    EXPECT_GT(ChangedPixels(first, second, 24), 500);
    EXPECT_EQ(run.Log().find("FAILED"), std::string::npos) << run.Log();
    EXPECT_TRUE(e2e::EndedOnSigterm(game.Stop()));
}

INSTANTIATE_TEST_SUITE_P(SampleData, GameViewerSink, testing::ValuesIn(ModelsOf("Boat", "Boats.ini", true)),
                         [](const testing::TestParamInfo<UnitModel>& param) {
                             return Stem(param.param.sink);
                         });

TEST(GameViewer, ShowsTheModelOnItsGridWithTheStatusLineAndAnimatesIt) {
    GameFolderRun run(false);
    RunningGame game(run, {"-viewer", "Models/Fighter.zk3", "Models/FighterBank.zk3"});
    ASSERT_TRUE(game.Start()) << run.Log();
    e2e::Picture first, second;
    ASSERT_TRUE(game.ScreenshotsApart(1000, first, second)) << run.Log();
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 480);
    ASSERT_EQ(second.width, 640);

    // The grid covers the ground in front of the camera: grey lines across the lower half of the frame.
    int grid = 0;
    for (int y = first.height / 2; y < first.height - 30; ++y)
        for (int x = 0; x < first.width; ++x)
            grid += IsGrid(first.At(x, y));
    EXPECT_GT(grid, 2000);

    // The model stands at the grid's centre, which the fly camera at (0, -2000, 2000) looks at.
    Region model = ModelPixels(first);
    EXPECT_GT(model.count, 2000);
    EXPECT_NEAR(model.CentreX(), first.width / 2, first.width / 6);
    EXPECT_NEAR(model.CentreY(), first.height / 2, first.height / 4);

    // The status line: white text centred 10 pixels above the bottom edge, in both shots (it counts time).
    for (const e2e::Picture* shot : {&first, &second}) {
        Region text;
        for (int y = shot->height - 22; y < shot->height; ++y)
            for (int x = 0; x < shot->width; ++x)
                if (IsWhite(shot->At(x, y)))
                    text.Add(x, y);
        EXPECT_GT(text.count, 100);
        EXPECT_NEAR(text.CentreX(), shot->width / 2, 40);
    }

    // A second later the propeller and the control surfaces have moved: the shots differ inside the
    // model's box, and the status line's time has changed.
    int modelChanges = 0, lineChanges = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            const uint8_t* a = first.At(x, y);
            const uint8_t* b = second.At(x, y);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2])
                continue;
            if (y >= first.height - 22)
                ++lineChanges;
            else if (x >= model.minX && x <= model.maxX && y >= model.minY && y <= model.maxY)
                ++modelChanges;
        }
    EXPECT_GT(modelChanges, 50);
    EXPECT_GT(lineChanges, 5);
    EXPECT_TRUE(e2e::EndedOnSigterm(game.Stop()));
}

TEST(GameViewer, FromViewerIniTheChaseCameraFollowsTheChaseNode) {
    GameFolderRun run(true);
    RunningGame game(run, {});
    ASSERT_TRUE(game.Start()) << run.Log();
    // The fighter flies its circuit (animation 1, looping): two shots two seconds apart see it from
    // different sides, each time in the middle of the frame, since the camera keeps looking at it.
    e2e::Picture first, second;
    ASSERT_TRUE(game.ScreenshotsApart(2000, first, second)) << run.Log();
    for (const e2e::Picture* shot : {&first, &second}) {
        Region model = ModelPixels(*shot, true);
        EXPECT_GT(model.count, 1000);
        EXPECT_NEAR(model.CentreX(), shot->width / 2, shot->width / 8);
        EXPECT_NEAR(model.CentreY(), shot->height / 2, shot->height / 6);
        // No grid in this mode, and the status line stays hidden.
        int grey = 0, white = 0;
        for (int y = 0; y < shot->height; ++y)
            for (int x = 0; x < shot->width; ++x) {
                grey += IsGrid(shot->At(x, y));
                white += y >= shot->height - 22 && IsWhite(shot->At(x, y));
            }
        EXPECT_LT(grey, 200);
        EXPECT_EQ(white, 0);
    }
    EXPECT_GT(ChangedPixels(first, second, 0), 500);
    EXPECT_TRUE(e2e::EndedOnSigterm(game.Stop()));
}

// A test folder's own "Viewer.ini" without a chase camera: the fly camera at (20500, 0, 60) looks level
// towards the fighter at (20000, 0, 0), and above it the sky dome shades from the horizon up.
TEST(GameViewer, FromViewerIniTheSkyDomeIsShadedAboveTheHorizon) {
    for (bool loadSky : {true, false}) {
        SCOPED_TRACE(loadSky ? "LoadSky 1" : "LoadSky 0");
        GameFolderRun run(false);
        std::ofstream(run.work / "Viewer.ini", std::ios::binary)
            << "[Model 1]\r\nModel=Models\\Fighter.zk3\r\n";
        if (!loadSky)
            run.Set("LoadSky", 0);
        RunningGame game(run, {});
        ASSERT_TRUE(game.Start()) << run.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        e2e::Picture shot;
        ASSERT_TRUE(game.Screenshot(1, shot)) << run.Log();
        ASSERT_EQ(shot.height, 480);
        if (!loadSky) {
            // No sky: the frame clears to black around the fighter.
            for (int x : {0, 100, 639})
                EXPECT_EQ(shot.At(x, 0)[0] | shot.At(x, 0)[1] | shot.At(x, 0)[2], 0) << x;
            EXPECT_TRUE(e2e::EndedOnSigterm(game.Stop()));
            continue;
        }
        // Left of the fighter: the row at the top (22 degrees up) is the dome's deeper blue, the row 40
        // pixels above the horizon is near the fog colour; neither is the clear.
        int top[3], low[3];
        for (int c = 0; c < 3; ++c) {
            top[c] = MedianOfRow(shot, 0, 0, 200, c);
            low[c] = MedianOfRow(shot, 200, 0, 200, c);
        }
        EXPECT_GT(low[0] - top[0], 15) << "red falls towards the zenith";
        EXPECT_GT(low[1] - top[1], 10) << "green falls towards the zenith";
        const uint8_t topColour[3] = {static_cast<uint8_t>(top[0]), static_cast<uint8_t>(top[1]),
                                      static_cast<uint8_t>(top[2])};
        EXPECT_FALSE(e2e::IsClearColour(topColour));
        EXPECT_LT(std::abs(low[2] - 0xE3), 25);
        EXPECT_TRUE(e2e::EndedOnSigterm(game.Stop()));
    }
}

} // namespace
