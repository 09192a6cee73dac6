// MissionManager runs the missions. It reads the mission files of the three difficulties once at start-up
// (Load) and drives one mission at a time through its states (MissionState): the loading line, the mission's
// definitions, the player's loadout, the attack waves with their end conditions, resupply units, must-kill
// objectives and their HUD lines, failure, completion, the score screen, the newspaper or the war map and the
// next briefing. In a networked session the host alone runs the waves and decides failure; the other
// machines follow its mission messages (0x0501-0x0508).
//
// The units report every unit that leaves play (OnUnitKilled) and ask for their landing craft's cargo
// through MissionLink. The battlefield's managers, the player manager and the HUD are reached through the
// three collaborator interfaces (MissionBattlefield, MissionPlayers, MissionScreens); one that was never set
// answers as if the game had no such manager.
//
// Lifetime: made once by Game::Init and deleted with the game object's children (in the viewer, by
// Game::Shutdown); the missions live as long as it does.
#pragma once

#include "battlefield/mission/MissionLink.h"
#include "engine/core/PtrArray.h"
#include "engine/core/SceneNode.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionState.h"

#include <cstdint>
#include <vector>

class DialogueChannel;
class MissionBattlefield;
class MissionPlayers;
class MissionScreens;
class Sound;
class TypeDatabase;
struct NetMessage;

// Settings read by Load: "ShowMissionWaveHealth" shows the mission, wave and health overlay.
extern bool g_showMissionWaveHealth;

// Progress of one must-kill objective in the running mission.
struct MustKillCounter {
    int available = 0;
    int escaped = 0;
    int killed = 0;
};

class MissionManager : public SceneNode, public MissionLink {
public:
    static constexpr int kDifficultyCount = 3;
    // Objective and timed lines shown at most.
    static constexpr int kMaxObjectiveLines = 10;
    static constexpr int kAbortScreenSize = 64;

    // Difficulty 1, three empty lists, no sounds.
    MissionManager();
    // Deletes the sounds, leaves the network session's listeners, frees the missions.
    ~MissionManager() override;

    // Start-up: the complete and failed sounds, the overlay setting, the commander's channel, the missions
    // of the three difficulties, the type counters and the network listener. Always true. The mission files
    // are read only when the game folder has the "Missions" folder.
    bool Load();

    // The collaborators; null restores the stand-in for a game without them. The manager does not own them.
    void SetBattlefield(MissionBattlefield* battlefield);
    void SetPlayers(MissionPlayers* players);
    void SetScreens(MissionScreens* screens);
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const;

    // The state machine, then the children.
    void Update(float dt) override;
    // The mission messages 0x0501-0x0508; others are ignored.
    void HandleNetMessage(NetMessage* message) override;

    // MissionLink.
    bool IsMissionRunning() const override { return m_state == MissionState::Running; }
    void OnUnitKilled(TypeInfo* definition, bool killedByPlayer, bool isResupplyUnit, int count) override;
    TypeInfo* GetGunGuys() override;
    TypeInfo* GetMortarGuys() override;
    TypeInfo* GetTanks() override;

    // The mission of that index in the current difficulty's list; null outside it.
    Mission* GetMission(int index) const;
    int GetMissionCount() const;
    const PtrArray<Mission>& GetMissions(int difficulty) const { return m_missions[difficulty]; }

    // Starting and ending missions.
    void StartSinglePlayerMission(int mission, int sky, int clouds);
    // Clamps the index into the current difficulty's list; does nothing on an empty list.
    void StartMission(int mission, int sky, int clouds);
    void NextMission();
    void RestartMission();
    void StartMultiplayerMission(int mission, int sky, int clouds);
    // Acts only while Running (two players pressing N score once).
    void GoToScoring();
    void AbortMultiplayerMission(const char* screen);
    bool FinishMissionNow();
    void CancelMission();
    void ApplyLoadout();

    bool AllEnemiesDead();
    // Loads (unloads) the definitions the current mission uses; each mission's load is undone once.
    void LoadUnitTypes();
    void UnloadUnitTypes();
    // Seconds shown by the timed objective texts; false outside a running wave or when nothing counts down.
    bool GetObjectiveCountdown(float& seconds);

    // State.
    MissionState GetState() const { return m_state; }
    int GetDifficulty() const { return m_difficulty; }
    void SetDifficulty(int difficulty) { m_difficulty = difficulty; }
    int GetMissionIndex() const { return m_missionIndex; }
    Mission* GetCurrentMission() const { return m_current; }
    bool AreWavesDone() const { return m_wavesDone; }
    bool IsFailed() const { return m_failed; }
    int GetSky() const { return m_sky; }
    int GetClouds() const { return m_clouds; }
    int GetWave() const { return m_wave; }
    float GetWaveTime() const { return m_waveTime; }
    float GetWaveScore() const { return m_waveScore; }
    // Units of the definition of that index removed from play since the wave started, minus the quotas of
    // the wave's groups; 0 outside the database.
    int GetTypeCounter(int index) const;
    int GetTypeCounterCount() const { return static_cast<int>(m_typeCounters.size()); }
    int GetResuppliesLeft() const { return m_resuppliesLeft; }
    float GetResupplyTimer() const { return m_resupplyTimer; }
    float GetCountdown() const { return m_countdown; }
    const std::vector<MustKillCounter>& GetObjectiveCounters() const { return m_objectiveCounters; }
    const char* GetAbortScreen() const { return m_abortScreen; }
    bool AreObjectivesRefreshPending() const { return m_refreshObjectives; }
    Mission* GetUnitTypesMission() const { return m_unitTypesMission; }
    DialogueChannel* GetDialogueChannel() const { return m_dialogueChannel; }
    Sound* GetCompleteSound() const { return m_completeSound; }
    Sound* GetFailedSound() const { return m_failedSound; }
    Sound* GetDateSound() const { return m_dateSound; }

private:
    // Per state.
    void UpdateLoading();
    void UpdateSetup();
    void UpdateRunning(float dt);
    void UpdateScoring();
    void UpdateNewspaper();
    void UpdateFadeToNext();
    void UpdateWaitingForPlayers();
    void UpdateAborting();
    // Running's parts.
    void CheckObjectives(bool& objectivesMet);
    bool AllObjectivesKilled() const;
    void ShowDebugOverlay();
    void RunWaveScheduler(float dt, bool& objectivesMet);
    void StartWave();
    void SendResupplyUnit();
    void CheckFinishKey(bool objectivesMet);
    void UpdateCountdown();
    void RefreshObjectiveLines();
    // The failure steps, once per mission.
    void Fail();
    void DeliverResupply();
    void ResetTypeCounters();
    // Loads or unloads every definition the mission uses, in the mission's order.
    void ForEachUnitType(const Mission& mission, bool load);
    TypeDatabase* GetTypeDatabase() const;

    // Network.
    void Send(int id, int length, uint8_t* buffer);
    bool FromPlayer(const NetMessage& message) const;

    // Message line 1 shows text; with a fade time above 0 it fades after that many seconds.
    static void SetMessageLine(const char* text, float fadeSeconds);
    static float SoundGain();
    static Sound* MakeStreamedSound(const char* path);

    int m_difficulty = 1;
    PtrArray<Mission> m_missions[kDifficultyCount];
    int m_missionIndex = -1;
    Mission* m_current = nullptr;
    bool m_wavesDone = false;
    bool m_failed = false;
    int m_sky = 0;
    int m_clouds = 0;
    DialogueChannel* m_dialogueChannel = nullptr;
    bool m_refreshObjectives = true;
    MissionState m_state = MissionState::Idle;
    int m_wave = -1;
    float m_waveTime = 0;
    float m_waveScore = 0;
    std::vector<int> m_typeCounters;
    int m_resuppliesLeft = 0;
    float m_resupplyTimer = 0;
    char m_abortScreen[kAbortScreenSize] = "";
    float m_countdown = 0;
    std::vector<MustKillCounter> m_objectiveCounters;
    Sound* m_dateSound = nullptr;
    Sound* m_completeSound = nullptr;
    Sound* m_failedSound = nullptr;
    // The mission whose definitions are loaded, so that an unload undoes exactly one load.
    Mission* m_unitTypesMission = nullptr;
    // The host sent its go for the mission being waited for.
    bool m_goSent = false;

    MissionBattlefield* m_battlefield;
    MissionPlayers* m_players;
    MissionScreens* m_screens;
};
