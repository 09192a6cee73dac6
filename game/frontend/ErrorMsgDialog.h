// Shows the two error lines the network screens set; OK returns to the screen they name.
#pragma once

#include "engine/ui/UIDialog.h"

class ErrorMsgDialog : public UIDialog {
public:
    ErrorMsgDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    bool OnClick(UIControl* control, int button) override;
};
