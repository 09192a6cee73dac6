// The telegram shown when the player was killed: deaf for five seconds of real time, then any key or mouse
// button closes it: back into the fight in a networked game, to the level list in single player.
#pragma once

#include "engine/ui/UIDialog.h"
#include "game/frontend/ScreenSound.h"

class TelegramDialog : public UIDialog {
public:
    static constexpr float kWaitSeconds = 5.0f;

    TelegramDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    void OnDeactivate() override;
    void OnKey(int key, bool down) override;
    void OnMouseButton(int button, bool down) override;
    void Update(float dt) override;

    float GetWait() const { return m_wait; }
    const ScreenSound& GetSound() const { return m_sound; }

private:
    void Close();

    ScreenSound m_sound;
    float m_wait = 0;
};
