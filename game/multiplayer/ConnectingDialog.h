// "Connecting": polls the session while a join is under way; the lobby once connected, the status text
// when it failed.
#pragma once

#include "engine/ui/UIDialog.h"

class ConnectingDialog : public UIDialog {
public:
    static constexpr float kPollPeriod = 0.5f;

    ConnectingDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    // Menu music; polling starts again (a failure before stopped it) and "ErrorMsg1" empties.
    void OnActivate() override;
    void Update(float dt) override;
    bool OnClick(UIControl* control, int button) override;

    float GetPollTimer() const { return m_pollTimer; }

private:
    float m_pollTimer = 0;
};
