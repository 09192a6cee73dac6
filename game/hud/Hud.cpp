// The HUD: construction of every element, the calls of the missions, units and players, and the typing line.
#include "game/hud/Hud.h"

#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoSetup.h"
#include "engine/text/Sprite.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"
#include "game/hud/HudMessage.h"
#include "game/hud/HudPlayers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

bool g_showCrosshair = true;

namespace {

HudPlayers s_noPlayers;

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kBackspace = 8;
constexpr char kCursor = '_';

const char* const kHealthFiles[Hud::kHealthPictureCount] = {"icons\\health1.tga", "icons\\health2.tga",
                                                            "icons\\health3.tga", "icons\\health4.tga",
                                                            "icons\\health5.tga"};
const char* const kAmmoFiles[Hud::kAmmoKindCount] = {
    "icons\\30cal.tga",        "icons\\45cal.tga",
    "icons\\50cal.tga",        "icons\\40mm.tga",
    "icons\\105mm.tga",        "icons\\155mm.tga",
    "icons\\203mm.tga",        "icons\\bazooka.tga",
    "icons\\superbazooka.tga", "icons\\GrenadeSpecialIcons.tga"};

// Offsets of the six lights of a widget from (68 s, H).
const int kLightOffsets[SpecialAttackWidget::kLightCount][2] = {{20, -81}, {45, -67}, {44, -37},
                                                                {20, -23}, {-5, -38}, {-5, -66}};
// The key icons' quarters of the grenade and special-attack atlas, by slot.
const float kKeyIconCoords[Hud::kWidgetCount][4] = {
    {0.5f, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}};
const char* const kKeyLetters[Hud::kWidgetCount] = {"Q", "W", "E"};

Texture* Load(const char* name, bool noScaledown) {
    return g_engine ? g_engine->LoadTexture(name, noScaledown) : nullptr;
}

void Release(Texture*& texture) {
    if (texture)
        texture->Release();
    texture = nullptr;
}

} // namespace

void Hud::ShowSprite(Sprite* sprite, bool visible) {
    if (sprite && sprite->IsActive() != visible)
        sprite->SetActive(visible);
}

Hud::Hud(HudPlayers* players, HudLinks links)
    : m_players(players ? players : &s_noPlayers), m_links(std::move(links)), m_width(g_screenWidth),
      m_height(g_screenHeight) {
    Log("Loading Loading Interface Stuff");
    TextManager* texts = g_engine ? g_engine->GetTextManager() : nullptr;
    m_fontHeight = texts ? texts->GetFontHeight(1) : 0;
    const float W = static_cast<float>(m_width), H = static_cast<float>(m_height);
    const float F = static_cast<float>(m_fontHeight);

    for (int i = 0; i < kHealthPictureCount; ++i)
        m_health[i] = Load(kHealthFiles[i], true);
    m_healthShadow = Load("icons\\healthShadow.tga", true);
    m_healthGod = Load("icons\\healthGod.tga", true);
    for (int i = 0; i < kCrosshairCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Crosshair%d.tga", i + 1);
        m_crosshairs[i] = Load(name, true);
        FatalCondition(m_crosshairs[i] != nullptr, "failed to load crosshair %d", i + 1);
    }
    m_binocularTexture = Load("binoculars.tga", false);
    for (int i = 0; i < kAmmoKindCount; ++i)
        m_ammo[i] = Load(kAmmoFiles[i], true);
    m_ring = Load("icons\\SpecialAttackRing.tga", true);
    m_radar = Load("icons\\SpecialAttackRadar.tga", true);
    m_lights = Load("icons\\InsigniasLights.tga", true);
    m_bullets = Load("Icons\\InsigniasLights.tga", false);
    m_arrowTexture = Load("HitArrowSmall.tga", false);

    m_fade = MakeSprite(nullptr, 5.0f);
    m_fade->SetRect(-5, -5, W + 5, H + 5);
    m_fade->SetColor(0, 0, 0);
    m_fade->SetAlpha(0, true);
    // The fade sprite is always active: it draws nothing at alpha 0.
    m_fade->SetActive(true);

    m_typingBackground = MakeSprite(nullptr, 2.0f);
    m_typingBackground->SetRect(0, H - F, W, H);
    m_typingBackground->SetColor(0, 0, 0);
    m_typingBackground->SetAlpha(200, true);
    m_prompt = MakeText(65, 2.1f);
    if (m_prompt)
        m_prompt->SetColor(255, 186, 0, 255);
    m_typed = MakeText(65, 2.1f);

    for (int i = 0; i < kObjectiveLineCount; ++i) {
        ObjectiveLine& line = m_objectiveLines[i];
        line.x = 10;
        line.y = 10 + static_cast<int>(i * F);
        line.bullet = MakeSprite(m_bullets, 0.98f);
        line.bullet->SetRect(10, 10 + i * F, 10 + F, 10 + (i + 1) * F);
        line.bullet->SetTexCoords(0, 0, 0.5f, 0.5f);
        line.bullet->linearFilter = true;
        line.text = MakeText(256, 0.98f);
        if (line.text) {
            line.text->shadow = true;
            line.text->x = 10 + F;
            line.text->y = 10 + i * F;
        }
    }

    for (int k = 0; k < kPanelCount; ++k) {
        HealthPanel& panel = m_panels[k];
        panel.x = m_width - 78;
        panel.y = 6 + 106 * k;
        const float y = static_cast<float>(panel.y);
        panel.shadow = MakeSprite(m_healthShadow, 0.9f);
        panel.shadow->SetRect(W - 66, y, W - 2, y + 64);
        panel.layer1 = MakeSprite(m_health[0], 0.91f);
        panel.layer1->SetRect(W - 68, y, W - 4, y + 64);
        panel.layer2 = MakeSprite(m_health[1], 0.92f);
        panel.layer2->SetRect(W - 68, y, W - 4, y + 64);
        panel.barBackground = MakeSprite(nullptr, 0.9f);
        panel.barBackground->SetRect(W - 10, y, W, y + 64);
        panel.barBackground->SetColor(64, 64, 64);
        panel.bar = MakeSprite(nullptr, 0.91f);
        panel.bar->SetRect(W - 8, y, W - 2, y + 64);
        panel.bar->SetColor(0, 178, 0);
        panel.name = MakeText(64, 0.95f);
        panel.label = MakeText(64, 0.95f);
        panel.scoreText = MakeText(64, 0.95f);
        for (TextObject* text : {panel.name, panel.label, panel.scoreText})
            if (text)
                text->shadow = true;
    }

    m_crosshair = MakeSprite(m_crosshairs[0], 0.9f);
    m_crosshairIndex = 0;
    if (Texture* t = m_crosshairs[0])
        m_crosshair->SetRect((W - t->GetWidth()) / 2, (H - t->GetHeight()) / 2, (W + t->GetWidth()) / 2,
                             (H + t->GetHeight()) / 2);

    const float binocularRects[kBinocularCount][4] = {
        {0, 0, W / 2, H / 2}, {W / 2, 0, W, H / 2}, {0, H / 2, W / 2, H}, {W / 2, H / 2, W, H}};
    const float binocularCoords[kBinocularCount][4] = {
        {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}};
    for (int k = 0; k < kBinocularCount; ++k) {
        m_binoculars[k] = MakeSprite(m_binocularTexture, 0.8f);
        const float* r = binocularRects[k];
        const float* c = binocularCoords[k];
        m_binoculars[k]->SetRect(r[0], r[1], r[2], r[3]);
        m_binoculars[k]->SetTexCoords(c[0], c[1], c[2], c[3]);
        m_binoculars[k]->linearFilter = true;
    }

    m_ammoText = MakeText(32, 0.9f);
    if (m_ammoText) {
        m_ammoText->x = W - 30;
        m_ammoText->y = H - 12;
        m_ammoText->centred = true;
        m_ammoText->shadow = true;
    }
    m_grenadeText = MakeText(32, 0.9f);
    if (m_grenadeText) {
        m_grenadeText->x = W - 95;
        m_grenadeText->y = H - 12;
        m_grenadeText->centred = true;
        m_grenadeText->shadow = true;
    }
    m_ammoIcon = MakeSprite(nullptr, 0.9f);
    m_ammoIcon->SetRect(W - 60, H - 86, W + 4, H - 22);
    m_grenadeIcon = MakeSprite(m_ammo[9], 0.9f);
    m_grenadeIcon->SetRect(W - 128, H - 86, W - 64, H - 22);
    m_grenadeIcon->SetTexCoords(0, 0, 0.5f, 0.5f);

    m_reloadBackground = MakeSprite(nullptr, 0.9f);
    m_reloadBackground->SetRect(W / 2 - 100, H - 20, W / 2 + 100, H - 10);
    m_reloadBackground->SetColor(64, 64, 64);
    m_reloadBar = MakeSprite(nullptr, 0.91f);
    m_reloadBar->SetRect((W - 200) / 2 + 2, H - 18, (W + 200) / 2 - 2, H - 12);
    m_reloadBar->SetColor(0, 178, 0);

    const float t = m_arrowTexture ? static_cast<float>(m_arrowTexture->GetWidth()) : 0.0f;
    for (int k = 0; k < kArrowCount; ++k) {
        m_arrows[k] = MakeSprite(m_arrowTexture, 0.9f);
        m_arrows[k]->SetRect((W - t) / 2, (H - t) / 2 - W / 4, (W + t) / 2, (H + t) / 2 - W / 4);
        m_arrows[k]->SetRotation(W / 2, H / 2, k * 45.0f * kDegreesToRadians);
        m_arrows[k]->additive = true;
        m_arrows[k]->SetAlpha(0, true);
    }

    for (int s = 0; s < kWidgetCount; ++s) {
        SpecialAttackWidget& widget = m_widgets[s];
        const float left = 4.0f + 68 * s, top = H - 68, right = 68.0f + 68 * s, bottom = H - 4;
        widget.ring = MakeSprite(m_ring, 0.9f);
        widget.ring->SetRect(left, top, right, bottom);
        widget.keyIcon = MakeSprite(m_ammo[9], 1.0f);
        widget.keyIcon->SetRect(left, top, right, bottom);
        const float* c = kKeyIconCoords[s];
        widget.keyIcon->SetTexCoords(c[0], c[1], c[2], c[3]);
        widget.radar = MakeSprite(m_radar, 1.1f);
        widget.radar->SetRect(left, top, right, bottom);
        widget.radar->SetRotation(36.0f + 68 * s, H - 36, 0);
        for (int i = 0; i < SpecialAttackWidget::kLightCount; ++i) {
            Sprite* light = MakeSprite(m_lights, 1.2f);
            const float x = 68.0f * s + kLightOffsets[i][0], y = H + kLightOffsets[i][1];
            light->SetRect(x, y, x + 32, y + 32);
            light->SetTexCoords(0, 0.5f, 0.5f, 1);
            widget.lights[i] = light;
        }
        widget.keyLetter = MakeText(32, 1.3f);
        if (widget.keyLetter) {
            widget.keyLetter->x = 49.0f + 68 * s;
            widget.keyLetter->y = H - 18;
            widget.keyLetter->shadow = true;
            widget.keyLetter->SetText(kKeyLetters[s]);
        }
        widget.timer = MakeText(32, 1.3f);
        if (widget.timer) {
            widget.timer->x = 36.0f + 68 * s;
            widget.timer->y = H - 36;
            widget.timer->centred = true;
            widget.timer->shadow = true;
        }
    }

    g_showCrosshair = GetSettingInt("", "ShowCrosshair", SettingDefault("ShowCrosshair")) != 0;
    Log("Finished Loading Interface Stuff");
    ClearObjectiveLines();
}

Hud::~Hud() {
    for (HudMessage* message : m_messages)
        delete message;
    m_messages.clear();
    // The pooled bullets are children of this node only while in use; the pool's own are deleted here.
    for (Sprite* sprite : m_spritePool)
        SceneNode::DeleteNode(sprite);
    m_spritePool.clear();
    for (Texture*& texture : m_health)
        Release(texture);
    Release(m_healthShadow);
    Release(m_healthGod);
    for (Texture*& texture : m_crosshairs)
        Release(texture);
    Release(m_binocularTexture);
    for (Texture*& texture : m_ammo)
        Release(texture);
    Release(m_ring);
    Release(m_radar);
    Release(m_lights);
    Release(m_bullets);
    Release(m_arrowTexture);
}

Sprite* Hud::MakeSprite(Texture* texture, float depth) {
    Sprite* sprite = new Sprite;
    sprite->SetTexture(texture);
    sprite->SetDepth(depth);
    sprite->SetActive(false);
    AddChild(sprite);
    return sprite;
}

TextObject* Hud::MakeText(int capacity, float depth) {
    TextObject* text = g_engine ? g_engine->CreateText(1, capacity) : nullptr;
    if (!text)
        return nullptr;
    text->SetShadowColor(0, 0, 0, 255);
    text->depth = depth;
    text->visible = false;
    text->Refresh();
    return text;
}

const char* Hud::MissingLink() const {
    if (m_players == &s_noPlayers)
        return "players";
    if (!m_links.isNetworked || !m_links.isDialogShown || !m_links.isWarMapActive || !m_links.finishMission)
        return "links";
    return nullptr;
}

void Hud::SetPlayers(HudPlayers* players) {
    m_players = players ? players : &s_noPlayers;
}

bool Hud::IsNetworked() const {
    return m_links.isNetworked && m_links.isNetworked();
}

void Hud::SetShown(bool shown) {
    m_shown = shown;
    if (!shown && m_typing)
        CloseTypingLine();
}

void Hud::FadeOut(float delay, float duration) {
    m_fadeEnd = delay + duration;
    m_fade->FadeAlpha(delay, delay + duration, 0, 255);
}

void Hud::FadeIn(float delay, float duration) {
    m_fadeEnd = delay + duration;
    m_fade->FadeAlpha(delay, delay + duration, 255, 0);
}

void Hud::ClearObjectiveLines() {
    for (ObjectiveLine& line : m_objectiveLines) {
        if (line.text) {
            line.text->SetText("");
            line.text->depth = 0.98f;
            line.text->visible = false;
            line.text->Refresh();
        }
        ShowSprite(line.bullet, false);
    }
    m_linesTaken = 0;
}

TextObject* Hud::TakeObjectiveLine() {
    if (m_linesTaken >= kObjectiveLineCount)
        return nullptr;
    ObjectiveLine& line = m_objectiveLines[m_linesTaken++];
    ShowSprite(line.bullet, m_shown && !m_players->IsZoomed());
    return line.text;
}

void Hud::ClearScorePanel() {
    for (HealthPanel& panel : m_panels)
        panel.used = false;
}

int Hud::AddScorePanelName(const char* name) {
    for (int slot = 0; slot < kPanelCount; ++slot) {
        HealthPanel& panel = m_panels[slot];
        if (panel.used)
            continue;
        panel.used = true;
        if (panel.name) {
            panel.name->SetText(name ? name : "");
            panel.name->x = static_cast<float>(m_width) - panel.name->GetWidth() - 16;
            panel.name->y = static_cast<float>(panel.y);
            panel.name->depth = 0.95f;
            panel.name->Refresh();
        }
        return slot;
    }
    return -1;
}

void Hud::SetScorePanelScore(int slot, float healthFraction, int score) {
    if (slot < 0 || slot >= kPanelCount)
        return;
    HealthPanel& panel = m_panels[slot];
    // A fraction outside [0, 1] (a peer's message carries any value) would give a negative or undefined
    // picture blend.
    if (std::isnan(healthFraction) || healthFraction < 0)
        healthFraction = 0;
    else if (healthFraction > 1)
        healthFraction = 1;
    panel.healthFraction = healthFraction;
    panel.score = score;
    const float W = static_cast<float>(m_width);
    float labelHeight = 0;
    if (panel.label) {
        panel.label->SetText(GetGameText(GameTextId::kScoreLabel));
        panel.label->x = W - panel.label->GetWidth();
        panel.label->y = static_cast<float>(panel.y + 60);
        panel.label->depth = 0.95f;
        panel.label->Refresh();
        labelHeight = panel.label->GetHeight();
    }
    if (panel.scoreText) {
        panel.scoreText->Printf("%d", score);
        panel.scoreText->x = W - panel.scoreText->GetWidth();
        panel.scoreText->y = static_cast<float>(panel.y + 60) + labelHeight;
        panel.scoreText->depth = 0.95f;
        panel.scoreText->Refresh();
    }
}

void Hud::PlaceMessage(HudMessage& message) {
    const int L = GetLineHeight();
    message.bullet->SetRect(static_cast<float>(message.x), static_cast<float>(message.y),
                            static_cast<float>(message.x + L), static_cast<float>(message.y + L));
    if (message.text) {
        message.text->x = static_cast<float>(message.x + L);
        message.text->y = static_cast<float>(message.y);
        message.text->centred = false;
        message.text->depth = 0.98f;
        message.text->Refresh();
    }
}

void Hud::RemoveMessage(HudMessage* message) {
    delete message->text;
    if (message->bullet) {
        message->bullet->SetActive(false);
        RemoveChild(message->bullet);
        m_spritePool.push_back(message->bullet);
    }
    delete message;
}

TextObject* Hud::AddMessage() {
    const int L = GetLineHeight();
    for (auto it = m_messages.begin(); it != m_messages.end();) {
        HudMessage* message = *it;
        message->y -= L;
        if (message->y <= 100) {
            it = m_messages.erase(it);
            RemoveMessage(message);
            continue;
        }
        PlaceMessage(*message);
        ++it;
    }
    HudMessage* message = new HudMessage;
    message->x = 10;
    message->y = m_height - 100;
    message->life = kMessageLife;
    message->text = g_engine ? g_engine->CreateText(1, 256) : nullptr;
    if (message->text) {
        message->text->shadow = true;
        message->text->SetShadowColor(0, 0, 0, 255);
        message->text->visible = m_shown;
        message->text->FadeAlpha(10.0f, kMessageLife, 255, 0);
    }
    if (!m_spritePool.empty()) {
        message->bullet = m_spritePool.back();
        m_spritePool.pop_back();
    } else {
        message->bullet = new Sprite;
        message->bullet->SetTexture(m_bullets);
        message->bullet->SetTexCoords(0.5f, 0, 1, 0.5f);
        message->bullet->SetDepth(0.98f);
        message->bullet->linearFilter = true;
    }
    AddChild(message->bullet);
    message->bullet->SetAlpha(255, true);
    message->bullet->FadeAlpha(10.0f, kMessageLife, 255, 0);
    message->bullet->SetActive(m_shown);
    PlaceMessage(*message);
    m_messages.push_back(message);
    return message->text;
}

void Hud::SetCrosshair(int index) {
    if (index >= kCrosshairCount) {
        // Only the twelve preloaded crosshairs exist; asking for another file would stop the program.
        Log("Hud: no crosshair %d, the crosshair is hidden", index + 1);
        index = -1;
    }
    m_crosshairIndex = index;
    if (index >= 0) {
        Texture* texture = m_crosshairs[index];
        m_crosshair->SetTexture(texture);
    }
    ShowSprite(m_crosshair, index > -1 && m_shown && g_showCrosshair && !m_players->IsZoomed());
}

void Hud::ShowHitDirection(float angle, float strength) {
    int arrow = -1;
    for (int k = 0; k <= 3 && arrow < 0; ++k)
        if (k * 45.0f - 22.5f < angle && angle <= k * 45.0f + 22.5f)
            arrow = k;
    for (int k = 5; k <= 7 && arrow < 0; ++k)
        if (k * 45.0f - 382.5f < angle && angle <= k * 45.0f - 337.5f)
            arrow = k;
    if (angle <= -157.5f || angle >= 157.5f)
        arrow = 4;
    if (arrow < 0)
        return;
    float c = strength;
    if (!(c > 0.01f))
        c = 0.01f;
    if (c >= 0.25f)
        c = 0.25f;
    m_arrows[arrow]->SetAlpha(255, true);
    m_arrows[arrow]->FadeAlpha(4 * c, 4 * c + 0.2f, 255, 0);
}

std::string Hud::TypingName() const {
    std::string name = m_players->SavedPlayerName();
    if (name.empty())
        name = m_players->LocalPlayerName();
    return name;
}

void Hud::PrintLine(const char* text) {
    if (TextObject* line = AddMessage())
        line->SetText(text);
}

void Hud::CloseTypingLine() {
    m_typing = false;
    if (m_typed) {
        const char* text = m_typed->GetText();
        size_t length = std::strlen(text);
        if (length > 0 && text[length - 1] == kCursor)
            m_typed->DeleteLastChar();
    }
    // A dialog that opened meanwhile (the failed screen) keeps the input.
    bool dialogShown = m_links.isDialogShown && m_links.isDialogShown();
    if (g_engine && !dialogShown)
        g_engine->SetUIActive(false);
}

void Hud::CheckTypedPhrase(const char* line) {
    if (strcasecmp(line, "mix blue lantern") == 0) {
        m_players->SetGodMode(!m_players->IsGodMode());
        PrintLine(GetGameText(GameTextId::kPhraseAccepted));
    } else if (strcasecmp(line, "hop wagon") == 0) {
        if (m_links.finishMission && m_links.finishMission())
            PrintLine(GetGameText(GameTextId::kPhraseAccepted));
    }
}

void Hud::OnChar(int character) {
    const int lowered = character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
    if (!m_typing) {
        bool warMap = m_links.isWarMapActive && m_links.isWarMapActive();
        if (lowered == kEnter && g_engine && !g_engine->IsUIActive() && !warMap && m_prompt && m_typed) {
            m_typing = true;
            g_engine->SetUIActive(true);
            std::string prompt = TypingName() + ": ";
            m_prompt->SetText(prompt.c_str());
            m_typed->SetText("_");
        }
    } else if (lowered == kEnter) {
        CloseTypingLine();
        std::string line = m_typed ? m_typed->GetText() : "";
        if (IsNetworked()) {
            m_players->SendChat(line.c_str());
        } else {
            std::string shown = TypingName() + ": " + line;
            PrintLine(shown.c_str());
            CheckTypedPhrase(line.c_str());
        }
    } else if (lowered == kEscape) {
        // The in-game menu, opened for the same key, clears the UI-active flag when it closes.
        m_typing = false;
    } else if (lowered == kBackspace) {
        m_typed->DeleteLastChar();
        m_typed->DeleteLastChar();
        m_typed->AppendChar(kCursor);
    } else if (character >= 32 && character != 127 && character <= 255 &&
               static_cast<int>(std::strlen(m_typed->GetText())) < kMaxTypedChars + 1) {
        m_typed->DeleteLastChar();
        m_typed->AppendChar(character);
        m_typed->AppendChar(kCursor);
        // The prompt and the line together stay within the screen's width.
        if (m_prompt->GetWidth() + m_typed->GetWidth() > static_cast<float>(m_width)) {
            m_typed->DeleteLastChar();
            m_typed->DeleteLastChar();
            m_typed->AppendChar(kCursor);
        }
    }
    SceneNode::OnChar(lowered);
}
