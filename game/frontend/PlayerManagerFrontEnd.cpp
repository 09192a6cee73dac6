#include "game/frontend/PlayerManagerFrontEnd.h"

#include "battlefield/mission/ScoringGroup.h"
#include "game/player/PlayerManager.h"

void PlayerManagerFrontEnd::SetPlayer(const char* name, int difficulty) {
    if (m_players)
        m_players->SetPlayer(name, difficulty);
}

bool PlayerManagerFrontEnd::LoadSavedGame() {
    return m_players && m_players->LoadSavedGame();
}

bool PlayerManagerFrontEnd::SaveSavedGame() {
    return m_players && m_players->SaveSavedGame();
}

bool PlayerManagerFrontEnd::IsValidPlayerName(const char* name) const {
    return name && PlayerManager::IsValidPlayerName(name);
}

std::string PlayerManagerFrontEnd::SaveError() const {
    return m_players ? m_players->SaveError() : FrontEndPlayers::SaveError();
}

int PlayerManagerFrontEnd::HighestLevel() const {
    return m_players ? m_players->GetSavedPlayer().highestLevel : -1;
}

int PlayerManagerFrontEnd::LevelScore(int level) const {
    if (!m_players)
        return 0;
    const std::vector<int>& scores = m_players->GetSavedPlayer().bestScores;
    return level >= 0 && level < static_cast<int>(scores.size()) ? scores[level] : 0;
}

int PlayerManagerFrontEnd::TotalScore() const {
    return m_players ? m_players->TotalScore() : 0;
}

void PlayerManagerFrontEnd::EnsureLevelCount(int missionIndex) {
    if (m_players)
        m_players->EnsureLevelCount(missionIndex);
}

int PlayerManagerFrontEnd::RecordLevelScore(int missionIndex, int score) {
    return m_players ? m_players->RecordLevelScore(missionIndex, score) : score;
}

void PlayerManagerFrontEnd::AddPoints(int points) {
    if (m_players)
        m_players->AddPoints(points);
}

std::vector<FrontEndScoringGroup> PlayerManagerFrontEnd::ScoringGroups() const {
    std::vector<FrontEndScoringGroup> groups;
    if (!m_players)
        return groups;
    const PlayerEntry* local = m_players->LocalPlayer();
    const PtrArray<ScoringGroup>& all = m_players->GetScoringGroups();
    for (int i = 0; i < all.Count() && i < PlayerEntry::kMaxScoringGroups; ++i)
        groups.push_back({all[i]->name, all[i]->icon, local ? local->kills[i] : 0, all[i]->points});
    return groups;
}

bool PlayerManagerFrontEnd::HasLocalPlayer() const {
    return m_players && m_players->LocalPlayer();
}

float PlayerManagerFrontEnd::LocalHealth() const {
    return m_players ? m_players->LocalHealth() : 0.0f;
}

void PlayerManagerFrontEnd::ClearPlayerStats() {
    if (m_players)
        m_players->ClearPlayerStats();
}

void PlayerManagerFrontEnd::ClearKills() {
    if (m_players)
        m_players->ClearKills();
}

void PlayerManagerFrontEnd::ClearScores() {
    if (m_players)
        m_players->ClearScores();
}

void PlayerManagerFrontEnd::ResetPlayersAndSeats() {
    if (m_players)
        m_players->ResetPlayersAndSeats();
}
