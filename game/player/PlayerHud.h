// What the player manager tells the heads-up display: the crosshair of the gun in the hand, the direction
// and weight of a hit on the player, the players' lines of the score panel and the chat lines. The base class
// shows nothing. Game::Init hands the player manager the HUD's; tests hand it their own.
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
    // The score panel's lines: emptied, then one per player; the slot of the new line (-1 for none).
    virtual void ClearScorePanel() {}
    virtual int AddScorePanelName(const char* /*name*/) { return -1; }
    // A message line (a chat line from another player).
    virtual void AddMessage(const char* /*text*/) {}
};
