// The whole game in the test's own process: g_game made, pre-initialised and initialised as the shell does
// it, on the recording device and the clocked null sound device, in a working folder that mirrors the built
// game folder (with its own settings store). The random sequence is seeded with a fixed seed after PreInit,
// so one seed plays one game. Frames are 1/60 s of test-clock time (16 or 17 ms, 50 ms every three
// frames); keys and the mouse go through the input layer to the game's handlers as the shell routes them,
// characters (what dismisses a dialog) as the window's character events do. Header only: the programs
// that include it link the game library.
#pragma once

#include "engine/core/MemoryManager.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "engine/input/InputLayer.h"
#include "engine/sound/SoundSystem.h"
#include "game/Game.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/headless/TestClock.h"
#include "platform/system/Random.h"
#include "tests/support/engine/FatalThrow.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/program/GameRun.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class InProcessGame {
public:
    // prepare, when given, may change the mirrored folder before the game starts (and reads it).
    explicit InProcessGame(unsigned seed,
                           const std::function<void(const std::string& folder)>& prepare = {}) {
        e2e::MirrorGameFolder(KORVANE_GAME_DIR, m_folder.Root());
        if (prepare)
            prepare(m_folder.Root());
        if (MemInit() != 0)
            throw std::runtime_error("the memory manager did not start");
        // The null device mixes as the test clock (the recording device's) moves.
        platform::headless::UseNullSound({22050, "", false});
        InitSound();
        platform::SetInputSystem(&input);
        m_layer.Init(false);
        m_layer.AddKeyHandler(OnKeyInput, nullptr);
        m_layer.AddMouseButtonHandler(OnMouseButtonInput, nullptr);
        m_layer.Poll();
        g_inputLayer = &m_layer;
        m_game = std::make_unique<Game>();
        g_game = m_game.get();
        g_engine = m_game.get();
        if (!m_game->PreInit())
            throw std::runtime_error("Game::PreInit failed");
        // The shell's overlay line, which the missions' wave overlay prints into.
        g_missionDebugText = m_game->CreateText(1, 1024);
        platform::GameSeed(seed);
        m_game->Init();
    }
    ~InProcessGame() {
        m_game->Shutdown();
        g_missionDebugText = nullptr;
        g_inputLayer = nullptr;
        platform::SetInputSystem(nullptr);
        // The null device goes while the test clock still stands (it mixes up to the clock's time).
        CleanupSound();
        CloseIniErrorLog();
        g_game = nullptr;
        g_engine = nullptr;
        m_game.reset();
        _MemShutdown();
    }
    InProcessGame(const InProcessGame&) = delete;
    InProcessGame& operator=(const InProcessGame&) = delete;

    Game& GetGame() const { return *m_game; }
    // The recording device the game draws on (it keeps every call it records until they are cleared).
    platform::headless::RecordingDevice& Device() const { return m_device.Device(); }
    Game* operator->() const { return m_game.get(); }
    const std::string& Folder() const { return m_folder.Root(); }
    // Frames run since the start.
    int64_t FrameCount() const { return m_frames; }
    // Seconds of test-clock time the frames took.
    double Seconds() const { return static_cast<double>(m_elapsedMs) * 0.001; }

    // One frame of 1/60 s: the clock moves, the input is polled (its handlers run) and the game updates.
    void Frame() {
        uint32_t ms = m_frames % 3 == 2 ? 16 : 17;
        platform::headless::AdvanceTestTime(ms);
        m_elapsedMs += ms;
        ++m_frames;
        m_layer.Poll();
        m_game->Frame();
        ++g_frameNumber;
    }
    void RunFor(double seconds) {
        int64_t frames = static_cast<int64_t>(seconds * 60.0 + 0.5);
        for (int64_t i = 0; i < frames; ++i)
            Frame();
    }
    // A key pressed for one frame and let go in the next.
    void TapKey(uint8_t key) {
        input.PressKey(key);
        Frame();
        input.ReleaseKey(key);
        Frame();
    }
    // A character typed, as the window's character event delivers it.
    void TypeChar(int character) { m_game->OnChar(character); }

    platform::headless::ScriptedInput input;

private:
    WorkFolder m_folder;
    LogCapture m_logCapture;
    FatalThrow m_fatalThrow;
    ScopedRecordingDevice m_device{640, 480};
    InputLayer m_layer;
    std::unique_ptr<Game> m_game;
    int64_t m_frames = 0;
    int64_t m_elapsedMs = 0;
};
