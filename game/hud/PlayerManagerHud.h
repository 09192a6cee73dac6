// The HUD and the player manager joined: what the HUD reads of the players each frame (HudPlayers) and what
// the players tell the HUD (PlayerHud: crosshair, hit direction, score panel, message lines). Game::Init
// makes one of each for the game's player manager and HUD.
#pragma once

#include "game/hud/HudPlayers.h"
#include "game/player/PlayerHud.h"

class Hud;
class PlayerManager;

class PlayerManagerHudPlayers : public HudPlayers {
public:
    void SetPlayerManager(PlayerManager* players) { m_players = players; }

    bool IsZoomed() const override;
    bool IsGodMode() const override;
    void SetGodMode(bool on) override;
    int CurrentAmmoKind() const override;
    int AmmoCount(int kind) const override;
    float GetFirePeriod() const override;
    float GetReloadFraction() const override;
    HudSpecialAttackState GetSpecialAttackState(int slot) const override;
    std::string SavedPlayerName() const override;
    std::string LocalPlayerName() const override;
    void SendChat(const char* line) override;

private:
    PlayerManager* m_players = nullptr;
};

class HudPlayerLink : public PlayerHud {
public:
    void SetHud(Hud* hud) { m_hud = hud; }

    void SetCrosshair(int index) override;
    void ShowHitDirection(float angle, float fraction) override;
    void SetScorePanelScore(int slot, float healthFraction, int score) override;
    void ClearScorePanel() override;
    int AddScorePanelName(const char* name) override;
    void AddMessage(const char* text) override;

private:
    Hud* m_hud = nullptr;
};
