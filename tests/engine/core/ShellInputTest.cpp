// The shell's input path: characters reach the game before the key poll of the same frame, key and
// mouse-button events reach it through the input layer, and the layer lives from Init to Cleanup.
#include "engine/core/Engine.h"
#include "engine/core/Shell.h"
#include "engine/input/InputLayer.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/input/KeyCodes.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_seen;

class InputRecordingEngine : public Engine {
public:
    bool Init() override { return true; }
    void OnKey(int key, bool down) override {
        g_seen.push_back("key " + std::to_string(key) + (down ? " down" : " up"));
    }
    void OnChar(int character) override { g_seen.push_back("char " + std::to_string(character)); }
    void OnMouseButton(int button, bool down) override {
        g_seen.push_back("button " + std::to_string(button) + (down ? " down" : " up"));
    }
};

TEST(ShellInputTest, CharactersComeBeforeTheKeyPollOfTheSameFrame) {
    WorkFolder folder;
    ResetShellState();
    g_seen.clear();

    platform::headless::ScriptedInput input;
    platform::SetInputSystem(&input);
    platform::headless::HeadlessWindow& window = platform::headless::InstallHeadlessWindow();
    bool layerDuringRun = false;
    window.onPresent = [&](int frame) {
        layerDuringRun = g_inputLayer != nullptr;
        if (frame == 3) {
            window.PushEvent({platform::WindowEventType::Activated, 0});
            input.PressKey(kKeyA);
            window.PushCharacter('a');
            input.PressButton(1);
        } else if (frame == 4) {
            input.ReleaseKey(kKeyA);
            input.ReleaseButton(1);
        } else if (frame == 6) {
            window.RequestClose();
        }
    };
    GameFactory factory;
    factory.create = []() -> Engine* { return new InputRecordingEngine; };
    factory.preInit = []() { return true; };
    char program[] = "korvane";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(ShellMain(1, argv, factory), 0);

    EXPECT_TRUE(layerDuringRun);
    EXPECT_EQ(g_inputLayer, nullptr);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"char 97", "key 30 down", "button 1 down", "key 30 up",
                                                "button 1 up"}));

    platform::SetInputSystem(nullptr);
    platform::InstallWindow(nullptr);
}

} // namespace
