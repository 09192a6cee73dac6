// Fixtures of the game tests: a working folder with fatal errors thrown and the log captured, a game object
// with the engine's model cache but without the rest of the start-up, and a real game object on the
// recording device. Header only: the programs that include it link the game library.
#pragma once

#include "engine/model/ModelCache.h"
#include "game/Game.h"
#include "tests/support/engine/EngineFrames.h"
#include "tests/support/engine/FatalThrow.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace gametest {

// The game object of a test: the model cache as the engine makes it, nothing else.
class TestGame : public Game {
public:
    TestGame() {
        m_modelCache = new ModelCache;
        AddChild(m_modelCache);
    }
    ~TestGame() override { Shutdown(); }
};

class GameTestBase : public ::testing::Test {
protected:
    WorkFolder folder;
    LogCapture logCapture;
    FatalThrow fatalThrow;
};

// A real game object on the recording device, its PreInit run, in a folder with the font textures, the
// level and sky preset 0.
class GameDeviceTest : public GameTestBase {
protected:
    void SetUp() override {
        folder.CopyFontTextures();
        WorkFolder::CopyEnvironmentTo(folder.Root());
        WorkFolder::CopyPlayerFilesTo(folder.Root());
        WorkFolder::WriteEmptyCampaignsTo(folder.Root());
        game = MakeGame();
        g_engine = game.get();
        g_game = game.get();
        ASSERT_TRUE(game->PreInit());
    }
    void TearDown() override {
        game->Shutdown();
        g_game = nullptr;
        g_engine = nullptr;
        game.reset();
    }
    // The game object the test runs; a test's own subclass may stand in.
    virtual std::unique_ptr<Game> MakeGame() { return std::make_unique<Game>(); }
    // The screens a normal start makes: the menus' dialog files and pictures, the briefings and the HUD's
    // pictures, linked from the game folder.
    static void LinkMenuScreens() {
        for (const auto& entry : std::filesystem::directory_iterator(KORVANE_GAME_DIR)) {
            std::string name = entry.path().filename().string();
            bool menu = name == "UI" || (name.rfind("UI", 0) == 0 && entry.path().extension() == ".ini") ||
                        name == "ObjectiveDialogue.ini";
            bool hud = name == "icons" || name.rfind("Crosshair", 0) == 0 || name == "binoculars.tga" ||
                       name == "HitArrowSmall.tga";
            if ((menu || hud) && !std::filesystem::exists(std::filesystem::symlink_status(name)))
                std::filesystem::create_symlink(entry.path(), name);
        }
    }
    // Frames of 125 ms of real time on the test clock, for the given seconds.
    void RunFramesFor(float seconds) { ::RunFramesFor(*game, seconds); }
    ScopedRecordingDevice device{640, 480};
    std::unique_ptr<Game> game;
};

} // namespace gametest
