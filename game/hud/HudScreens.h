// The mission manager's way to the screens: score panel, fades, objective lines, message lines and the
// shown flag go to the Hud (a game without one answers as MissionScreens does); the newspaper and the war
// map go to the game object's.
#pragma once

#include "game/missions/GameMissionScreens.h"

class Hud;

class HudScreens : public GameMissionScreens {
public:
    explicit HudScreens(Hud* hud = nullptr) : m_hud(hud) {}
    void SetHud(Hud* hud) { m_hud = hud; }

    void ClearScorePanel() override;
    int AddScorePanelName(const char* name) override;
    void SetScorePanelScore(int slot, float healthFraction, int score) override;
    void FadeOut(float delay, float duration) override;
    void FadeIn(float delay, float duration) override;
    bool IsFadeDone() const override;
    void ClearObjectiveLines() override;
    void AddObjectiveLine(const char* text) override;
    void AddMessage(const char* text) override;
    void SetHudShown(bool shown) override;

private:
    Hud* m_hud;
};
