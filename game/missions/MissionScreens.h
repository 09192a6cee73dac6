// What the mission manager asks of the screens besides the menus: the HUD (score panel, fades, objective
// lines, message lines, shown flag), the newspaper and the campaign war map. The base class answers as a
// game without them: a fade is always done, no newspaper or war map is shown.
// Game::Init hands the mission manager one that forwards to the screens the game has; tests hand it their
// own.
#pragma once

class MissionScreens {
public:
    virtual ~MissionScreens() = default;

    virtual void ClearScorePanel() {}
    // The slot of the new name, -1 when none was taken.
    virtual int AddScorePanelName(const char* /*name*/) { return -1; }
    virtual void SetScorePanelScore(int /*slot*/, float /*healthFraction*/, int /*score*/) {}
    virtual void FadeOut(float /*delay*/, float /*duration*/) {}
    virtual void FadeIn(float /*delay*/, float /*duration*/) {}
    virtual bool IsFadeDone() const { return true; }
    virtual void ClearObjectiveLines() {}
    // The next objective line shows the text.
    virtual void AddObjectiveLine(const char* /*text*/) {}
    virtual void AddMessage(const char* /*text*/) {}
    // The HUD's shown flag.
    virtual void SetHudShown(bool /*shown*/) {}

    // Shows the newspaper pages of a won province; false when the game has no newspaper.
    virtual bool ShowNewspaper(int /*province*/) { return false; }
    virtual bool IsNewspaperActive() const { return false; }
    // Switches to the war map on the province; false when the game has no war map.
    virtual bool ShowWarMap(int /*province*/) { return false; }
};
