// A recording device (with its render-state cache and the test clock), texture manager and engine for the
// text and sprite tests, in a data working folder with the build's font textures copied in.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/TextureManager.h"
#include "tests/support/engine/EngineFrames.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/DataTestFolder.h"

#include <gtest/gtest.h>

#include <memory>

class TextTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        WorkFolder::CopyFontTexturesTo(folder.Root());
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
    }
    // Frames of 125 ms of real time on the test clock, for the given seconds.
    void RunFramesFor(float seconds) { ::RunFramesFor(*engine, seconds); }

    DataTestFolder folder;
    ScopedRecordingDevice device{640, 480};
    std::unique_ptr<Engine> engine;
    TextureManager* textures = nullptr;
};
