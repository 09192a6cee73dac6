#include "game/hud/HudScreens.h"

#include "engine/text/TextObject.h"
#include "game/hud/Hud.h"

void HudScreens::ClearScorePanel() {
    if (m_hud)
        m_hud->ClearScorePanel();
}

int HudScreens::AddScorePanelName(const char* name) {
    return m_hud ? m_hud->AddScorePanelName(name) : -1;
}

void HudScreens::SetScorePanelScore(int slot, float healthFraction, int score) {
    if (m_hud)
        m_hud->SetScorePanelScore(slot, healthFraction, score);
}

void HudScreens::FadeOut(float delay, float duration) {
    if (m_hud)
        m_hud->FadeOut(delay, duration);
}

void HudScreens::FadeIn(float delay, float duration) {
    if (m_hud)
        m_hud->FadeIn(delay, duration);
}

bool HudScreens::IsFadeDone() const {
    return !m_hud || m_hud->IsFadeDone();
}

void HudScreens::ClearObjectiveLines() {
    if (m_hud)
        m_hud->ClearObjectiveLines();
}

void HudScreens::AddObjectiveLine(const char* text) {
    if (!m_hud)
        return;
    if (TextObject* line = m_hud->TakeObjectiveLine())
        line->SetText(text ? text : "");
}

void HudScreens::AddMessage(const char* text) {
    if (!m_hud)
        return;
    if (TextObject* line = m_hud->AddMessage())
        line->SetText(text ? text : "");
}

void HudScreens::SetHudShown(bool shown) {
    if (m_hud)
        m_hud->SetShown(shown);
}
