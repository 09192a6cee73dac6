// MissionManager's Running state: the objective check, the debug overlay, the wave scheduler with resupply,
// completion, the finish key, the countdown and the objective lines; and the failure steps.
#include "game/missions/MissionManager.h"

#include "engine/core/GameText.h"
#include "engine/core/Shell.h"
#include "engine/defs/TypeInfo.h"
#include "engine/math/GameRandom.h"
#include "engine/net/NetSession.h"
#include "engine/sound/DialogueManager.h"
#include "engine/sound/Sound.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/missions/MissionBattlefield.h"
#include "game/missions/MissionFileReader.h"
#include "game/missions/MissionMessages.h"
#include "game/missions/MissionPlayers.h"
#include "game/missions/MissionScreens.h"
#include "game/missions/ObjectiveText.h"
#include "platform/input/KeyCodes.h"

#include <cstring>

void MissionManager::UpdateRunning(float dt) {
    bool wavesDoneAtStart = m_wavesDone;
    bool objectivesMet = !m_failed;
    CheckObjectives(objectivesMet);
    ShowDebugOverlay();
    if (!m_wavesDone && !m_failed && !IsNetClient())
        RunWaveScheduler(dt, objectivesMet);
    // A client runs no scheduler: its wave time runs on its own clock from the host's MSG_MISSION_WAVE,
    // so that its countdowns count down as the host's do.
    if (IsNetClient() && m_wave >= 0 && !m_wavesDone && !m_failed)
        m_waveTime += dt;
    if (!IsNetClient() && !wavesDoneAtStart && m_wavesDone && objectivesMet) {
        SetMessageLine(GetGameText(GameTextId::kMissionComplete), 0);
        if (m_completeSound)
            m_completeSound->Play();
    }
    CheckFinishKey(objectivesMet);
    UpdateCountdown();
    if (m_refreshObjectives)
        RefreshObjectiveLines();
}

void MissionManager::CheckObjectives(bool& objectivesMet) {
    // The host judges the objectives; a client follows its word (MSG_MISSION_FAILED, the waves-done line
    // of MSG_MISSION_WAVES_DONE).
    if (!m_current || m_failed || IsNetClient())
        return;
    size_t count = std::min(m_objectiveCounters.size(), static_cast<size_t>(m_current->objectives.Count()));
    for (size_t i = 0; i < count; ++i) {
        const MustKillCounter& counter = m_objectiveCounters[i];
        int required = m_current->objectives[static_cast<int>(i)]->required;
        if (counter.escaped > counter.available - required)
            Fail();
        if (counter.killed < required)
            objectivesMet = false;
    }
    if (m_failed)
        objectivesMet = false;
}

bool MissionManager::AllObjectivesKilled() const {
    if (!m_current)
        return true;
    size_t count = std::min(m_objectiveCounters.size(), static_cast<size_t>(m_current->objectives.Count()));
    for (size_t i = 0; i < count; ++i)
        if (m_objectiveCounters[i].killed < m_current->objectives[static_cast<int>(i)]->required)
            return false;
    return true;
}

void MissionManager::ShowDebugOverlay() {
    if (!g_showMissionWaveHealth || !g_missionDebugText)
        return;
    g_missionDebugText->visible = true;
    g_missionDebugText->Printf("mission = %s\nwave = %d\nhealth = %0.2f",
                               m_current ? m_current->name.c_str() : "", m_wave + 1,
                               static_cast<double>(m_players->LocalHealth()));
}

void MissionManager::RunWaveScheduler(float dt, bool& objectivesMet) {
    if (!m_current)
        return;
    const Mission& mission = *m_current;
    m_waveTime += dt;
    bool advance = m_wave == -1;
    if (const MissionWave* wave = mission.waves.Get(m_wave)) {
        // The first condition that holds ends the wave.
        if (wave->time > 0 && m_waveTime >= wave->time)
            advance = true;
        else if (wave->mustKillAllUnits && AllEnemiesDead())
            advance = true;
        else if (wave->unitsToKill > 0 && m_waveScore >= wave->unitsToKill)
            advance = true;
        else if (wave->hasQuota) {
            advance = true;
            for (int counter : m_typeCounters)
                if (counter < 0) {
                    advance = false;
                    break;
                }
        }
    }
    if (objectivesMet && m_wave == mission.mustKillEverythingWave && !AllEnemiesDead()) {
        // The wave ended with an enemy alive: the mission fails. The scheduler still finishes this frame
        // (the next wave, its message, the resupply); from the next frame on it stands still.
        if (advance)
            Fail();
        objectivesMet = false;
    }
    if (advance) {
        m_refreshObjectives = true;
        ++m_wave;
        if (m_wave >= mission.waves.Count()) {
            m_wavesDone = true;
            if (IsNetHost()) {
                uint8_t buffer[kMissionEmptySize] = {};
                Send(MSG_MISSION_WAVES_DONE, kMissionEmptySize, buffer);
            }
        } else {
            StartWave();
        }
    }
    if (m_resuppliesLeft != 0) {
        m_resupplyTimer -= dt;
        if (m_resupplyTimer <= 0)
            SendResupplyUnit();
    }
}

void MissionManager::StartWave() {
    const MissionWave& wave = *m_current->waves[m_wave];
    if (IsNetHost()) {
        uint8_t buffer[kMissionWaveSize] = {};
        NetPutU32(buffer + kNetHeaderSize, static_cast<uint32_t>(m_wave));
        Send(MSG_MISSION_WAVE, kMissionWaveSize, buffer);
    }
    m_waveTime = 0;
    m_waveScore = 0;
    ResetTypeCounters();
    if (wave.dialogueLine >= 0 && m_dialogueChannel)
        m_dialogueChannel->Queue(wave.dialogueDelay, kCommanderSpecialGroup, wave.dialogueLine);
    for (int g = 0; g < wave.boatGroups.Count(); ++g) {
        const WaveBoatGroup& group = *wave.boatGroups[g];
        int first = m_battlefield->AddBoats(group.count, group.boat);
        int index = group.boat ? group.boat->GetIndex() : -1;
        if (index >= 0 && index < static_cast<int>(m_typeCounters.size()))
            m_typeCounters[static_cast<size_t>(index)] -= group.quota;
        if (first >= 0 && group.carrierAirplane && m_battlefield->IsCarrier(*group.boat))
            for (int k = 0; k < group.count; ++k)
                m_battlefield->SetCarrierPayload(first + k, group.carrierWaves, group.planesPerCarrierWave,
                                                 group.carrierAirplane);
    }
    for (int g = 0; g < wave.airplaneGroups.Count(); ++g) {
        const WaveAirplaneGroup& group = *wave.airplaneGroups[g];
        m_battlefield->SpawnAirplanes(group.count, group.airplane);
        int index = group.airplane ? group.airplane->GetIndex() : -1;
        if (index >= 0 && index < static_cast<int>(m_typeCounters.size()))
            m_typeCounters[static_cast<size_t>(index)] -= group.quota;
    }
}

void MissionManager::SendResupplyUnit() {
    const Mission& mission = *m_current;
    if (m_resuppliesLeft > 0)
        --m_resuppliesLeft;
    m_resupplyTimer = Uniform(mission.resupplyFreq.min, mission.resupplyFreq.max);
    bool artillery = false, other = false;
    m_players->GetGunKindsWithAmmo(artillery, other);
    // By sea when the guns can reach a ship: artillery alone, or either way at random.
    TypeInfo* unit;
    if ((artillery == other && (platform::GameRand() & 1)) || (artillery && !other)) {
        if (mission.cargoShip)
            m_battlefield->AddBoats(1, mission.cargoShip);
        unit = mission.cargoShip;
    } else {
        if (mission.transport)
            m_battlefield->SpawnAirplanes(1, mission.transport);
        unit = mission.transport;
    }
    if (!unit)
        return;
    size_t count = std::min(m_objectiveCounters.size(), static_cast<size_t>(mission.objectives.Count()));
    for (size_t i = 0; i < count; ++i)
        if (mission.objectives[static_cast<int>(i)]->Matches(unit))
            ++m_objectiveCounters[i].available;
}

void MissionManager::CheckFinishKey(bool objectivesMet) {
    if (!m_wavesDone || !objectivesMet || !g_engine || g_engine->IsUIActive())
        return;
    // The key ends the mission for everyone: a client's waits, as the host's does, for the objectives
    // (it hears of every unit that leaves play, so it counts the kills as the host does).
    if (IsNetClient() && !AllObjectivesKilled())
        return;
    if (!(g_engine->IsKeyDown(kKeyN) & 0x80))
        return;
    if (IsNetworked()) {
        uint8_t buffer[kMissionEmptySize] = {};
        Send(MSG_MISSION_SCORING, kMissionEmptySize, buffer);
    } else {
        GoToScoring();
    }
}

void MissionManager::UpdateCountdown() {
    float remembered = m_countdown;
    float seconds = 0;
    if (!GetObjectiveCountdown(seconds))
        return;
    m_countdown = seconds;
    if (static_cast<int>(seconds) != static_cast<int>(remembered))
        m_refreshObjectives = true;
}

void MissionManager::RefreshObjectiveLines() {
    m_refreshObjectives = false;
    m_screens->ClearObjectiveLines();
    if (!m_current)
        return;
    const Mission& mission = *m_current;
    int lines = 0;
    size_t count = std::min(m_objectiveCounters.size(), static_cast<size_t>(mission.objectives.Count()));
    for (size_t i = 0; i < count && lines < kMaxObjectiveLines; ++i) {
        const MustKillObjective& objective = *mission.objectives[static_cast<int>(i)];
        int left = objective.required - m_objectiveCounters[i].killed;
        if (m_wave < objective.textWave || left <= 0 || objective.text.empty())
            continue;
        std::string text = objective.text.find("%d") != std::string::npos
                               ? FormatObjectiveText(objective.text, &left, 1)
                               : objective.text;
        m_screens->AddObjectiveLine(text.c_str());
        ++lines;
    }
    int seconds = static_cast<int>(m_countdown);
    int clock[2] = {seconds / 60, seconds % 60};
    for (int i = 0; i < mission.timeTexts.Count() && lines < kMaxObjectiveLines; ++i) {
        const ObjectiveTimeText& timeText = *mission.timeTexts[i];
        if (timeText.wave != m_wave)
            continue;
        m_screens->AddObjectiveLine(FormatObjectiveText(timeText.text, clock, 2).c_str());
        ++lines;
    }
}

void MissionManager::Fail() {
    if (m_failed)
        return;
    if (IsNetHost()) {
        uint8_t buffer[kMissionEmptySize] = {};
        Send(MSG_MISSION_FAILED, kMissionEmptySize, buffer);
    }
    if (m_failedSound)
        m_failedSound->Play();
    m_players->SetMissionOver(true);
    if (UIManager* ui = g_game ? g_game->GetUIManager() : nullptr)
        ui->ActivateDialog("MissionFailed", false);
    m_failed = true;
}

bool MissionManager::AllEnemiesDead() {
    return m_battlefield->AllHostilesGone() && m_battlefield->AllBoatsDone() &&
           m_battlefield->AllInfantryDead() && m_battlefield->AllTanksDead();
}

bool MissionManager::GetObjectiveCountdown(float& seconds) {
    if (m_state != MissionState::Running || m_wave == -1 || !m_current)
        return false;
    if (m_battlefield->FighterSpecialAttackCountdown(seconds))
        return true;
    const MissionWave* wave = m_current->waves.Get(m_wave);
    if (wave && m_wave == m_current->mustKillEverythingWave && wave->time != 0) {
        seconds = wave->time - m_waveTime;
        return true;
    }
    return false;
}
