#include "game/frontend/TelegramDialog.h"

#include "engine/core/Engine.h"
#include "engine/net/NetSession.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "game/missions/MissionManager.h"

void TelegramDialog::OnActivate() {
    m_sound.Play("Sounds\\MissionFailed.wav", false);
    m_wait = kWaitSeconds;
}

void TelegramDialog::OnDeactivate() {
    m_sound.Stop();
}

void TelegramDialog::Update(float dt) {
    const float realDt = g_engine ? g_engine->GetRealDt() : 0.0f;
    m_sound.Service(realDt);
    m_wait -= realDt;
    if (m_wait < 0)
        m_wait = 0;
    UIDialog::Update(dt);
}

void TelegramDialog::Close() {
    MissionManager* missions = GetFrontEndLinks().missions;
    if (IsNetworked()) {
        GetManager()->Hide();
        if (missions)
            missions->ApplyLoadout();
    } else {
        if (missions)
            missions->CancelMission();
        OpenScreen(*this, "LevelSelect");
    }
}

void TelegramDialog::OnKey(int key, bool down) {
    const bool close = down && m_wait <= 0 && IsActive();
    UIDialog::OnKey(key, down);
    if (close)
        Close();
}

void TelegramDialog::OnMouseButton(int button, bool down) {
    const bool close = down && m_wait <= 0 && IsActive();
    UIDialog::OnMouseButton(button, down);
    if (close)
        Close();
}
