// The front-end screens' tests: a player manager whose answers the test sets and that records what the
// screens ask of it. Header only: the programs that include it link the game library.
#pragma once

#include "game/frontend/FrontEndPlayers.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace frontendtest {

// The built game folder's UI.ini, its dialog files "UI_*.ini" and its picture folder "UI", linked into the
// working folder for a UI manager made from the sample data set.
inline void LinkSampleDialogFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(KORVANE_GAME_DIR)) {
        std::string name = entry.path().filename().string();
        if (name == "UI" || (name.rfind("UI", 0) == 0 && entry.path().extension() == ".ini"))
            std::filesystem::create_symlink(entry.path(), name);
    }
}

struct FakeFrontEndPlayers : FrontEndPlayers {
    int highest = -1;
    std::map<int, int> levelScores;
    int total = 0;
    std::vector<FrontEndScoringGroup> groups;
    bool local = true;
    float health = 0;
    bool loadSucceeds = false;
    // A save that fails gives saveError as its reason.
    bool saveSucceeds = true;
    std::string saveError = "No space left on device";
    // What the screens did, in order: "SetPlayer Coast1 0", "Load", "Save", "AddPoints 42", ...
    std::vector<std::string> calls;

    void SetPlayer(const char* name, int difficulty) override {
        calls.push_back("SetPlayer " + std::string(name) + " " + std::to_string(difficulty));
    }
    bool LoadSavedGame() override {
        calls.push_back("Load");
        return loadSucceeds;
    }
    bool SaveSavedGame() override {
        calls.push_back("Save");
        return saveSucceeds;
    }
    std::string SaveError() const override { return saveSucceeds ? "" : saveError; }
    int HighestLevel() const override { return highest; }
    int LevelScore(int level) const override {
        auto it = levelScores.find(level);
        return it == levelScores.end() ? 0 : it->second;
    }
    int TotalScore() const override { return total; }
    void EnsureLevelCount(int mission) override {
        calls.push_back("EnsureLevelCount " + std::to_string(mission));
    }
    int RecordLevelScore(int mission, int score) override {
        calls.push_back("RecordLevelScore " + std::to_string(mission) + " " + std::to_string(score));
        int& best = levelScores[mission];
        if (score > best)
            best = score;
        return best;
    }
    void AddPoints(int points) override {
        calls.push_back("AddPoints " + std::to_string(points));
        total += points;
    }
    std::vector<FrontEndScoringGroup> ScoringGroups() const override { return groups; }
    bool HasLocalPlayer() const override { return local; }
    float LocalHealth() const override { return health; }
    void ClearPlayerStats() override { calls.push_back("ClearPlayerStats"); }
    void ClearKills() override { calls.push_back("ClearKills"); }
    void ClearScores() override { calls.push_back("ClearScores"); }
    void ResetPlayersAndSeats() override { calls.push_back("ResetPlayersAndSeats"); }
};

} // namespace frontendtest
