// Hud: everything drawn over the battlefield: four player panels, the crosshair or the binocular mask, the
// ammunition and grenade counts, the reload bar of slow guns, the three special-attack widgets, eight
// hit-direction arrows, ten objective lines, scrolling message lines, the typing line and a full-screen
// fade. It also reads typed characters: Enter opens the typing line; a finished line goes out as chat or,
// in single player, is printed and compared with the typed phrases.
//
// The node itself stays active for the whole run, so that fades, message lines and the fade timer run
// while nothing shows; the shown flag (SetShown) decides whether the elements are seen. The fade sprite is
// the one element that does not follow it: it draws whenever its alpha is above 0.
//
// Its sprites are its own children; its texts belong to the text manager. Made by Game::Init (never in the
// viewer) and deleted with the tree.
#pragma once

#include "engine/core/SceneNode.h"
#include "game/hud/HealthPanel.h"
#include "game/hud/ObjectiveLine.h"
#include "game/hud/SpecialAttackWidget.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

class HudPlayers;
class Sprite;
class Texture;
class TextObject;
struct HudMessage;

// The crosshair setting ("ShowCrosshair" != 0): read by the Hud's constructor, set by the Options screen.
extern bool g_showCrosshair;

// What the Hud asks of the rest of the game; each one left empty answers as a game without it: single
// player, no dialog shown, no war map, no mission to finish.
struct HudLinks {
    std::function<bool()> isNetworked;
    std::function<bool()> isDialogShown;
    std::function<bool()> isWarMapActive;
    // Ends the running mission at once; true when a running mission was ended.
    std::function<bool()> finishMission;
};

class Hud : public SceneNode {
public:
    static constexpr int kPanelCount = 4;
    static constexpr int kObjectiveLineCount = 10;
    static constexpr int kWidgetCount = 3;
    static constexpr int kArrowCount = 8;
    static constexpr int kBinocularCount = 4;
    static constexpr int kCrosshairCount = 12;
    static constexpr int kHealthPictureCount = 5;
    static constexpr int kAmmoKindCount = 10;
    // Characters of the typed line, the cursor not counted.
    static constexpr int kMaxTypedChars = 59;
    static constexpr float kMessageLife = 10.3f;

    // Builds every element for the back buffer's size and font 1, all hidden; loads the textures (a
    // crosshair that cannot load is fatal). Shown starts true; Game::Init clears it.
    explicit Hud(HudPlayers* players = nullptr, HudLinks links = {});
    ~Hud() override;

    // Null restores the stand-in for a game without a player manager.
    void SetPlayers(HudPlayers* players);
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const;
    void SetLinks(HudLinks links) { m_links = std::move(links); }

    // Hiding closes an open typing line as Enter does (the UI-active flag is cleared unless a dialog shows).
    void SetShown(bool shown);
    bool IsShown() const { return m_shown; }

    // The fade sprite's alpha goes 0 -> 255 (FadeOut) or 255 -> 0 (FadeIn) between delay and delay + duration
    // seconds of real time from now; IsFadeDone once that much real time has passed.
    void FadeOut(float delay, float duration);
    void FadeIn(float delay, float duration);
    bool IsFadeDone() const { return m_fadeEnd <= 0; }

    void ClearObjectiveLines();
    // The next objective line's text object (its bullet shows), or null when ten are taken.
    TextObject* TakeObjectiveLine();
    void ClearScorePanel();
    // The slot (0-3) of the first panel not in use, now showing the name; -1 when all four are in use.
    int AddScorePanelName(const char* name);
    // Ignored outside 0-3; the fraction is clamped into [0, 1], NaN counting as 0.
    void SetScorePanelScore(int slot, float healthFraction, int score);
    // A new message line at the bottom of the list; the caller prints into the returned text object.
    TextObject* AddMessage();
    // Crosshair 0-11 ("Crosshair<index + 1>.tga"); below 0 none; above 11 none, logged.
    void SetCrosshair(int index);
    // Lights the arrow of the angle (degrees, 0 ahead, clockwise) for a time given by the strength.
    void ShowHitDirection(float angle, float strength);

    void OnChar(int character) override;
    void Update(float dt) override;

    // For tests and the benchmark.
    bool IsTyping() const { return m_typing; }
    int GetCrosshairIndex() const { return m_crosshairIndex; }
    int GetObjectiveLinesTaken() const { return m_linesTaken; }
    const std::list<HudMessage*>& GetMessages() const { return m_messages; }
    const HealthPanel& GetPanel(int slot) const { return m_panels[slot]; }
    const SpecialAttackWidget& GetWidget(int slot) const { return m_widgets[slot]; }
    const ObjectiveLine& GetObjectiveLine(int line) const { return m_objectiveLines[line]; }
    Sprite* GetFadeSprite() const { return m_fade; }
    Sprite* GetArrow(int k) const { return m_arrows[k]; }
    Sprite* GetCrosshairSprite() const { return m_crosshair; }
    Sprite* GetBinocular(int k) const { return m_binoculars[k]; }
    Sprite* GetAmmoIcon() const { return m_ammoIcon; }
    Sprite* GetGrenadeIcon() const { return m_grenadeIcon; }
    TextObject* GetAmmoText() const { return m_ammoText; }
    TextObject* GetGrenadeText() const { return m_grenadeText; }
    Sprite* GetReloadBackground() const { return m_reloadBackground; }
    Sprite* GetReloadBar() const { return m_reloadBar; }
    Sprite* GetTypingBackground() const { return m_typingBackground; }
    TextObject* GetPrompt() const { return m_prompt; }
    TextObject* GetTypedText() const { return m_typed; }
    Texture* GetHealthTexture(int picture) const { return m_health[picture - 1]; }
    Texture* GetGodTexture() const { return m_healthGod; }
    Texture* GetAmmoTexture(int kind) const { return m_ammo[kind]; }
    Texture* GetCrosshairTexture(int index) const { return m_crosshairs[index]; }
    int GetLineHeight() const { return m_fontHeight + 2; }

private:
    Sprite* MakeSprite(Texture* texture, float depth);
    // Shows or hides a sprite (none: nothing), touching it only when that changes.
    static void ShowSprite(Sprite* sprite, bool visible);
    TextObject* MakeText(int capacity, float depth);
    void PlaceMessage(HudMessage& message);
    void RemoveMessage(HudMessage* message);
    void CloseTypingLine();
    std::string TypingName() const;
    void CheckTypedPhrase(const char* line);
    void PrintLine(const char* text);
    bool IsNetworked() const;

    void UpdateTypingLine();
    void UpdateMessages();
    void UpdatePanels();
    void UpdateWidgets(float dt);
    void UpdateWidget(int slot, float dt, bool lit);
    void UpdateSights();
    void UpdateObjectiveLines();
    void UpdateReloadBar();
    void UpdateAmmunition();

    HudPlayers* m_players;
    HudLinks m_links;
    int m_width;
    int m_height;
    int m_fontHeight;

    bool m_shown = true;
    float m_fadeEnd = 0;
    bool m_typing = false;
    int m_crosshairIndex = 0;
    int m_linesTaken = 0;
    std::vector<Sprite*> m_spritePool;
    std::list<HudMessage*> m_messages;
    ObjectiveLine m_objectiveLines[kObjectiveLineCount];
    HealthPanel m_panels[kPanelCount];
    SpecialAttackWidget m_widgets[kWidgetCount];

    Sprite* m_arrows[kArrowCount] = {};
    Sprite* m_fade = nullptr;
    Sprite* m_typingBackground = nullptr;
    TextObject* m_prompt = nullptr;
    TextObject* m_typed = nullptr;
    Sprite* m_crosshair = nullptr;
    Sprite* m_binoculars[kBinocularCount] = {};
    Sprite* m_ammoIcon = nullptr;
    TextObject* m_ammoText = nullptr;
    Sprite* m_grenadeIcon = nullptr;
    TextObject* m_grenadeText = nullptr;
    Sprite* m_reloadBackground = nullptr;
    Sprite* m_reloadBar = nullptr;
    int m_shownAmmoKind = -2;

    Texture* m_health[kHealthPictureCount] = {};
    Texture* m_healthShadow = nullptr;
    Texture* m_healthGod = nullptr;
    Texture* m_crosshairs[kCrosshairCount] = {};
    Texture* m_binocularTexture = nullptr;
    Texture* m_ammo[kAmmoKindCount] = {};
    Texture* m_ring = nullptr;
    Texture* m_radar = nullptr;
    Texture* m_lights = nullptr;
    Texture* m_bullets = nullptr;
    Texture* m_arrowTexture = nullptr;
};
