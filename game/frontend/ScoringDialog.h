// The score screen after a won mission: the local player's kills per scoring group, four rows a page, with
// the health bonus row after the last group; the level and game scores. OK hides it and the mission flow
// goes on.
#pragma once

#include "engine/ui/UIDialog.h"
#include "game/frontend/FrontEndPlayers.h"
#include "game/frontend/ScreenSound.h"

#include <vector>

class ScoringDialog : public UIDialog {
public:
    static constexpr int kRowsPerPage = 4;

    ScoringDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    void OnDeactivate() override;
    bool OnClick(UIControl* control, int button) override;
    void Update(float dt) override;

    int GetPage() const { return m_page; }
    // The groups the rows list: kills above 0 and not "None".
    int GetShownGroupCount() const { return static_cast<int>(m_shown.size()); }
    int GetLevelScore() const { return m_levelScore; }
    int GetBestLevelScore() const { return m_bestLevelScore; }
    int GetGameScore() const { return m_gameScore; }
    int GetHealthBonus() const { return m_bonus; }

private:
    void ComputeScores();
    void FillRows();
    void RefreshArrows();

    std::vector<FrontEndScoringGroup> m_shown;
    int m_page = 0;
    int m_levelScore = 0;
    int m_bestLevelScore = 0;
    int m_gameScore = 0;
    int m_bonus = 0;
    ScreenSound m_music;
};
