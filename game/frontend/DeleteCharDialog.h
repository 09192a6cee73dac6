// Asks whether the profile named in g_deleteName is to be deleted; OK deletes its saved file.
#pragma once

#include "engine/ui/UIDialog.h"

class DeleteCharDialog : public UIDialog {
public:
    DeleteCharDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    bool OnClick(UIControl* control, int button) override;
};
