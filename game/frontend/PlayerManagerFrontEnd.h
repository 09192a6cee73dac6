// The menu screens and the player manager joined: profiles, their saved files and level scores, the score
// screen's kills per scoring group and the resets after it. Game::Init makes one for the game's player
// manager.
#pragma once

#include "game/frontend/FrontEndPlayers.h"

class PlayerManager;

class PlayerManagerFrontEnd : public FrontEndPlayers {
public:
    void SetPlayerManager(PlayerManager* players) { m_players = players; }

    void SetPlayer(const char* name, int difficulty) override;
    bool LoadSavedGame() override;
    bool SaveSavedGame() override;
    std::string SaveError() const override;
    bool IsValidPlayerName(const char* name) const override;
    int HighestLevel() const override;
    int LevelScore(int level) const override;
    int TotalScore() const override;
    void EnsureLevelCount(int missionIndex) override;
    int RecordLevelScore(int missionIndex, int score) override;
    void AddPoints(int points) override;
    std::vector<FrontEndScoringGroup> ScoringGroups() const override;
    bool HasLocalPlayer() const override;
    float LocalHealth() const override;
    void ClearPlayerStats() override;
    void ClearKills() override;
    void ClearScores() override;
    void ResetPlayersAndSeats() override;

private:
    PlayerManager* m_players = nullptr;
};
