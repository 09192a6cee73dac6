// A working folder with the build's fonts, an engine with texture and text managers on the recording
// device, and helpers that write dialog files, for the dialog and UI manager tests.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "engine/text/FontTables.h"
#include "engine/text/TextManager.h"
#include "engine/ui/UIManager.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/DataTestFolder.h"
#include "tests/support/writers/TgaBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// An engine whose text and texture managers are set by the test instead of Engine::Init.
class UITestEngine : public Engine {
public:
    void SetManagers(TextureManager* textures, TextManager* texts) {
        m_textureManager = textures;
        m_textManager = texts;
    }
};

// The fixture, over any engine class that offers SetManagers (the game tests use a game object).
template <typename TestEngine> class UITestFixtureOf : public ::testing::Test {
protected:
    void SetUp() override {
        WorkFolder::CopyFontTexturesTo(folder.Root());
        engine = std::make_unique<TestEngine>();
        g_engine = engine.get();
        engine->ResetFrameClock();
        textures = new TextureManager(device.get());
        engine->AddChild(textures);
        texts = new TextManager(textures, device.get());
        engine->AddChild(texts);
        texts->AddFont("DebugFont.tga", g_debugFontGlyphs, nullptr);
        texts->AddFont("DebugFont.tga", g_smallDebugFontGlyphs, g_smallDebugFontKerning);
        texts->AddFont("TypewriterFont.tga", g_typewriterFontGlyphs, nullptr);
        texts->AddFont("ArialBlackFont.tga", g_arialBlackFontGlyphs, g_arialBlackFontKerning);
        texts->AddFont("ArialSmallFont.tga", g_arialSmallFontGlyphs, g_arialSmallFontKerning);
        engine->SetManagers(textures, texts);
    }
    void TearDown() override {
        engine->DeleteChildren();
        engine->SetManagers(nullptr, nullptr);
        g_engine = nullptr;
        engine.reset();
    }
    static void SetScreen(int width, int height) {
        g_screenWidth = width;
        g_screenHeight = height;
    }
    // Writes a file with CR LF line ends from lines given with LF.
    static void WriteIni(const std::string& name, const std::string& text) { WriteCrLf(name, text); }
    // UI.ini with a 64 x 64 texture holding the pictures "Normal" (0,0 32x16), "Lit" (0,16 32x16) and
    // "Push" (0,32 32x16), and for every dialog the manager makes a file holding one bare STATIC control
    // named "Blank" (no picture, text or size: nothing shows and nothing can be hovered).
    static void WriteImagesAndEmptyDialogs() {
        WriteTexture("Pics.tga", 64, 64);
        WriteIni("UI.ini", "[Image]\nName = Normal\nFile = Pics.tga\nPos = 0,0\nSize = 32,16\n"
                           "[Image]\nName = Lit\nFile = Pics.tga\nPos = 0,16\nSize = 32,16\n"
                           "[Image]\nName = Push\nFile = Pics.tga\nPos = 0,32\nSize = 32,16\n");
        for (const char* name : UIManager::kDialogNames)
            WriteIni(std::string("UI_") + name + ".ini", "[Control]\nName = Blank\nType = STATIC\n");
    }
    // A grey 32-bit TGA, half transparent.
    static void WriteTexture(const std::string& name, int width, int height) {
        WriteText(name, tga_bytes::Solid(width, height, 32, 0x80808080));
    }

    DataTestFolder folder;
    ScopedRecordingDevice device{640, 480};
    std::unique_ptr<TestEngine> engine;
    TextureManager* textures = nullptr;
    TextManager* texts = nullptr;
};

using UITestFixture = UITestFixtureOf<UITestEngine>;
