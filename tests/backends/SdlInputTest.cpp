// The SDL keyboard and mouse under the X server the tests run in, driven with xdotool: key records with
// the game's key codes, characters with the control characters, mouse movement from the pointer's positions
// without the window's own warps, the wheel in 120 units per notch.
#include "engine/input/InputLayer.h"
#include "platform/Platform.h"
#include "platform/display/Window.h"
#include "platform/input/KeyCodes.h"
#include "platform/sdl/SdlBackends.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/program/ScreenDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Event {
    int key;
    bool down;
    bool operator==(const Event&) const = default;
};
std::vector<Event> g_keys;
std::vector<Event> g_buttons;

int RecordKey(void*, int key, bool down) {
    g_keys.push_back({key, down});
    return 1;
}
int RecordButton(void*, int button, bool down) {
    g_buttons.push_back({button, down});
    return 1;
}

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        platform::sdl::InstallSdlWindow();
        window = platform::GetWindow();
        ASSERT_TRUE(window->Create("KorvaneInputTest", 100, 100, 320, 240));
        window->Show();
        platform::sdl::InstallSdlInput();
        Pump(300);
        id = e2e::FindWindow("KorvaneInputTest", 0);
        ASSERT_FALSE(id.empty());
        e2e::RunCommand("xdotool windowfocus --sync " + id +
                        " 2>/dev/null; xdotool mousemove --sync --window " + id + " 160 120");
        Pump(300);
        layer = std::make_unique<InputLayer>();
        ASSERT_FALSE(layer->Init(false).Failed());
        layer->AddKeyHandler(RecordKey, nullptr);
        layer->AddMouseButtonHandler(RecordButton, nullptr);
        layer->Poll();
        layer->Poll();
        g_keys.clear();
        g_buttons.clear();
        characters.clear();
    }
    void TearDown() override {
        layer.reset();
        if (window)
            window->Destroy();
        platform::InstallWindow(nullptr);
    }
    // Takes the window's events for a while, keeping the characters.
    void Pump(int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            platform::WindowEvent event;
            while (window->PollEvent(event)) {
                if (event.type == platform::WindowEventType::Character)
                    characters.push_back(event.character);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
    }
    // Pumps and polls the input layer, adding up the movement.
    void PumpAndPoll(int ms, int* dx = nullptr, int* dy = nullptr, int* wheel = nullptr) {
        Pump(ms);
        layer->Poll();
        if (dx)
            *dx += layer->GetMouseMovement(0);
        if (dy)
            *dy += layer->GetMouseMovement(1);
        if (wheel)
            *wheel += layer->GetMouseMovement(2);
    }

    platform::Window* window = nullptr;
    std::string id;
    std::unique_ptr<InputLayer> layer;
    std::vector<int> characters;
};

TEST_F(SdlInputTest, KeysArriveWithTheGamesCodesAndCharactersWithControlCodes) {
    e2e::RunCommand("xdotool key --delay 30 F5 a BackSpace Return Escape Tab");
    PumpAndPoll(500);
    EXPECT_EQ(g_keys, (std::vector<Event>{{kKeyF5, true},
                                          {kKeyF5, false},
                                          {kKeyA, true},
                                          {kKeyA, false},
                                          {kKeyBackspace, true},
                                          {kKeyBackspace, false},
                                          {kKeyEnter, true},
                                          {kKeyEnter, false},
                                          {kKeyEscape, true},
                                          {kKeyEscape, false},
                                          {kKeyTab, true},
                                          {kKeyTab, false}}));
    EXPECT_EQ(characters, (std::vector<int>{'a', 8, 13, 27, 9}));

    g_keys.clear();
    e2e::RunCommand("xdotool keydown Control_L keydown Shift_L");
    PumpAndPoll(300);
    EXPECT_EQ(layer->GetKeyState(kKeyLeftControl), 0x80);
    EXPECT_EQ(layer->GetKeyState(kKeyLeftShift), 0x80);
    e2e::RunCommand("xdotool keyup Shift_L keyup Control_L");
    PumpAndPoll(300);
    EXPECT_EQ(layer->GetKeyState(kKeyLeftControl), 0);
    EXPECT_EQ(g_keys.size(), 4u);
}

TEST_F(SdlInputTest, MouseMovementComesFromPointerPositionsWithoutTheWindowsWarps) {
    int dx = 0, dy = 0;
    e2e::RunCommand("xdotool mousemove_relative --sync -- 30 -12");
    PumpAndPoll(300, &dx, &dy);
    PumpAndPoll(100, &dx, &dy);
    EXPECT_EQ(dx, 30);
    EXPECT_EQ(dy, -12);

    // The window puts the pointer back at its centre, as the shell does every frame: no movement.
    dx = dy = 0;
    platform::Rect r = window->GetWindowRect();
    window->WarpCursor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpAndPoll(300, &dx, &dy);
    PumpAndPoll(100, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    e2e::RunCommand("xdotool mousemove_relative --sync -- -7 5");
    PumpAndPoll(300, &dx, &dy);
    EXPECT_EQ(dx, -7);
    EXPECT_EQ(dy, 5);
}

TEST_F(SdlInputTest, ButtonsAndTheWheel) {
    int wheel = 0;
    e2e::RunCommand("xdotool mousedown 1");
    PumpAndPoll(300);
    EXPECT_NE(layer->GetMouseButton(0), 0);
    e2e::RunCommand("xdotool mouseup 1 click 3 click 4 click 4 click 5 click 4");
    PumpAndPoll(400, nullptr, nullptr, &wheel);
    EXPECT_EQ(wheel, 2 * 120);
    // Buttons are sampled once per poll: the left button's release is seen, the quick right click may not be.
    ASSERT_FALSE(g_buttons.empty());
    EXPECT_EQ(g_buttons[0], (Event{0, true}));
    EXPECT_EQ(g_buttons[1], (Event{0, false}));
}

} // namespace
