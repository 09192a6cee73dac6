// A new profile: its name and difficulty. OK creates the saved file and goes on through the campaign's
// introduction (the level list while the game has no war map).
#pragma once

#include "engine/ui/UIDialog.h"

#include <string>

class AddPlayerDialog : public UIDialog {
public:
    // Medium is ticked, the name box empty.
    AddPlayerDialog(UIManager* manager, const char* name);
    void OnActivate() override;
    bool OnClick(UIControl* control, int button) override;

    int GetDifficulty() const { return m_difficulty; }
    // The name box's text without the edit caret.
    std::string TypedName() const;

private:
    void CreateProfile(const std::string& name);

    UIControl* m_buttons[3] = {};
    UIControl* m_nameEdit = nullptr;
    int m_difficulty = 1;
};
