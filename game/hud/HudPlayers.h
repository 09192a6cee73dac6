// What the HUD reads of the player manager every frame and the two things it asks of it (the god flag, a
// chat line). The base class answers as a game without a player manager: not zoomed, no gun, no
// ammunition, no slow gun, no special attack, no names; a chat line is dropped.
// Game::Init hands the HUD the player manager's; tests hand it their own.
#pragma once

#include <string>

struct HudSpecialAttackState {
    bool ready = false;
    bool inFlight = false;
    float reloadLeft = 0;
};

class HudPlayers {
public:
    virtual ~HudPlayers() = default;

    virtual bool IsZoomed() const { return false; }
    virtual bool IsGodMode() const { return false; }
    virtual void SetGodMode(bool /*on*/) {}
    // The ammunition kind (0-9) of the local player's current gun; -1 without a gun or ammunition.
    virtual int CurrentAmmoKind() const { return -1; }
    virtual int AmmoCount(int /*kind*/) const { return 0; }
    // Seconds between two shots of the current gun, and how much of the reload is left (1 just fired).
    virtual float GetFirePeriod() const { return 0; }
    virtual float GetReloadFraction() const { return 0; }
    // Special attack 0 (air strike), 1 (torpedo run) or 2 (bombing run).
    virtual HudSpecialAttackState GetSpecialAttackState(int /*slot*/) const { return {}; }
    // The saved player's name (empty without a profile) and the local player's.
    virtual std::string SavedPlayerName() const { return {}; }
    virtual std::string LocalPlayerName() const { return {}; }
    virtual void SendChat(const char* /*line*/) {}
};
