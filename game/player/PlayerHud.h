// What the player manager tells the heads-up display: the crosshair of the gun in the hand, the direction
// and weight of a hit on the player, and the player's line of the score panel. The base class shows
// nothing. Game::Init hands the player manager the HUD's; tests hand it their own.
#pragma once

class PlayerHud {
public:
    virtual ~PlayerHud() = default;

    // 0-based crosshair picture ("Crosshair%d.tga" of index + 1); -1 shows none.
    virtual void SetCrosshair(int /*index*/) {}
    // A hit from angle degrees off the seat's face (signed, -180 to 180), weighing fraction of the
    // mission's player health.
    virtual void ShowHitDirection(float /*angle*/, float /*fraction*/) {}
    virtual void SetScorePanelScore(int /*slot*/, float /*healthFraction*/, int /*score*/) {}
};
