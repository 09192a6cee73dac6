// What the menu screens ask of the player manager: the current profile, its saved file, its level scores,
// the score screen's kills and bonus, and the resets after it. The base class answers as a game without a
// player manager: no profile is loaded or saved, no level was scored, no kills, no local player.
// Game::Init hands the screens the player manager's; tests hand them their own.
#pragma once

#include <string>
#include <vector>

// One scoring group as the score screen lists it: the local player's kills in it and its points a kill.
struct FrontEndScoringGroup {
    std::string name;
    // The UI.ini picture of its icon.
    std::string icon;
    int kills = 0;
    int points = 0;
};

class FrontEndPlayers {
public:
    virtual ~FrontEndPlayers() = default;

    // The profile: name and difficulty (0-2).
    virtual void SetPlayer(const char* /*name*/, int /*difficulty*/) {}
    // The profile's "Saved\<name>.sps"; false when it could not be read or written.
    virtual bool LoadSavedGame() { return false; }
    virtual bool SaveSavedGame() { return false; }
    // Why the last save failed, in words for the player.
    virtual std::string SaveError() const { return "there is no player manager"; }
    // Whether the name can be a profile's file name.
    virtual bool IsValidPlayerName(const char* name) const;

    // The last level scored (-1 for none) and a level's best score.
    virtual int HighestLevel() const { return -1; }
    virtual int LevelScore(int /*level*/) const { return 0; }
    virtual int TotalScore() const { return 0; }
    virtual void EnsureLevelCount(int /*missionIndex*/) {}
    // Records a level's score; returns the best score of the level.
    virtual int RecordLevelScore(int /*missionIndex*/, int score) { return score; }
    virtual void AddPoints(int /*points*/) {}

    // The scoring groups in list order with the local player's kills.
    virtual std::vector<FrontEndScoringGroup> ScoringGroups() const { return {}; }
    virtual bool HasLocalPlayer() const { return false; }
    virtual float LocalHealth() const { return 0; }

    virtual void ClearPlayerStats() {}
    virtual void ClearKills() {}
    virtual void ClearScores() {}
    virtual void ResetPlayersAndSeats() {}
};
