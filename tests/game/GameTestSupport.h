// Shared helpers of the game tests: a temporary working folder with fatal errors thrown and the log
// captured, and a game object with the engine's model cache but without the rest of the start-up.
#pragma once

#include "engine/FatalError.h"
#include "engine/Log.h"
#include "engine/ModelCache.h"
#include "game/Game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

} // namespace gametest
