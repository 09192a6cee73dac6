// MissionManager's operations that start, continue, restart, finish, abort and cancel missions, the
// loadout of the telegram screen, and the loading and unloading of a mission's definitions.
#include "game/missions/MissionManager.h"

#include "battlefield/paths/PathManager.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsTable.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/defs/TypeInfo.h"
#include "engine/net/NetSession.h"
#include "engine/particles/ParticleManager.h"
#include "engine/sound/DialogueManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/missions/MissionBattlefield.h"
#include "game/missions/MissionMessages.h"
#include "game/missions/MissionPlayers.h"
#include "game/missions/MissionScreens.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
UIManager* GetUI() {
    return g_game ? g_game->GetUIManager() : nullptr;
}

// The sky and clouds of the next mission: clouds from the first of two draws, the sky from the second.
void DrawSkyAndClouds(int& sky, int& clouds) {
    clouds = platform::GameRand() % 10;
    sky = platform::GameRand() % 10;
}
} // namespace

void MissionManager::StartSinglePlayerMission(int mission, int sky, int clouds) {
    Log("StartSinglePlayerMission(mission=%d, sky=%d, clouds=%d)", mission, sky, clouds);
    m_screens->ClearScorePanel();
    int slot = m_screens->AddScorePanelName("");
    m_screens->SetScorePanelScore(slot, 1.0f, 0);
    m_players->StartSinglePlayer();
    StartMission(mission, sky, clouds);
}

void MissionManager::StartMission(int mission, int sky, int clouds) {
    Log("StartMission(mission=%d, sky=%d, clouds=%d)", mission, sky, clouds);
    m_sky = sky;
    m_clouds = clouds;
    int count = GetMissionCount();
    if (count == 0) {
        Log("StartMission: there are no missions of difficulty %d", m_difficulty);
        return;
    }
    m_missionIndex = std::clamp(mission, 0, count - 1);
    m_current = GetMission(m_missionIndex);
    m_screens->FadeOut(0.0f, 0.0f);
    m_state = MissionState::LoadingText;
    m_players->ClearKills();
    m_players->ClearScores();
    m_screens->SetHudShown(true);
    if (UIManager* ui = GetUI())
        ui->Hide();
}

void MissionManager::NextMission() {
    int sky = 0, clouds = 0;
    DrawSkyAndClouds(sky, clouds);
    if (IsNetHost()) {
        StartMultiplayerMission(std::min(m_missionIndex + 1, GetMissionCount()), sky, clouds);
    } else if (!IsNetClient()) {
        CancelMission();
        StartMission(m_missionIndex + 1, sky, clouds);
    }
}

void MissionManager::RestartMission() {
    if (m_failedSound)
        m_failedSound->Stop();
    int sky = 0, clouds = 0;
    DrawSkyAndClouds(sky, clouds);
    if (IsNetHost()) {
        StartMultiplayerMission(m_missionIndex, sky, clouds);
    } else if (!IsNetClient()) {
        CancelMission();
        StartMission(m_missionIndex, sky, clouds);
    }
}

void MissionManager::ApplyLoadout() {
    if (!m_current)
        return;
    m_players->SetLocalHealth(m_current->playerHealth);
    m_players->SetMissionOver(false);
    for (int kind = 0; kind < kAmmoKindCount; ++kind)
        m_players->SetLocalAmmo(kind, m_current->ammo[kind]);
}

void MissionManager::CancelMission() {
    Log("CancelMission()");
    if (m_dateSound) {
        m_dateSound->Stop();
        delete m_dateSound;
        m_dateSound = nullptr;
    }
    if (m_failedSound)
        m_failedSound->Stop();
    if (m_dialogueChannel)
        m_dialogueChannel->Stop();
    m_battlefield->ClearBullets();
    m_battlefield->ResetBoats();
    m_battlefield->ClearInfantry();
    m_battlefield->DeleteAllAirplanes();
    m_battlefield->ClearTanks();
    m_players->RemoveAllGuns();
    if (ParticleManager* particles = g_engine ? g_engine->GetParticleManager() : nullptr)
        particles->StopAll();
    m_battlefield->StopAllEffects();
    if (g_pathManager)
        g_pathManager->Clear();
    m_screens->ClearObjectiveLines();
    UnloadUnitTypes();
    m_players->ClearHealth();
    m_players->SetMissionOver(false);
    m_screens->SetHudShown(false);
    SetMessageLine("", 4.0f);
    m_current = nullptr;
    m_state = MissionState::Idle;
    m_failed = false;
    m_wavesDone = false;
    m_objectiveCounters.clear();
}

void MissionManager::StartMultiplayerMission(int mission, int sky, int clouds) {
    Log("StartMultiplayerMission(mission=%d, sky=%d, clouds=%d)", mission, sky, clouds);
    if (!IsNetHost())
        return;
    g_netSession->SetAccepting(false);
    m_players->ClearMissionReady();
    m_state = MissionState::WaitingForPlayers;
    m_goSent = false;
    uint8_t buffer[kMissionStartSize] = {};
    NetPutU32(buffer + 6, static_cast<uint32_t>(mission));
    NetPutU32(buffer + 10, static_cast<uint32_t>(sky));
    NetPutU32(buffer + 14, static_cast<uint32_t>(clouds));
    NetPutU32(buffer + 18, static_cast<uint32_t>(m_difficulty));
    Send(MSG_MISSION_START, kMissionStartSize, buffer);
}

void MissionManager::GoToScoring() {
    if (m_state != MissionState::Running)
        return;
    if (m_completeSound)
        m_completeSound->Stop();
    SetMessageLine("", 0);
    if (m_dialogueChannel)
        m_dialogueChannel->Stop();
    if (!IsNetworked())
        m_players->EnsureLevelCount(m_missionIndex);
    m_players->WriteMissionStats();
    m_state = MissionState::Scoring;
    m_players->SetMissionOver(true);
    if (UIManager* ui = GetUI())
        ui->ActivateDialog("Scoring", true);
}

void MissionManager::AbortMultiplayerMission(const char* screen) {
    if (!screen)
        screen = "";
    if (m_failedSound)
        m_failedSound->Stop();
    if (IsNetHost()) {
        Log("Host is aborting multiplayer mission; send everyone a msg");
        uint8_t buffer[kMissionAbortSize] = {};
        std::snprintf(reinterpret_cast<char*>(buffer + kNetHeaderSize), kAbortScreenSize, "%s", screen);
        Send(MSG_MISSION_ABORT, kMissionAbortSize, buffer);
    }
    m_state = MissionState::Aborting;
    std::snprintf(m_abortScreen, sizeof m_abortScreen, "%s", screen);
    if (UIManager* ui = GetUI())
        ui->Hide();
    m_screens->FadeOut(0.0f, 1.0f);
    SetMessageLine("", 0);
}

bool MissionManager::FinishMissionNow() {
    if (m_state != MissionState::Running)
        return false;
    m_players->SetMissionOver(true);
    GoToScoring();
    return true;
}

void MissionManager::LoadUnitTypes() {
    if (!m_current || g_loadEverythingAtStart || m_unitTypesMission == m_current)
        return;
    // Each load is undone once: a mission started over another one that had loaded gives that one back.
    UnloadUnitTypes();
    m_unitTypesMission = m_current;
    m_battlefield->LoadAmbientSounds();
    m_battlefield->LoadDefaultImpacts();
    ForEachUnitType(*m_unitTypesMission, true);
}

void MissionManager::UnloadUnitTypes() {
    // Undoes the load of the mission that loaded; a mission cancelled before it loaded unloads nothing.
    if (!m_unitTypesMission || g_loadEverythingAtStart)
        return;
    Mission& mission = *m_unitTypesMission;
    m_unitTypesMission = nullptr;
    m_battlefield->UnloadAmbientSounds();
    m_battlefield->UnloadDefaultImpacts();
    ForEachUnitType(mission, false);
    if (SoundManager* sounds = g_engine ? g_engine->GetSoundManager() : nullptr)
        sounds->StopAll();
    if (TypeDatabase* database = GetTypeDatabase())
        for (int i = 0; i < database->GetRecordCount(); ++i)
            if (TypeInfo* record = database->GetRecord(i); TypeDatabase::IsCategory(record, "Sound Effect"))
                record->Unload();
}

void MissionManager::ForEachUnitType(const Mission& mission, bool load) {
    auto apply = [load](TypeInfo* definition) {
        if (!definition)
            return;
        if (load)
            definition->Load();
        else
            definition->Unload();
    };
    for (const SpecialAttack& attack : mission.specialAttacks)
        apply(attack.airplane);
    apply(mission.cargoShip);
    apply(mission.transport);
    apply(mission.gunGuys);
    apply(mission.mortarGuys);
    apply(mission.tanks);
    for (int w = 0; w < mission.waves.Count(); ++w) {
        const MissionWave& wave = *mission.waves[w];
        for (int g = 0; g < wave.boatGroups.Count(); ++g) {
            const WaveBoatGroup& group = *wave.boatGroups[g];
            apply(group.boat);
            if (group.boat && m_battlefield->IsCarrier(*group.boat))
                apply(group.carrierAirplane);
        }
        for (int g = 0; g < wave.airplaneGroups.Count(); ++g)
            apply(wave.airplaneGroups[g]->airplane);
    }
}
