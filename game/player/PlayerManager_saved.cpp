// The single-player profile: "Saved\<name>.sps", a version word, the highest scored level, the difficulty,
// the deaths and the best score of every level, all 32-bit little-endian.
#include "engine/core/Log.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/missions/MissionManager.h"
#include "game/player/PlayerManager.h"
#include "platform/ByteReader.h"
#include "platform/ByteWriter.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>

namespace {
constexpr size_t kHeaderBytes = 16;
constexpr int kDifficulties = 3;

void GiveDifficultyToMissions(int difficulty) {
    if (g_game && g_game->GetMissionManager())
        g_game->GetMissionManager()->SetDifficulty(difficulty);
}
} // namespace

bool PlayerManager::IsValidPlayerName(const char* name) {
    if (!name || !name[0])
        return false;
    size_t length = std::strlen(name);
    if (length >= SavedPlayer::kNameSize)
        return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || std::strchr(kRestrictedCharacters, c))
            return false;
    }
    return true;
}

std::string PlayerManager::SavedGamePath(const char* name) {
    return std::string("Saved\\") + (name ? name : "") + ".sps";
}

bool PlayerManager::SetPlayer(const char* name, int difficulty) {
    // The name becomes a file name: one that would leave the folder, or could not be made, is refused.
    if (!IsValidPlayerName(name)) {
        Log("Refused player name '%s'", name ? name : "");
        return false;
    }
    std::snprintf(m_saved.name, sizeof m_saved.name, "%s", name);
    ResetSavedGame(difficulty);
    return true;
}

void PlayerManager::ResetSavedGame(int difficulty) {
    m_saved.bestScores.clear();
    m_saved.deaths = 0;
    m_saved.highestLevel = -1;
    m_saved.difficulty = difficulty;
    GiveDifficultyToMissions(difficulty);
}

bool PlayerManager::LoadSavedGame() {
    ResetSavedGame(1);
    std::string path = SavedGamePath(m_saved.name);
    std::vector<uint8_t> bytes;
    if (!IsValidPlayerName(m_saved.name) || !platform::ReadWholeFile(path, bytes)) {
        Log("Unable to open saved game file %s", path.c_str());
        return false;
    }
    ByteReader reader(bytes.data(), bytes.size());
    uint32_t version = 0;
    if (reader.ReadU32(version) && version != kSavedGameVersion) {
        Log("Bad saved game version 0x%04x, need 0x%04x", version, kSavedGameVersion);
        return false;
    }
    int32_t highest = 0, difficulty = 0, deaths = 0;
    // Every count sizes what follows: a file too short for its header or its scores, or with values no
    // profile holds, is refused and the profile stays reset.
    if (bytes.size() < kHeaderBytes || !reader.ReadI32(highest) || !reader.ReadI32(difficulty) ||
        !reader.ReadI32(deaths) || highest < -1 ||
        static_cast<int64_t>(highest) + 1 > static_cast<int64_t>((bytes.size() - kHeaderBytes) / 4) ||
        difficulty < 0 || difficulty >= kDifficulties) {
        Log("Damaged saved game file %s", path.c_str());
        return false;
    }
    // Deaths only count up and best scores only rise from 0, and the game score is their sum: a negative
    // value, or scores whose sum no score can show, were never written by the game.
    std::vector<int> scores(static_cast<size_t>(highest + 1));
    int64_t total = 0;
    bool possible = deaths >= 0;
    for (int& score : scores) {
        int32_t value = 0;
        reader.ReadI32(value);
        score = value;
        possible = possible && value >= 0;
        total += value;
    }
    if (!possible || total > std::numeric_limits<int>::max()) {
        Log("Damaged saved game file %s", path.c_str());
        return false;
    }
    m_saved.highestLevel = highest;
    m_saved.difficulty = difficulty;
    m_saved.deaths = deaths;
    m_saved.bestScores = std::move(scores);
    GiveDifficultyToMissions(difficulty);
    return true;
}

bool PlayerManager::SaveSavedGame() {
    EnsureDirectory("Saved");
    std::string path = SavedGamePath(m_saved.name);
    ByteWriter writer;
    writer.WriteU32(kSavedGameVersion);
    writer.WriteI32(m_saved.highestLevel);
    writer.WriteI32(m_saved.difficulty);
    writer.WriteI32(m_saved.deaths);
    for (int i = 0; i <= m_saved.highestLevel; ++i)
        writer.WriteI32(i < static_cast<int>(m_saved.bestScores.size()) ? m_saved.bestScores[i] : 0);
    // Written beside the old file and renamed over it: a failed write leaves the old profile.
    m_saveError.clear();
    if (!IsValidPlayerName(m_saved.name)) {
        m_saveError = "the name cannot name a file";
    } else if (!platform::WriteFileAtomically(platform::ResolvePath(path), writer.Bytes().data(),
                                              writer.Bytes().size(), &m_saveError)) {
        if (m_saveError.empty())
            m_saveError = "the file could not be written";
    } else {
        return true;
    }
    Log("Unable to create saved game file %s: %s", path.c_str(), m_saveError.c_str());
    return false;
}

int PlayerManager::RecordLevelScore(int level, int score) {
    // Only a level the profile lists has a best score.
    if (level < 0 || level > m_saved.highestLevel)
        return 0;
    int& best = m_saved.bestScores[static_cast<size_t>(level)];
    if (best < score) {
        best = score;
        SaveSavedGame();
    }
    return best;
}

void PlayerManager::EnsureLevelCount(int level) {
    if (level > m_saved.highestLevel) {
        m_saved.bestScores.resize(static_cast<size_t>(level + 1), 0);
        m_saved.highestLevel = level;
    }
    SaveSavedGame();
}

int PlayerManager::TotalScore() const {
    if (m_saved.highestLevel < 0)
        return 0;
    // Summed wide and shown at most as the largest score: a sum never wraps.
    int64_t total = std::accumulate(m_saved.bestScores.begin(), m_saved.bestScores.end(), int64_t{0});
    return static_cast<int>(
        std::clamp<int64_t>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
