#include "game/hud/PlayerManagerHud.h"

#include "engine/text/TextObject.h"
#include "game/hud/Hud.h"
#include "game/player/GunInfo.h"
#include "game/player/PlayerManager.h"

bool PlayerManagerHudPlayers::IsZoomed() const {
    return m_players && m_players->IsZoomed();
}

bool PlayerManagerHudPlayers::IsGodMode() const {
    return m_players && m_players->GetGodMode();
}

void PlayerManagerHudPlayers::SetGodMode(bool on) {
    if (m_players)
        m_players->SetGodMode(on);
}

int PlayerManagerHudPlayers::CurrentAmmoKind() const {
    GunInfo* gun = m_players ? m_players->GetCurrentGun() : nullptr;
    return gun ? gun->ammoType : -1;
}

int PlayerManagerHudPlayers::AmmoCount(int kind) const {
    return m_players ? m_players->AmmoCount(kind) : 0;
}

float PlayerManagerHudPlayers::GetFirePeriod() const {
    return m_players ? m_players->GetFirePeriod() : 0.0f;
}

float PlayerManagerHudPlayers::GetReloadFraction() const {
    return m_players ? m_players->GetReloadFraction() : 0.0f;
}

HudSpecialAttackState PlayerManagerHudPlayers::GetSpecialAttackState(int slot) const {
    HudSpecialAttackState state;
    if (m_players)
        m_players->GetSpecialAttackState(slot, state.ready, state.inFlight, state.reloadLeft);
    return state;
}

std::string PlayerManagerHudPlayers::SavedPlayerName() const {
    return m_players ? m_players->GetSavedPlayer().name : "";
}

std::string PlayerManagerHudPlayers::LocalPlayerName() const {
    const PlayerEntry* local = m_players ? m_players->LocalPlayer() : nullptr;
    return local ? local->name : "";
}

void PlayerManagerHudPlayers::SendChat(const char* line) {
    if (m_players)
        m_players->SendChat(line);
}

void HudPlayerLink::SetCrosshair(int index) {
    if (m_hud)
        m_hud->SetCrosshair(index);
}

void HudPlayerLink::ShowHitDirection(float angle, float fraction) {
    if (m_hud)
        m_hud->ShowHitDirection(angle, fraction);
}

void HudPlayerLink::SetScorePanelScore(int slot, float healthFraction, int score) {
    if (m_hud)
        m_hud->SetScorePanelScore(slot, healthFraction, score);
}

void HudPlayerLink::ClearScorePanel() {
    if (m_hud)
        m_hud->ClearScorePanel();
}

int HudPlayerLink::AddScorePanelName(const char* name) {
    return m_hud ? m_hud->AddScorePanelName(name) : -1;
}

void HudPlayerLink::AddMessage(const char* text) {
    if (!m_hud)
        return;
    if (TextObject* line = m_hud->AddMessage()) {
        line->SetText(text);
        line->Refresh();
    }
}
