// The level list of the current difficulty: the levels the profile reached (or all with ShowAllLevels),
// the first one not yet scored selected, its best score and the game score shown; OK opens its briefing.
#pragma once

#include "engine/ui/UIDialog.h"

class LevelSelectDialog : public UIDialog {
public:
    LevelSelectDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    void FillListRow(UIControl* list, int item, TextObject* row, bool selected) override;
    bool OnListSelect(UIControl* list, int oldItem, int newItem) override;
    bool OnClick(UIControl* control, int button) override;

private:
    void ShowLevelScore(int level);

    UIControl* m_list = nullptr;
};
