// Shared helpers of the game tests: a temporary working folder with fatal errors thrown and the log
// captured, a game object with the engine's model cache but without the rest of the start-up, and a real
// game object on the recording device.
#pragma once

#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/model/ModelCache.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "game/Game.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/headless/TestClock.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gametest {

struct FatalExit : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void ThrowOnFatal(const char* message) {
    throw FatalExit(message);
}

inline std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureLog(const char* line) {
    LogLines().emplace_back(line);
}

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
    void SetUp() override {
        char pattern[] = "/tmp/korvane-game-XXXXXX";
        root = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
        LogLines().clear();
        SetLogSink(CaptureLog);
        SetFatalHook(ThrowOnFatal);
    }
    void TearDown() override {
        SetLogSink(nullptr);
        SetFatalHook(nullptr);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    static void WriteText(const std::string& path, const std::string& text) {
        std::filesystem::path p(path);
        if (p.has_parent_path())
            std::filesystem::create_directories(p.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string root;
    std::filesystem::path previous;
};

// A real game object on the recording device, its PreInit run, in a folder with the font textures.
class GameDeviceTest : public GameTestBase {
protected:
    void SetUp() override {
        GameTestBase::SetUp();
        TempHome::CopyFontTexturesTo(root);
        platform::PresentParams params;
        params.backBufferWidth = 640;
        params.backBufferHeight = 480;
        std::unique_ptr<platform::GraphicsDevice> made;
        system.CreateDevice(0, platform::DeviceType::Hardware, params, made);
        device.reset(static_cast<platform::headless::RecordingDevice*>(made.release()));
        g_d3d = &system;
        g_device = device.get();
        g_adapter = 0;
        g_screenWidth = 640;
        g_screenHeight = 480;
        cache = std::make_unique<RenderStateCache>(device.get());
        g_renderStateCache = cache.get();
        platform::headless::InstallTestClock(1000);
        game = std::make_unique<Game>();
        g_engine = game.get();
        g_game = game.get();
        ASSERT_TRUE(game->PreInit());
    }
    void TearDown() override {
        game->Shutdown();
        g_game = nullptr;
        g_engine = nullptr;
        game.reset();
        g_renderStateCache = nullptr;
        cache.reset();
        g_device = nullptr;
        g_d3d = nullptr;
        device.reset();
        platform::headless::RemoveTestClock();
        GameTestBase::TearDown();
    }
    // Frames of 125 ms of real time (a frame time that sums exactly).
    void RunFramesFor(float seconds) {
        int frames = static_cast<int>(seconds * 8 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            platform::headless::AdvanceTestTime(125);
            game->Frame();
        }
    }
    TempHome home;
    platform::headless::RecordingGraphicsSystem system;
    std::unique_ptr<platform::headless::RecordingDevice> device;
    std::unique_ptr<RenderStateCache> cache;
    std::unique_ptr<Game> game;
};

} // namespace gametest
