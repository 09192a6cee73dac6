// The in-game menu (Esc during a mission): resume, options, abort or restart the mission. The click of the
// frame in which it opened is not taken, so the Esc that opened it cannot also close it.
#pragma once

#include "engine/ui/UIDialog.h"

class IngameMenuDialog : public UIDialog {
public:
    IngameMenuDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    void Update(float dt) override;
    bool OnClick(UIControl* control, int button) override;
    bool IsFirstFrame() const { return m_firstFrame; }

private:
    bool m_firstFrame = false;
};
