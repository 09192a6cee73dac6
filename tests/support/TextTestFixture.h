// A recording device, render-state cache, texture manager and engine for the text and sprite tests, in a
// temporary working folder with the build's font texture copied in.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/headless/TestClock.h"
#include "tests/support/DataTestFolder.h"
#include "tests/support/RecordingDeviceSetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class TextTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(KORVANE_GAME_DIR) + "/DebugFont.tga", "DebugFont.tga");
        device = InstallRecordingDevice(system, 640, 480);
        cache = std::make_unique<RenderStateCache>(device.get());
        g_renderStateCache = cache.get();
        platform::headless::InstallTestClock(1000);
        engine = std::make_unique<Engine>();
        g_engine = engine.get();
        engine->ResetFrameClock();
        textures = new TextureManager(device.get());
        engine->AddChild(textures);
    }
    void TearDown() override {
        engine->DeleteChildren();
        g_engine = nullptr;
        engine.reset();
        g_renderStateCache = nullptr;
        cache.reset();
        g_device = nullptr;
        g_d3d = nullptr;
        device.reset();
        platform::headless::RemoveTestClock();
    }
    // Runs engine frames of 125 ms (a real frame time that sums exactly) for the given seconds.
    void RunFramesFor(float seconds) {
        int frames = static_cast<int>(seconds * 8 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            platform::headless::AdvanceTestTime(125);
            engine->Frame();
        }
    }

    DataTestFolder folder;
    platform::headless::RecordingGraphicsSystem system;
    std::unique_ptr<platform::headless::RecordingDevice> device;
    std::unique_ptr<RenderStateCache> cache;
    std::unique_ptr<Engine> engine;
    TextureManager* textures = nullptr;
};
