// The mission failed: retry it or abort to the level list (the staging screen in a networked game).
#pragma once

#include "engine/ui/UIDialog.h"

class MissionFailedDialog : public UIDialog {
public:
    MissionFailedDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    bool OnClick(UIControl* control, int button) override;
};
