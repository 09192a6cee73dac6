// The application shell on the test backend: start-up order and its log lines, the numbered log file,
// the frame numbering of the main loop, window events, frame statistics and the fatal exits.
#include "engine/core/Shell.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/core/ProfileCounter.h"
#include "engine/core/Settings.h"
#include "platform/Platform.h"
#include "platform/display/MessageBox.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/TestClock.h"

#include "tests/support/engine/FatalThrow.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::WindowEvent;
using platform::WindowEventType;
using platform::headless::HeadlessWindow;

// The game object of these tests: records what the shell calls, in the order of the frames.
class TestGame : public Engine {
public:
    bool Init() override {
        calls.push_back("Init@" + std::to_string(g_frameNumber));
        if (onInit)
            onInit();
        return initResult;
    }
    void Frame() override {
        calls.push_back("Frame@" + std::to_string(g_frameNumber));
        if (frameWorkMs)
            platform::headless::AdvanceTestTime(frameWorkMs);
        Engine::Frame();
    }
    int RenderScene() override { return polysPerFrame; }
    void OnChar(int character) override { chars.push_back(character); }
    void Shutdown() override {
        calls.push_back("Shutdown");
        Engine::Shutdown();
    }
    ~TestGame() override { ++g_destroyedCount; }

    std::vector<std::string> calls;
    std::vector<int> chars;
    bool initResult = true;
    int polysPerFrame = 0;
    uint32_t frameWorkMs = 0;
    std::function<void()> onInit;
    static int g_destroyedCount;
};
int TestGame::g_destroyedCount = 0;

TestGame* g_testGame = nullptr;
bool g_preInitResult = true;
bool g_destroyedCalled = false;
std::vector<std::string> g_gameCalls;
std::function<void(TestGame&)> g_configureGame;

Engine* CreateTestGame() {
    g_testGame = new TestGame;
    if (g_configureGame)
        g_configureGame(*g_testGame);
    return g_testGame;
}
bool PreInitTestGame() {
    g_testGame->Engine::Init();
    return g_preInitResult;
}
void TestGameDestroyed() {
    g_destroyedCalled = true;
    g_testGame = nullptr;
}
const GameFactory kFactory{CreateTestGame, PreInitTestGame, TestGameDestroyed};

struct ShellTest : ::testing::Test {
    WorkFolder home;
    LogCapture logCapture;
    FatalThrow fatalThrow;
    HeadlessWindow* window = nullptr;
    // Frames to run before the window is asked to close.
    int framesToRun = 5;
    std::function<void(int)> atFrame;

    void SetUp() override {
        home.CopyFontTextures();
        ResetShellState();
        LogLines().clear();
        g_preInitResult = true;
        g_destroyedCalled = false;
        g_configureGame = nullptr;
        g_testGame = nullptr;
        TestGame::g_destroyedCount = 0;
        for (ProfileCounter* counter : g_profileCounters)
            *counter = ProfileCounter{};
        platform::headless::InstallTestClock(5000);
        platform::headless::InstallHeadlessErrorBox();
        window = &platform::headless::InstallHeadlessWindow();
        window->onPresent = [this](int frame) {
            if (g_testGame)
                g_gameCalls = g_testGame->calls;
            if (atFrame)
                atFrame(frame);
            if (frame == framesToRun)
                window->RequestClose();
        };
    }
    void TearDown() override {
        CloseLogFile();
        platform::headless::RemoveTestClock();
        platform::InstallWindow(nullptr);
        platform::SetErrorBoxBackend(nullptr);
        delete g_engine;
        g_engine = nullptr;
        ResetShellState();
    }
    int Run() {
        static char program[] = "korvane";
        static char* argv[] = {program, nullptr};
        return ShellMain(1, argv, kFactory);
    }
    // The log lines without the ones the window's restore events add.
    std::vector<std::string> StartUpLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines())
            if (line != "-Getting restored")
                lines.push_back(line);
        return lines;
    }
};

TEST_F(ShellTest, StartsUpRunsFramesAndCleansUpInOrder) {
    EXPECT_EQ(Run(), 0);
    std::vector<std::string> expected = {
        "Working Directory: '" + home.Root() + "'",
        "MemInit worked",
        "CreateWindow worked",
        "ProfileInit worked",
        "g_game->PreInit() worked",
        "Initd3d and Init() both returned fine",
        "Cleanup()",
        "g_game shutdown ok",
        "_MemShutdown worked",
    };
    // The lines of every set-up step come in this order (steps of other parts add their lines between).
    std::vector<std::string> lines = StartUpLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), expected.front());
    EXPECT_EQ(lines.back(), expected.back());
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < expected.size() && line == expected[next])
            ++next;
    EXPECT_EQ(next, expected.size()) << "missing or out of order: "
                                     << expected[next < expected.size() ? next : 0];
    // Frame 1 only renders; frame 2 runs Init and is the first to update; then every frame updates.
    EXPECT_EQ(g_gameCalls, (std::vector<std::string>{"Init@2", "Frame@2", "Frame@3", "Frame@4", "Frame@5"}));
    EXPECT_EQ(window->presentCount, 5);
    EXPECT_EQ(window->title, "Korvane");
    EXPECT_TRUE(window->shown);
    EXPECT_FALSE(window->Exists());
    EXPECT_TRUE(g_destroyedCalled);
    EXPECT_EQ(TestGame::g_destroyedCount, 1);
    EXPECT_EQ(g_engine, nullptr);
    EXPECT_EQ(g_fogColor, window->lastPresentColor);
}

TEST_F(ShellTest, WindowTakesTheDisplaySettings) {
    struct Case {
        int fullScreen, width, height;
        platform::Rect rect;
        bool windowed;
    };
    const Case cases[] = {
        {0, 800, 600, {112, 84, 912, 684}, true},
        {1, 640, 480, {192, 144, 832, 624}, false},
        {0, 1024, 768, {0, 0, 1024, 768}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        SetSettingInt("", "FullScreen", c.fullScreen);
        SetSettingInt("", "ScreenWidth", c.width);
        SetSettingInt("", "ScreenHeight", c.height);
        framesToRun = 1;
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(window->windowRect, c.rect) << c.width;
        EXPECT_EQ(window->fullScreen, !c.windowed);
        EXPECT_EQ(g_windowed, c.windowed);
        EXPECT_EQ(g_windowRect, c.rect);
        TearDown();
    }
}

TEST_F(ShellTest, RelLogWritesTheFirstFreeNumberedFile) {
    ASSERT_EQ(SetSettingInt("", "RelLog", 1), 1);
    ASSERT_TRUE(EnsureDirectory("Logs"));
    WriteText("Logs/Korvane Log 0001.log", "old\n");
    WriteText("Logs/Korvane Log 0002.log", "old\n");
    EXPECT_EQ(Run(), 0);
    CloseLogFile();
    std::string text = ReadText("Logs/Korvane Log 0003.log");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(0, 51), std::string(50, '-') + "\n");
    EXPECT_NE(text.find("|Working Directory: '"), std::string::npos);
    EXPECT_NE(text.find("|_MemShutdown worked\n"), std::string::npos);
    EXPECT_EQ(ReadText("Logs/Korvane Log 0001.log"), "old\n");
}

TEST_F(ShellTest, WithoutRelLogNoLogFolderIsMade) {
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(FileExists("Logs"));
}

TEST_F(ShellTest, LogFolderThatCannotBeMadeEndsWithCodeOneAndAReason) {
    ASSERT_EQ(SetSettingInt("", "RelLog", 1), 1);
    WriteText("Logs", "a file in the way");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Logs"), std::string::npos) << err;
    EXPECT_EQ(window->createCount, 0);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShellTest, FatalTextsOfTheStartUp) {
    struct Case {
        const char* expected;
        std::function<void(ShellTest&)> arrange;
    };
    const Case cases[] = {
        {"FatalError failed: 'Can't create window\n'", [](ShellTest& t) { t.window->failCreate = true; }},
        {"FatalCondition failed: 'Game PreInit Failed\n'", [](ShellTest&) { g_preInitResult = false; }},
        {"FatalCondition failed: 'Game Failed to Init()\n'",
         [](ShellTest&) { g_configureGame = [](TestGame& g) { g.initResult = false; }; }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.arrange(*this);
        EXPECT_THROW(Run(), FatalErrorThrown) << c.expected;
        ASSERT_FALSE(LogLines().empty());
        EXPECT_EQ(LogLines().back(), c.expected);
        TearDown();
    }
}

TEST_F(ShellTest, MinimiseRestoreActivationAndCharacters) {
    ASSERT_EQ(SetSettingInt("", "FullScreen", 0), 1);
    framesToRun = 8;
    std::vector<bool> activeAtFrame;
    atFrame = [&](int frame) {
        activeAtFrame.push_back(g_appActive);
        switch (frame) {
        case 1:
            window->PushCharacter('a'); // not active yet: dropped
            window->PushEvent({WindowEventType::Activated, 0});
            window->PushCharacter('b');
            break;
        case 3:
            window->PushEvent({WindowEventType::Minimized, 0});
            window->PushCharacter('c'); // minimised: dropped
            break;
        case 5:
            window->PushEvent({WindowEventType::Restored, 0});
            window->PushCharacter(27);
            break;
        case 6:
            window->PushEvent({WindowEventType::Deactivated, 0});
            window->PushCharacter('d');
            break;
        default:
            break;
        }
    };
    std::vector<int> chars;
    g_configureGame = [&](TestGame&) {};
    window->onPresent = [&, previous = window->onPresent](int frame) {
        if (g_testGame)
            chars = g_testGame->chars;
        previous(frame);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(chars, (std::vector<int>{'b', 27}));
    EXPECT_EQ(activeAtFrame, (std::vector<bool>{false, true, true, false, false, true, false, false}));
    std::vector<std::string> windowLines;
    for (const std::string& line : LogLines())
        if (line.rfind("-Getting", 0) == 0)
            windowLines.push_back(line);
    EXPECT_EQ(windowLines, (std::vector<std::string>{"-Getting minimized", "-Getting restored"}));
}

TEST_F(ShellTest, MinimisedWindowStillUpdatesButStopsCursorCentring) {
    ASSERT_EQ(SetSettingInt("", "FullScreen", 0), 1);
    framesToRun = 6;
    atFrame = [&](int frame) {
        if (frame == 1)
            window->PushEvent({WindowEventType::Activated, 0});
        if (frame == 3)
            window->PushEvent({WindowEventType::Minimized, 0});
    };
    EXPECT_EQ(Run(), 0);
    // Frames 2 and 3 centre the cursor (active from frame 2 on); frames 4 to 6 do not. 640 x 480 is
    // centred on 1024 x 768 at (192, 144).
    EXPECT_EQ(window->warps, (std::vector<std::pair<int, int>>{{512, 384}, {512, 384}}));
    EXPECT_FALSE(window->cursorVisible);
    EXPECT_EQ(g_gameCalls.size(), 6u); // Init and five frames
}

TEST_F(ShellTest, ShowCursorSettingLeavesTheCursorAlone) {
    ASSERT_EQ(SetSettingInt("", "ShowCursor", 1), 1);
    atFrame = [&](int frame) {
        if (frame == 1)
            window->PushEvent({WindowEventType::Activated, 0});
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(g_hideCursor);
    EXPECT_TRUE(window->warps.empty());
    EXPECT_TRUE(window->cursorVisible);
}

TEST_F(ShellTest, ClearingTheHideFlagShowsTheCursorOnceAndStopsCentring) {
    // The model viewer clears the flag in the game's Init, after the first frame hid the cursor.
    g_configureGame = [](TestGame& game) { game.onInit = [] { g_hideCursor = false; }; };
    framesToRun = 6;
    atFrame = [&](int frame) {
        if (frame == 1)
            window->PushEvent({WindowEventType::Activated, 0});
    };
    EXPECT_EQ(Run(), 0);
    // Frame 2 centres and hides (its Init clears the flag only after that); frame 3 shows the cursor,
    // the later frames leave it alone.
    EXPECT_EQ(window->warps, (std::vector<std::pair<int, int>>{{512, 384}}));
    EXPECT_TRUE(window->cursorVisible);
    EXPECT_EQ(window->cursorShowCount, 1);
}

TEST_F(ShellTest, QuitRequestedStopsFrameWork) {
    framesToRun = 100;
    atFrame = [&](int frame) {
        if (frame == 3) {
            g_quitRequested = true;
            window->RequestClose();
        }
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(window->presentCount, 3);
}

TEST_F(ShellTest, FrameTimeRingAndFrameRateLine) {
    framesToRun = 14;
    std::vector<std::string> linesAtFrame;
    g_configureGame = [](TestGame& g) {
        g.frameWorkMs = 10;
        g.polysPerFrame = 1500;
    };
    atFrame = [&](int) { linesAtFrame.push_back(g_frameRateLine); };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(linesAtFrame.size(), 14u);
    // The line is formatted after the present: at frame n it shows frame n - 1. Frame 1 does no game work.
    EXPECT_EQ(linesAtFrame[0], "");
    EXPECT_EQ(linesAtFrame[1], "0.0 fps 0 polys   (0.0 peak, 0.0 kpolys/s avg)\n");
    // After frame 2: one frame of 10 ms in the ring: 1 ms on average, 1000 fps (higher than true).
    EXPECT_EQ(linesAtFrame[2].substr(0, 9), "1000.0 fp");
    // From frame 11 on the ring is full of 10 ms frames.
    EXPECT_EQ(linesAtFrame[12].substr(0, 10), "100.0 fps ");
    EXPECT_NE(linesAtFrame[12].find(" 1500 polys   (1500.0 peak, 1500.0 kpolys/s avg)"), std::string::npos)
        << linesAtFrame[12];
    EXPECT_EQ(g_frameTimeIndex, 4);
    EXPECT_FLOAT_EQ(AverageFrameTime(), 10.0f);
}

TEST_F(ShellTest, KeyAndMouseCallbacksReachTheGame) {
    struct KeyGame : Engine {
        void OnKey(int key, bool down) override { keys.push_back(down ? key : -key); }
        void OnMouseButton(int button, bool down) override { keys.push_back(100 + button * 2 + down); }
        std::vector<int> keys;
    };
    EXPECT_EQ(OnKeyInput(nullptr, 0x3F, true), 0); // no game object: nothing happens
    KeyGame game;
    g_engine = &game;
    EXPECT_EQ(OnKeyInput(nullptr, 0x43, true), 0);
    EXPECT_EQ(OnKeyInput(nullptr, 0x43, false), 0);
    EXPECT_EQ(OnMouseButtonInput(nullptr, 1, true), 0);
    g_engine = nullptr;
    EXPECT_EQ(game.keys, (std::vector<int>{0x43, -0x43, 103}));
}

using ShellDeathTest = ShellTest;

// The real fatal path: the box (here written to stderr by a backend that also reports the window), the
// full-screen window made small and centred, the window closed, exit code 1.
bool ReportingBox(const char* caption, const char* text) {
    platform::Window* w = platform::GetWindow();
    platform::Rect r = w->GetWindowRect();
    auto* headless = static_cast<HeadlessWindow*>(w);
    std::fprintf(stderr, "box[%s][%s] %d,%d,%d,%d full=%d cursor=%d\n", caption, text, r.left, r.top, r.right,
                 r.bottom, headless->fullScreen, headless->cursorVisible);
    return true;
}

TEST_F(ShellDeathTest, FatalErrorShowsTheBoxAndExitsWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetFatalHook(nullptr);
            platform::SetErrorBoxBackend(ReportingBox);
            g_configureGame = [](TestGame& g) { g.initResult = false; };
            Run();
        },
        testing::ExitedWithCode(1),
        R"(box\[Korvane Fatal Error\]\[Game Failed to Init\(\)
\] 462,334,562,434 full=0 cursor=1)");
}

TEST_F(ShellDeathTest, WithoutADisplayTheFatalTextGoesToStderr) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetFatalHook(nullptr);
            platform::SetErrorBoxBackend(nullptr);
            window->failCreate = true;
            Run();
        },
        testing::ExitedWithCode(1), "Korvane Fatal Error: Can't create window");
}

} // namespace
