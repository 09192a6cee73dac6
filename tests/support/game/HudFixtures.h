// The HUD's tests: an engine with texture and text managers on the recording device at 640 x 480 whose
// font 1 is a fixture font 18 pixels high (so a message line is 20 pixels), the HUD's pictures as small
// fixture textures (crosshairs 32 x 32, the hit arrow 16 wide), and a player manager whose answers the
// test sets. Header only: the programs that include it link the game library.
#pragma once

#include "engine/text/FontTables.h"
#include "game/hud/Hud.h"
#include "game/hud/HudPlayers.h"
#include "tests/support/engine/EngineFrames.h"
#include "tests/support/engine/UITestFixture.h"

#include <string>

namespace hudtest {

// The HUD's icon pictures (besides its numbered crosshairs and the hit arrow), as the data set names them.
inline const char* const kHudIcons[] = {
    "icons/health1.tga",
    "icons/health2.tga",
    "icons/health3.tga",
    "icons/health4.tga",
    "icons/health5.tga",
    "icons/healthShadow.tga",
    "icons/healthGod.tga",
    "icons/30cal.tga",
    "icons/45cal.tga",
    "icons/50cal.tga",
    "icons/40mm.tga",
    "icons/105mm.tga",
    "icons/155mm.tga",
    "icons/203mm.tga",
    "icons/bazooka.tga",
    "icons/superbazooka.tga",
    "icons/GrenadeSpecialIcons.tga",
    "icons/SpecialAttackRing.tga",
    "icons/SpecialAttackRadar.tga",
    "icons/InsigniasLights.tga",
    "binoculars.tga",
};

// Every printable character on one 6-texel cell of a 128 x 32 texture, 18 texels high.
inline Glyph* FixtureGlyphs() {
    static Glyph glyphs[96];
    static bool made = false;
    if (!made) {
        for (int c = 32; c < 127; ++c)
            glyphs[c - 32] = Glyph{static_cast<uint32_t>(c), 0, 0, 6.0f / 128, 18.0f / 32, 0, 0};
        glyphs[95] = Glyph{0, 0, 0, 0, 0, 0, 0};
        made = true;
    }
    return glyphs;
}

// The player manager as the test sets it.
struct FakeHudPlayers : HudPlayers {
    bool zoomed = false;
    bool god = false;
    int ammoKind = -1;
    int ammo[10] = {};
    float firePeriod = 0;
    float reloadFraction = 0;
    HudSpecialAttackState attacks[3];
    std::string savedName;
    std::string localName;
    std::vector<std::string> chat;

    bool IsZoomed() const override { return zoomed; }
    bool IsGodMode() const override { return god; }
    void SetGodMode(bool on) override { god = on; }
    int CurrentAmmoKind() const override { return ammoKind; }
    int AmmoCount(int kind) const override { return kind >= 0 && kind < 10 ? ammo[kind] : 0; }
    float GetFirePeriod() const override { return firePeriod; }
    float GetReloadFraction() const override { return reloadFraction; }
    HudSpecialAttackState GetSpecialAttackState(int slot) const override { return attacks[slot]; }
    std::string SavedPlayerName() const override { return savedName; }
    std::string LocalPlayerName() const override { return localName; }
    void SendChat(const char* line) override { chat.push_back(line); }
};

class HudFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_screenWidth = 640;
        g_screenHeight = 480;
        engine = std::make_unique<UITestEngine>();
        g_engine = engine.get();
        engine->ResetFrameClock();
        textures = new TextureManager(device.get());
        engine->AddChild(textures);
        texts = new TextManager(textures, device.get());
        engine->AddChild(texts);
        WriteTexture("HudFont.tga", 128, 32);
        texts->AddFont("HudFont.tga", FixtureGlyphs(), nullptr);
        texts->AddFont("HudFont.tga", FixtureGlyphs(), nullptr);
        engine->SetManagers(textures, texts);
        WriteHudPictures();
    }
    void TearDown() override {
        engine->DeleteChildren();
        engine->SetManagers(nullptr, nullptr);
        g_engine = nullptr;
        engine.reset();
        g_showCrosshair = true;
    }
    static void WriteTexture(const std::string& name, int width, int height) {
        WriteText(name, tga_bytes::Solid(width, height, 32, 0x80808080));
    }
    static void WriteHudPictures() {
        for (const char* name : kHudIcons)
            WriteTexture(name, 8, 8);
        for (int i = 1; i <= Hud::kCrosshairCount; ++i)
            WriteTexture("Crosshair" + std::to_string(i) + ".tga", 32, 32);
        WriteTexture("HitArrowSmall.tga", 16, 16);
    }
    // Makes the Hud as a child of the engine, shown.
    Hud* MakeHud(HudLinks links = {}) {
        hud = new Hud(&players, std::move(links));
        engine->AddChild(hud);
        return hud;
    }
    void RunFramesFor(float seconds) { ::RunFramesFor(*engine, seconds); }

    DataTestFolder folder;
    ScopedRecordingDevice device{640, 480};
    std::unique_ptr<UITestEngine> engine;
    TextureManager* textures = nullptr;
    TextManager* texts = nullptr;
    FakeHudPlayers players;
    Hud* hud = nullptr;
};

} // namespace hudtest
