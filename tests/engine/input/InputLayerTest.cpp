// The input layer against the scripted devices: handler chains, the discarded first poll, lost devices and
// the releases of keys and buttons let go while a device was lost.
#include "engine/input/InputLayer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/input/KeyCodes.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Event {
    char chain;
    int code;
    int down;
    bool operator==(const Event&) const = default;
};

struct Recorder {
    std::vector<Event> events;
    char name = 'K';
    int result = 1;
};

int RecordKey(void* user, int key, bool down) {
    auto* r = static_cast<Recorder*>(user);
    r->events.push_back({r->name, key, down});
    return r->result;
}

int RecordButton(void* user, int button, bool down) {
    auto* r = static_cast<Recorder*>(user);
    r->events.push_back({r->name, button, down});
    return r->result;
}

class InputLayerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetInputSystem(&input); }
    void TearDown() override { platform::SetInputSystem(nullptr); }
    // An initialised layer past its discarded first poll, with one recording handler on each chain.
    void StartLayer() {
        ASSERT_FALSE(layer.Init(false).Failed());
        layer.AddKeyHandler(RecordKey, &keys);
        layer.AddMouseButtonHandler(RecordButton, &buttons);
        layer.Poll();
        LogLines().clear();
    }
    LogCapture logCapture;
    platform::headless::ScriptedInput input;
    InputLayer layer;
    Recorder keys;
    Recorder buttons;
};

TEST(ErrorResultTest, OwnsItsTextAndCopiesSafely) {
    ErrorResult a;
    EXPECT_FALSE(a.Failed());
    EXPECT_TRUE(a.text.empty());
    MakeErrorResult(a, -7, "step %d failed: %s", 3, "acquire");
    ErrorResult b = a;
    a = ErrorResult{};
    EXPECT_EQ(b.code, -7);
    EXPECT_EQ(b.text, "step 3 failed: acquire");

    std::string longText(400, 'x');
    ErrorResult c = MakeErrorResult(1, "%s", longText.c_str());
    EXPECT_EQ(c.text.size(), 255u);
}

TEST_F(InputLayerTest, InitLogsBothDevicesAndReportsFailures) {
    EXPECT_FALSE(layer.Init(false).Failed());
    EXPECT_TRUE(LoggedLine("Initialized keyboard successfully"));
    EXPECT_TRUE(LoggedLine("Initialized mouse successfully"));

    struct Case {
        bool failKeyboard;
        const char* text;
        bool keyboardLogged;
    } cases[] = {
        {true, "Can't obtain keyboard interface", false},
        {false, "Couldn't obtain mouse interface", true},
    };
    for (const Case& c : cases) {
        LogLines().clear();
        InputLayer other;
        if (c.failKeyboard)
            input.FailKeyboardCreation(platform::kInputNoDevice);
        else
            input.FailMouseCreation(platform::kInputNoDevice);
        ErrorResult result = other.Init(false);
        EXPECT_EQ(result.code, platform::kInputNoDevice);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(LoggedLine("Initialized keyboard successfully"), c.keyboardLogged);
        EXPECT_FALSE(LoggedLine("Initialized mouse successfully"));
    }

    platform::SetInputSystem(nullptr);
    InputLayer none;
    ErrorResult result = none.Init(false);
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.text, "Can't register with DirectInput");
    none.Poll();
}

TEST_F(InputLayerTest, FirstPollDeliversNothingEvenForHeldKeys) {
    ASSERT_FALSE(layer.Init(false).Failed());
    layer.AddKeyHandler(RecordKey, &keys);
    // The keyboard is acquired by its first read; records made after that reach the first full poll.
    layer.PollKeyboard();
    input.PressKey(kKeyA);
    layer.Poll();
    EXPECT_TRUE(keys.events.empty());
    EXPECT_EQ(layer.GetKeyState(kKeyA), 0);

    layer.Poll();
    EXPECT_EQ(layer.GetKeyState(kKeyA), 0x80);
    input.PressKey(kKeyB);
    input.ReleaseKey(kKeyB);
    input.PressKey(kKeyQ);
    layer.Poll();
    EXPECT_EQ(keys.events, (std::vector<Event>{{'K', kKeyB, 1}, {'K', kKeyB, 0}, {'K', kKeyQ, 1}}));
    EXPECT_EQ(layer.GetKeyState(kKeyQ), 0x80);
    EXPECT_EQ(layer.GetKeyState(kKeyB), 0);
}

TEST_F(InputLayerTest, HandlerChainCallsLastAddedFirstAndStopsAtZero) {
    StartLayer();
    Recorder a{{}, 'A', 1};
    Recorder b{{}, 'B', 1};
    layer.AddKeyHandler(RecordKey, &a);
    layer.AddKeyHandler(RecordKey, &b);
    std::vector<Event> order;

    struct Case {
        int bResult;
        int aResult;
        std::string expected;
    } cases[] = {{1, 1, "BAK"}, {0, 1, "B"}, {1, 0, "BA"}};
    for (const Case& c : cases) {
        a.events.clear();
        b.events.clear();
        keys.events.clear();
        a.result = c.aResult;
        b.result = c.bResult;
        input.PressKey(kKeySpace);
        layer.Poll();
        input.ReleaseKey(kKeySpace);
        layer.Poll();
        std::string called;
        if (!b.events.empty())
            called += 'B';
        if (!a.events.empty())
            called += 'A';
        if (!keys.events.empty())
            called += 'K';
        EXPECT_EQ(called, c.expected);
    }

    Recorder m{{}, 'M', 0};
    layer.AddMouseButtonHandler(RecordButton, &m);
    input.PressButton(1);
    layer.Poll();
    EXPECT_EQ(m.events, (std::vector<Event>{{'M', 1, 1}}));
    EXPECT_TRUE(buttons.events.empty());
}

TEST_F(InputLayerTest, KeyRepeatIsNotAKeyRecord) {
    StartLayer();
    input.PressKey(kKeyBackspace);
    input.PressKey(kKeyBackspace);
    input.PressKey(kKeyBackspace);
    layer.Poll();
    input.ReleaseKey(kKeyBackspace);
    layer.Poll();
    EXPECT_EQ(keys.events, (std::vector<Event>{{'K', kKeyBackspace, 1}, {'K', kKeyBackspace, 0}}));
}

TEST_F(InputLayerTest, SixteenRecordsFitSeventeenLoseTheKeyboard) {
    StartLayer();
    for (int i = 0; i < 8; ++i) {
        input.PressKey(kKey1 + i);
        input.ReleaseKey(kKey1 + i);
    }
    layer.Poll();
    EXPECT_EQ(keys.events.size(), 16u);
    EXPECT_FALSE(LoggedLine("Keyboard lost"));
}

TEST_F(InputLayerTest, OverflowLosesTheFrameThenReleasesOnlyKeysLetGo) {
    StartLayer();
    // Held before the loss: A (let go during it), S (held across it), D (let go after it, in the first good
    // poll's own records).
    input.PressKey(kKeyA);
    input.PressKey(kKeyS);
    input.PressKey(kKeyD);
    layer.Poll();
    keys.events.clear();

    input.ReleaseKey(kKeyA);
    for (int i = 0; i < 8; ++i) {
        input.PressKey(kKey1 + i);
        input.ReleaseKey(kKey1 + i);
    }
    layer.Poll();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Keyboard lost", "Recquired keyboard"}));
    EXPECT_TRUE(keys.events.empty());
    for (int key = 0; key < 256; ++key)
        ASSERT_EQ(layer.GetKeyState(key), 0) << key;

    input.ReleaseKey(kKeyD);
    layer.Poll();
    EXPECT_EQ(keys.events, (std::vector<Event>{{'K', kKeyA, 0}, {'K', kKeyD, 0}}));
    EXPECT_EQ(layer.GetKeyState(kKeyS), 0x80);

    keys.events.clear();
    input.ReleaseKey(kKeyS);
    layer.Poll();
    EXPECT_EQ(keys.events, (std::vector<Event>{{'K', kKeyS, 0}}));
}

TEST_F(InputLayerTest, FocusLossKeepsTheKeyboardLostUntilItCanBeAcquired) {
    StartLayer();
    input.PressKey(kKeyLeftShift);
    input.PressKey(kKeyW);
    layer.Poll();
    keys.events.clear();

    input.SetFocus(false);
    input.ReleaseKey(kKeyW);
    for (int frame = 0; frame < 3; ++frame) {
        ErrorResult result = layer.PollKeyboard();
        EXPECT_EQ(result.code, platform::kInputNoFocus);
        EXPECT_EQ(result.text, "Couldn't acquire keyboard");
        EXPECT_EQ(layer.GetKeyState(kKeyLeftShift), 0);
    }
    EXPECT_TRUE(keys.events.empty());

    input.SetFocus(true);
    layer.Poll();
    EXPECT_TRUE(LoggedLine("Reacquired keyboard"));
    EXPECT_TRUE(keys.events.empty());
    layer.Poll();
    EXPECT_EQ(keys.events, (std::vector<Event>{{'K', kKeyW, 0}}));
    EXPECT_EQ(layer.GetKeyState(kKeyLeftShift), 0x80);
}

TEST_F(InputLayerTest, MouseButtonsAcrossALostDevice) {
    struct Case {
        const char* name;
        bool downBefore;
        bool downAfter;
        std::vector<Event> expected;
    } cases[] = {
        {"held across", true, true, {}},
        {"let go during the loss", true, false, {{'K', 0, 0}}},
        {"pressed during the loss", false, true, {{'K', 0, 1}}},
        {"up throughout", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::headless::ScriptedInput script;
        platform::SetInputSystem(&script);
        InputLayer mouseLayer;
        Recorder r;
        ASSERT_FALSE(mouseLayer.Init(false).Failed());
        mouseLayer.AddMouseButtonHandler(RecordButton, &r);
        mouseLayer.Poll();
        if (c.downBefore)
            script.PressButton(0);
        mouseLayer.Poll();
        r.events.clear();

        script.SetFocus(false);
        script.ReleaseButton(0);
        if (c.downAfter)
            script.PressButton(0);
        EXPECT_EQ(mouseLayer.PollMouse().text, "Can't acquire mouse");
        EXPECT_EQ(mouseLayer.GetMouseButton(0), 0);
        script.SetFocus(true);
        LogLines().clear();
        mouseLayer.Poll();
        EXPECT_TRUE(LoggedLine("Reacquired mouse"));
        mouseLayer.Poll();
        mouseLayer.Poll();
        EXPECT_EQ(r.events, c.expected);
        EXPECT_EQ(mouseLayer.GetMouseButton(0) != 0, c.downAfter);
    }
}

TEST_F(InputLayerTest, MouseMovementAndWheelAreTheLastPollsOnly) {
    StartLayer();
    input.MoveMouse(5, -3);
    input.MoveMouse(2, 1);
    input.TurnWheel(-2);
    layer.Poll();
    EXPECT_EQ(layer.GetMouseMovement(0), 7);
    EXPECT_EQ(layer.GetMouseMovement(1), -2);
    EXPECT_EQ(layer.GetMouseMovement(2), -240);
    layer.Poll();
    EXPECT_EQ(layer.GetMouseMovement(0), 0);
    EXPECT_EQ(layer.GetMouseMovement(2), 0);

    input.SetFocus(false);
    input.MoveMouse(50, 50);
    layer.Poll();
    EXPECT_EQ(layer.GetMouseMovement(0), 0);
    input.SetFocus(true);
    layer.Poll();
    EXPECT_EQ(layer.GetMouseMovement(0), 0);
}

// A mouse that can always be acquired but never read, as a device that is lost again at once.
class StubbornMouse : public platform::MouseDevice {
public:
    int32_t SetCooperation(bool) override { return platform::kInputOk; }
    int32_t Acquire() override { return platform::kInputOk; }
    int32_t Unacquire() override { return platform::kInputOk; }
    int32_t GetState(platform::MouseState*) override {
        ++reads;
        return platform::kInputNotAcquired;
    }
    int reads = 0;
};

class StubbornSystem : public platform::InputSystem {
public:
    int32_t CreateKeyboard(std::shared_ptr<platform::KeyboardDevice>*) override {
        return platform::kInputNoDevice;
    }
    int32_t CreateMouse(std::shared_ptr<platform::MouseDevice>* device) override {
        *device = mouse;
        return platform::kInputOk;
    }
    std::shared_ptr<StubbornMouse> mouse = std::make_shared<StubbornMouse>();
};

TEST_F(InputLayerTest, AMouseLostAgainAfterAcquiringIsTriedOncePerPoll) {
    StubbornSystem system;
    platform::SetInputSystem(&system);
    InputLayer stubborn;
    ASSERT_FALSE(stubborn.InitMouse(false).Failed());
    system.mouse->reads = 0;
    LogLines().clear();
    EXPECT_FALSE(stubborn.PollMouse().Failed());
    EXPECT_EQ(system.mouse->reads, 2);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Reacquired mouse", "Reacquired mouse"}));
    EXPECT_EQ(stubborn.GetMouseButton(0), 0);
    EXPECT_EQ(stubborn.GetMouseMovement(0), 0);
}

TEST_F(InputLayerTest, TheEngineReadsKeysButtonsAndAxesFromTheLayer) {
    WorkFolder home;
    StartLayer();
    Engine engine;
    EXPECT_EQ(engine.IsKeyDown(kKeyQ), 0);
    input.PressKey(kKeyQ);
    input.PressButton(2);
    input.MoveMouse(3, -4);
    input.TurnWheel(1);
    layer.Poll();
    EXPECT_EQ(engine.IsKeyDown(kKeyQ), 0);
    EXPECT_EQ(engine.GetMouseAxis(0), 0.0f);
    g_inputLayer = &layer;
    g_mouseSpeed = 50;
    engine.SetTimeScale(2.0f);
    EXPECT_EQ(engine.IsKeyDown(kKeyQ), 0x80);
    EXPECT_NE(engine.IsMouseButtonDown(2), 0);
    EXPECT_EQ(engine.IsMouseButtonDown(0), 0);
    EXPECT_FLOAT_EQ(engine.GetMouseAxis(0), 3 * 2.0f * 50 * 0.02f);
    EXPECT_FLOAT_EQ(engine.GetMouseAxis(1), -4 * 2.0f * 50 * 0.02f);
    EXPECT_FLOAT_EQ(engine.GetMouseAxis(2), 120 * 2.0f * 50 * 0.02f);
    g_inputLayer = nullptr;
    g_mouseSpeed = 100;
}

} // namespace
