// The HUD on the recording device at 640 x 480 with an 18-pixel font 1 (message lines 20 pixels apart):
// panels, messages, hit arrows, special-attack widgets, reload bar, ammunition, sights, objective lines,
// fades, the score panel's slots and the typing line.
#include "engine/core/Engine.h"
#include "engine/core/GameText.h"
#include "engine/core/Settings.h"
#include "engine/render/Texture.h"
#include "engine/text/Sprite.h"
#include "engine/text/TextObject.h"
#include "game/hud/HudMessage.h"
#include "platform/headless/TestClock.h"
#include "tests/support/engine/FatalThrow.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/game/HudFixtures.h"

#include <cmath>
#include <limits>

namespace {

using hudtest::HudFixture;

class HudTest : public HudFixture {
protected:
    void Type(const std::string& text) {
        for (char c : text)
            hud->OnChar(static_cast<unsigned char>(c));
    }
    static bool Visible(const TextObject* text) { return text && text->visible; }
};

TEST_F(HudTest, BuildsHiddenElementsAtTheirPlacesAndLogsItsLoading) {
    LogCapture log;
    MakeHud();
    EXPECT_EQ(hud->GetLineHeight(), 20);
    EXPECT_TRUE(LogContains("Loading Loading Interface Stuff"));
    EXPECT_TRUE(LogContains("Finished Loading Interface Stuff"));
    EXPECT_TRUE(hud->IsShown());
    EXPECT_FALSE(hud->GetCrosshairSprite()->IsActive());
    EXPECT_FALSE(hud->GetBinocular(0)->IsActive());
    Sprite* fade = hud->GetFadeSprite();
    EXPECT_EQ(fade->GetLeft(), -5.5f);
    EXPECT_EQ(fade->GetBottom(), 484.5f);
    EXPECT_EQ(fade->GetAlpha(), 0);
    EXPECT_EQ(fade->GetDepth(), 5.0f);
    // Arrow 2 is turned a quarter round the screen centre; its rectangle sits W / 4 above the centre.
    EXPECT_NEAR(hud->GetArrow(2)->GetAngle(), 3.14159265f / 2, 1e-5f);
    EXPECT_EQ(hud->GetArrow(0)->GetTop(), std::floor((480.0f - 16) / 2 - 160) - 0.5f);
    EXPECT_TRUE(hud->GetArrow(0)->additive);
    // Binocular quarter 2 (top right) mirrors the picture left to right.
    EXPECT_EQ(hud->GetBinocular(1)->GetLeft(), 319.5f);
    EXPECT_EQ(hud->GetObjectiveLinesTaken(), 0);
}

TEST_F(HudTest, AMissingCrosshairPictureStopsTheProgram) {
    FatalThrow fatal;
    WriteText("Crosshair7.tga", "not a picture");
    try {
        MakeHud();
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& error) {
        EXPECT_NE(std::string(error.what()).find("failed to load crosshair 7"), std::string::npos);
    }
    SceneNode::DeleteNode(hud);
    hud = nullptr;
}

TEST_F(HudTest, HealthPanelsBlendTwoPicturesByTheFraction) {
    MakeHud();
    ASSERT_EQ(hud->AddScorePanelName("Gunner"), 0);
    struct Case {
        float fraction;
        bool god;
        int layer1, layer2, alpha, barTop;
    } cases[] = {
        {1.0f, false, 1, 2, 0, 6 + 62 - 60},   {0.75f, false, 1, 2, 255, 6 + 62 - 45},
        {0.5f, false, 2, 3, 255, 6 + 62 - 30}, {0.25f, false, 3, 4, 255, 6 + 62 - 15},
        {0.0f, false, 4, 5, 255, 6 + 62},      {0.6f, false, 2, 3, 153, 6 + 62 - 36},
        {0.5f, true, 0, 0, 0, 6 + 62 - 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction << (c.god ? " god" : ""));
        players.god = c.god;
        hud->SetScorePanelScore(0, c.fraction, 120);
        hud->Update(0);
        const HealthPanel& panel = hud->GetPanel(0);
        Texture* expected1 = c.god ? hud->GetGodTexture() : hud->GetHealthTexture(c.layer1);
        Texture* expected2 = c.god ? hud->GetGodTexture() : hud->GetHealthTexture(c.layer2);
        EXPECT_EQ(panel.layer1->GetTexture(), expected1);
        EXPECT_EQ(panel.layer2->GetTexture(), expected2);
        EXPECT_NEAR(panel.layer2->GetAlpha(), c.alpha, 1);
        EXPECT_EQ(panel.bar->GetTop(), c.barTop - 0.5f);
        EXPECT_TRUE(panel.layer1->IsActive());
        EXPECT_STREQ(panel.scoreText->GetText(), "120");
        EXPECT_STREQ(panel.label->GetText(), GetGameText(GameTextId::kScoreLabel));
    }
}

TEST_F(HudTest, ScorePanelSlotsAndFractionsOutsideTheRange) {
    MakeHud();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(hud->AddScorePanelName("Player"), slot);
    EXPECT_EQ(hud->AddScorePanelName("Fifth"), -1);
    // The name sits right-aligned 16 pixels from the edge.
    const HealthPanel& first = hud->GetPanel(0);
    EXPECT_FLOAT_EQ(first.name->x, 640 - first.name->GetWidth() - 16);
    EXPECT_EQ(first.name->y, 6.0f);
    EXPECT_EQ(hud->GetPanel(3).y, 6 + 318);
    hud->SetScorePanelScore(7, 0.5f, 9);
    hud->SetScorePanelScore(-1, 0.5f, 9);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(hud->GetPanel(slot).score, 0);
    hud->SetScorePanelScore(1, 1.5f, 3);
    EXPECT_EQ(hud->GetPanel(1).healthFraction, 1.0f);
    hud->SetScorePanelScore(1, std::numeric_limits<float>::quiet_NaN(), 3);
    EXPECT_EQ(hud->GetPanel(1).healthFraction, 0.0f);
    hud->SetScorePanelScore(1, -2.0f, 3);
    EXPECT_EQ(hud->GetPanel(1).healthFraction, 0.0f);
    hud->Update(0);
    EXPECT_GE(hud->GetPanel(1).layer2->GetAlpha(), 0);
    hud->ClearScorePanel();
    EXPECT_EQ(hud->AddScorePanelName("Again"), 0);
}

TEST_F(HudTest, MessagesMoveUpAndTheFourteenthNewerOneRemovesTheFirst) {
    MakeHud();
    TextObject* first = hud->AddMessage();
    first->SetText("first");
    ASSERT_EQ(hud->GetMessages().front()->y, 380);
    for (int i = 0; i < 13; ++i)
        hud->AddMessage();
    ASSERT_EQ(hud->GetMessages().size(), 14u);
    EXPECT_EQ(hud->GetMessages().front()->y, 120);
    EXPECT_EQ(hud->GetMessages().front()->text->x, 30.0f);
    hud->AddMessage();
    EXPECT_EQ(hud->GetMessages().size(), 14u);
    EXPECT_EQ(hud->GetMessages().front()->y, 120);
    EXPECT_EQ(hud->GetMessages().back()->y, 380);
    // The bullets go back to the pool and come out again.
    EXPECT_EQ(hud->GetMessages().back()->bullet->GetParent(), hud);
}

TEST_F(HudTest, AMessageLivesTenPointThreeSecondsOfRealTimeAlsoWhilePaused) {
    MakeHud();
    hud->AddMessage()->SetText("hello");
    engine->SetPaused(true);
    RunFramesFor(10.25f);
    ASSERT_EQ(hud->GetMessages().size(), 1u);
    // The text is fading by now.
    EXPECT_LT(hud->GetMessages().front()->text->GetColor() >> 24, 255u);
    RunFramesFor(0.125f);
    EXPECT_TRUE(hud->GetMessages().empty());
}

TEST_F(HudTest, HitArrowsByAngleAndStrength) {
    MakeHud();
    struct Case {
        float angle;
        int arrow;
    } cases[] = {{0, 0},    {22.5f, 0}, {22.6f, 1},  {30, 1}, {157.5f, 4}, {180, 4},
                 {-170, 4}, {-30, 7},   {-22.5f, 7}, {90, 2}, {-90, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        for (int k = 0; k < Hud::kArrowCount; ++k)
            hud->GetArrow(k)->SetAlpha(0, true);
        hud->ShowHitDirection(c.angle, 1.0f);
        for (int k = 0; k < Hud::kArrowCount; ++k)
            EXPECT_EQ(hud->GetArrow(k)->GetAlpha(), k == c.arrow ? 255 : 0) << k;
    }
    // Strength 1 keeps the arrow 1 s and fades it out by 1.2 s; 0.1 keeps it 0.4 s; 0 keeps it 0.04 s.
    struct Fade {
        float strength, keep;
    } fades[] = {{1.0f, 1.0f}, {0.1f, 0.4f}, {0.0f, 0.04f}};
    for (const Fade& f : fades) {
        SCOPED_TRACE(f.strength);
        Sprite* arrow = hud->GetArrow(0);
        hud->ShowHitDirection(0, f.strength);
        int frames = 0;
        while (arrow->GetAlpha() == 255 && frames < 100) {
            platform::headless::AdvanceTestTime(10);
            engine->Frame();
            ++frames;
        }
        EXPECT_NEAR(frames * 0.01f, f.keep, 0.021f);
        RunFramesFor(0.25f);
        EXPECT_EQ(arrow->GetAlpha(), 0);
    }
}

TEST_F(HudTest, SpecialAttackWidgetsByModeAndOnlyInSinglePlayer) {
    bool networked = false;
    HudLinks links;
    links.isNetworked = [&networked] { return networked; };
    MakeHud(links);
    players.attacks[0].ready = true;
    players.attacks[1].inFlight = true;
    players.attacks[2].reloadLeft = 90.0f;
    hud->Update(0);
    const SpecialAttackWidget& ready = hud->GetWidget(0);
    const SpecialAttackWidget& flying = hud->GetWidget(1);
    const SpecialAttackWidget& reloading = hud->GetWidget(2);
    EXPECT_EQ(ready.mode, SpecialAttackWidget::kReady);
    EXPECT_TRUE(ready.ring->IsActive());
    EXPECT_TRUE(ready.lights[3]->IsActive());
    EXPECT_EQ(ready.lights[3]->GetAlpha(), 255);
    EXPECT_TRUE(Visible(ready.keyLetter));
    EXPECT_STREQ(ready.keyLetter->GetText(), "Q");
    EXPECT_FALSE(ready.radar->IsActive());
    EXPECT_EQ(flying.mode, SpecialAttackWidget::kInFlight);
    EXPECT_TRUE(flying.ring->IsActive());
    EXPECT_FALSE(flying.lights[0]->IsActive());
    EXPECT_EQ(flying.ring->GetDepth(), 1.0f);
    EXPECT_EQ(flying.keyIcon->GetDepth(), 0.9f);
    EXPECT_EQ(reloading.mode, SpecialAttackWidget::kReloading);
    EXPECT_STREQ(reloading.timer->GetText(), "1:30");
    EXPECT_TRUE(Visible(reloading.timer));
    EXPECT_TRUE(reloading.radar->IsActive());
    EXPECT_FALSE(Visible(reloading.keyLetter));
    players.attacks[0] = {};
    hud->Update(0);
    EXPECT_EQ(ready.mode, SpecialAttackWidget::kHidden);
    EXPECT_FALSE(ready.ring->IsActive());
    // A networked session shows none.
    networked = true;
    hud->Update(0);
    for (int s = 0; s < 3; ++s) {
        EXPECT_FALSE(hud->GetWidget(s).ring->IsActive()) << s;
        EXPECT_FALSE(hud->GetWidget(s).lights[0]->IsActive()) << s;
    }
}

TEST_F(HudTest, TheRadarTurnsOnceInSixSecondsOfGameTimeAndBlinksTheLights) {
    MakeHud();
    players.attacks[0].reloadLeft = 90.0f;
    hud->Update(0);
    const SpecialAttackWidget& widget = hud->GetWidget(0);
    ASSERT_EQ(widget.mode, SpecialAttackWidget::kReloading);
    EXPECT_EQ(widget.lights[1]->GetAlpha(), 0);
    // Half a second of game time: 30 degrees, no threshold passed.
    hud->Update(0.5f);
    EXPECT_FLOAT_EQ(widget.radarAngle, 30.0f);
    EXPECT_EQ(widget.lights[1]->GetAlpha(), 0);
    // Past 60 degrees: light 1 blinks.
    hud->Update(0.5f);
    EXPECT_EQ(widget.lights[1]->GetAlpha(), 255);
    EXPECT_TRUE(widget.lights[1]->IsFading());
    // Lights 2 to 5 at 120, 180, 240, 300 degrees.
    for (int light = 2; light <= 5; ++light) {
        hud->Update(1.0f);
        EXPECT_EQ(widget.lights[light]->GetAlpha(), 255) << light;
    }
    EXPECT_FLOAT_EQ(widget.radarAngle, 300.0f);
    EXPECT_EQ(widget.lights[0]->GetAlpha(), 0);
    // The wrap at 360 blinks light 0: one turn in 6 s.
    hud->Update(1.0f);
    EXPECT_FLOAT_EQ(widget.radarAngle, 0.0f);
    EXPECT_EQ(widget.lights[0]->GetAlpha(), 255);
    EXPECT_NEAR(widget.radar->GetAngle(), 0.0f, 1e-5f);
    // A long frame passing three thresholds blinks only one light.
    for (Sprite* light : widget.lights)
        light->SetAlpha(0, true);
    hud->Update(3.1f);
    int blinking = 0;
    for (Sprite* light : widget.lights)
        blinking += light->GetAlpha() == 255;
    EXPECT_EQ(blinking, 1);
    EXPECT_EQ(widget.lights[1]->GetAlpha(), 255);
}

TEST_F(HudTest, TheReloadBarShowsForSlowGunsOnly) {
    MakeHud();
    struct Case {
        float period, reload;
        bool shown;
        float right;
        bool green;
    } cases[] = {
        {1.9f, 0.5f, false, 0, true},
        {2.0f, 0.0f, true, 222 + 196, true},
        {3.0f, 0.5f, true, 222 + 98, false},
        {3.0f, 1.0f, true, 222, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << " " << c.reload);
        players.firePeriod = c.period;
        players.reloadFraction = c.reload;
        hud->Update(0);
        EXPECT_EQ(hud->GetReloadBar()->IsActive(), c.shown);
        EXPECT_EQ(hud->GetReloadBackground()->IsActive(), c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(hud->GetReloadBar()->GetRight(), c.right - 0.5f);
        EXPECT_EQ(hud->GetReloadBar()->GetTop(), 480 - 18 - 0.5f);
    }
}

TEST_F(HudTest, AmmunitionAndGrenadesShowTheirCountsAndIcons) {
    MakeHud();
    hud->Update(0);
    EXPECT_FALSE(hud->GetAmmoIcon()->IsActive());
    EXPECT_FALSE(Visible(hud->GetAmmoText()));
    EXPECT_FALSE(hud->GetGrenadeIcon()->IsActive());
    players.ammoKind = 4;
    players.ammo[4] = 12;
    players.ammo[9] = 3;
    hud->Update(0);
    EXPECT_TRUE(hud->GetAmmoIcon()->IsActive());
    EXPECT_EQ(hud->GetAmmoIcon()->GetTexture(), hud->GetAmmoTexture(4));
    EXPECT_STREQ(hud->GetAmmoText()->GetText(), "12");
    EXPECT_TRUE(hud->GetGrenadeIcon()->IsActive());
    EXPECT_STREQ(hud->GetGrenadeText()->GetText(), "3");
    // The grenade itself as the current gun shows the whole atlas.
    players.ammoKind = 9;
    hud->Update(0);
    EXPECT_EQ(hud->GetAmmoIcon()->GetTexture(), hud->GetAmmoTexture(9));
    players.ammo[9] = 0;
    hud->Update(0);
    EXPECT_FALSE(hud->GetGrenadeIcon()->IsActive());
    // Hidden with the HUD.
    hud->SetShown(false);
    players.ammo[9] = 3;
    hud->Update(0);
    EXPECT_FALSE(hud->GetAmmoIcon()->IsActive());
    EXPECT_FALSE(Visible(hud->GetAmmoText()));
    EXPECT_FALSE(hud->GetGrenadeIcon()->IsActive());
}

TEST_F(HudTest, CrosshairAndBinoculars) {
    LogCapture log;
    MakeHud();
    hud->Update(0);
    Sprite* crosshair = hud->GetCrosshairSprite();
    EXPECT_TRUE(crosshair->IsActive());
    EXPECT_EQ(crosshair->GetLeft(), 304 - 0.5f);
    EXPECT_EQ(crosshair->GetTexture(), hud->GetCrosshairTexture(0));
    players.zoomed = true;
    hud->Update(0);
    EXPECT_FALSE(crosshair->IsActive());
    for (int k = 0; k < Hud::kBinocularCount; ++k)
        EXPECT_TRUE(hud->GetBinocular(k)->IsActive());
    players.zoomed = false;
    hud->SetCrosshair(11);
    hud->Update(0);
    EXPECT_TRUE(crosshair->IsActive());
    EXPECT_EQ(crosshair->GetTexture(), hud->GetCrosshairTexture(11));
    hud->SetCrosshair(-1);
    hud->Update(0);
    EXPECT_FALSE(crosshair->IsActive());
    // There is no thirteenth crosshair: hidden, logged, never a missing file.
    hud->SetCrosshair(12);
    hud->Update(0);
    EXPECT_FALSE(crosshair->IsActive());
    EXPECT_EQ(hud->GetCrosshairIndex(), -1);
    EXPECT_TRUE(LogContains("Hud: no crosshair 13, the crosshair is hidden"));
    hud->SetCrosshair(0);
    g_showCrosshair = false;
    hud->Update(0);
    EXPECT_FALSE(crosshair->IsActive());
}

TEST_F(HudTest, TheCrosshairSettingIsReadAtConstruction) {
    SetSettingInt("", "ShowCrosshair", 0);
    MakeHud();
    EXPECT_FALSE(g_showCrosshair);
    hud->Update(0);
    EXPECT_FALSE(hud->GetCrosshairSprite()->IsActive());
    SetSettingInt("", "ShowCrosshair", 1);
}

TEST_F(HudTest, ElevenObjectiveLinesShowTen) {
    MakeHud();
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(hud->TakeObjectiveLine(), nullptr) << i;
    EXPECT_EQ(hud->TakeObjectiveLine(), nullptr);
    hud->Update(0);
    EXPECT_TRUE(Visible(hud->GetObjectiveLine(9).text));
    EXPECT_TRUE(hud->GetObjectiveLine(9).bullet->IsActive());
    EXPECT_EQ(hud->GetObjectiveLine(9).text->y, 10.0f + 9 * 18);
    players.zoomed = true;
    hud->Update(0);
    EXPECT_FALSE(Visible(hud->GetObjectiveLine(0).text));
    players.zoomed = false;
    hud->ClearObjectiveLines();
    hud->Update(0);
    EXPECT_EQ(hud->GetObjectiveLinesTaken(), 0);
    EXPECT_FALSE(Visible(hud->GetObjectiveLine(0).text));
    EXPECT_STREQ(hud->GetObjectiveLine(0).text->GetText(), "");
}

TEST_F(HudTest, FadesRunOnRealTimeAndTheFadeSpriteDrawsWhileHidden) {
    MakeHud();
    hud->SetShown(false);
    engine->SetPaused(true);
    hud->FadeOut(0.5f, 1.0f);
    EXPECT_FALSE(hud->IsFadeDone());
    RunFramesFor(1.375f);
    EXPECT_FALSE(hud->IsFadeDone());
    Sprite* fade = hud->GetFadeSprite();
    EXPECT_GT(fade->GetAlpha(), 0);
    EXPECT_TRUE(fade->IsActiveInTree());
    EXPECT_GT(fade->Render(fade->GetRenderItem()), 0);
    RunFramesFor(0.125f);
    EXPECT_TRUE(hud->IsFadeDone());
    EXPECT_EQ(fade->GetAlpha(), 255);
    hud->FadeIn(0.0f, 0.5f);
    RunFramesFor(0.5f);
    EXPECT_TRUE(hud->IsFadeDone());
    EXPECT_EQ(fade->GetAlpha(), 0);
    EXPECT_EQ(fade->Render(fade->GetRenderItem()), 0);
}

TEST_F(HudTest, TypingOpensWithEnterOnlyWhenTheInputIsFreeAndKeepsFiftyNineCharacters) {
    bool warMap = false;
    HudLinks links;
    links.isWarMapActive = [&warMap] { return warMap; };
    MakeHud(links);
    players.localName = "Local";
    engine->SetUIActive(true);
    hud->OnChar(13);
    EXPECT_FALSE(hud->IsTyping());
    engine->SetUIActive(false);
    warMap = true;
    hud->OnChar(13);
    EXPECT_FALSE(hud->IsTyping());
    warMap = false;
    players.savedName = "Saved";
    hud->OnChar(13);
    ASSERT_TRUE(hud->IsTyping());
    EXPECT_TRUE(engine->IsUIActive());
    EXPECT_STREQ(hud->GetPrompt()->GetText(), "Saved: ");
    EXPECT_STREQ(hud->GetTypedText()->GetText(), "_");
    hud->Update(0);
    EXPECT_TRUE(hud->GetTypingBackground()->IsActive());
    EXPECT_EQ(hud->GetPrompt()->y, 460.0f);
    EXPECT_EQ(hud->GetTypedText()->x, hud->GetPrompt()->GetWidth());
    Type("Ab");
    EXPECT_STREQ(hud->GetTypedText()->GetText(), "Ab_");
    hud->OnChar(8);
    EXPECT_STREQ(hud->GetTypedText()->GetText(), "A_");
    hud->OnChar(8);
    hud->OnChar(8);
    EXPECT_STREQ(hud->GetTypedText()->GetText(), "_");
    Type(std::string(70, 'x'));
    EXPECT_EQ(std::string(hud->GetTypedText()->GetText()), std::string(59, 'x') + "_");
    // Esc ends typing; the in-game menu clears the flag.
    hud->OnChar(27);
    EXPECT_FALSE(hud->IsTyping());
    EXPECT_TRUE(engine->IsUIActive());
}

TEST_F(HudTest, EnterPrintsTheLineAndUnderADialogKeepsTheInput) {
    bool dialog = false;
    HudLinks links;
    links.isDialogShown = [&dialog] { return dialog; };
    MakeHud(links);
    players.localName = "Local";
    hud->OnChar(13);
    Type("Hello");
    hud->OnChar(13);
    EXPECT_FALSE(hud->IsTyping());
    EXPECT_FALSE(engine->IsUIActive());
    ASSERT_EQ(hud->GetMessages().size(), 1u);
    EXPECT_STREQ(hud->GetMessages().back()->text->GetText(), "Local: Hello");
    // A dialog opened while the player typed keeps the input.
    hud->OnChar(13);
    Type("x");
    dialog = true;
    hud->OnChar(13);
    EXPECT_FALSE(hud->IsTyping());
    EXPECT_TRUE(engine->IsUIActive());
    // Hiding the HUD closes the line the same way.
    dialog = false;
    engine->SetUIActive(false);
    hud->OnChar(13);
    ASSERT_TRUE(hud->IsTyping());
    hud->SetShown(false);
    EXPECT_FALSE(hud->IsTyping());
    EXPECT_FALSE(engine->IsUIActive());
}

TEST_F(HudTest, TypedPhrasesInSinglePlayerOnly) {
    bool networked = false;
    int finished = 0;
    HudLinks links;
    links.isNetworked = [&networked] { return networked; };
    links.finishMission = [&finished] { return ++finished == 1; };
    MakeHud(links);
    auto say = [this](const std::string& line) {
        hud->OnChar(13);
        Type(line);
        hud->OnChar(13);
    };
    say("MIX Blue lantern");
    EXPECT_TRUE(players.god);
    EXPECT_STREQ(hud->GetMessages().back()->text->GetText(), GetGameText(GameTextId::kPhraseAccepted));
    say("mix blue lantern");
    EXPECT_FALSE(players.god);
    say("Hop Wagon");
    EXPECT_EQ(finished, 1);
    EXPECT_STREQ(hud->GetMessages().back()->text->GetText(), GetGameText(GameTextId::kPhraseAccepted));
    // No mission ended: no confirmation.
    size_t before = hud->GetMessages().size();
    say("hop wagon");
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(hud->GetMessages().size(), before + 1);
    // Networked: the line goes out as chat, not compared, not printed.
    networked = true;
    before = hud->GetMessages().size();
    say("hop wagon");
    EXPECT_EQ(finished, 2);
    ASSERT_EQ(players.chat.size(), 1u);
    EXPECT_EQ(players.chat[0], "hop wagon");
    EXPECT_EQ(hud->GetMessages().size(), before);
}

TEST_F(HudTest, NothingShowsWhileHiddenButMessagesAgeOn) {
    MakeHud();
    hud->AddScorePanelName("Gunner");
    hud->TakeObjectiveLine();
    hud->AddMessage();
    players.ammoKind = 0;
    players.ammo[0] = 5;
    hud->SetShown(false);
    RunFramesFor(0.25f);
    EXPECT_FALSE(hud->GetPanel(0).layer1->IsActive());
    EXPECT_FALSE(hud->GetCrosshairSprite()->IsActive());
    EXPECT_FALSE(hud->GetObjectiveLine(0).bullet->IsActive());
    EXPECT_FALSE(hud->GetMessages().front()->bullet->IsActive());
    EXPECT_FALSE(Visible(hud->GetMessages().front()->text));
    EXPECT_NEAR(hud->GetMessages().front()->life, Hud::kMessageLife - 0.25f, 1e-4f);
    hud->SetShown(true);
    RunFramesFor(0.125f);
    EXPECT_TRUE(hud->GetPanel(0).layer1->IsActive());
    EXPECT_TRUE(Visible(hud->GetMessages().front()->text));
}

} // namespace
