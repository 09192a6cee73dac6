// The main menu: single player, multiplayer, options and exit; the menu music plays.
#pragma once

#include "engine/ui/UIDialog.h"

class MainMenuDialog : public UIDialog {
public:
    MainMenuDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    bool OnClick(UIControl* control, int button) override;
};
