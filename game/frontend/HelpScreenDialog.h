// The help screen: the battlefield's actions beside their keys.
#pragma once

#include "engine/ui/UIDialog.h"

class HelpScreenDialog : public UIDialog {
public:
    HelpScreenDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    bool OnClick(UIControl* control, int button) override;
};
