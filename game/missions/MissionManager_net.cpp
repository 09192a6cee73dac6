// MissionManager's mission messages 0x0501-0x0508: sending, and on receipt the checks of sender, length and
// values before the effect.
#include "game/missions/MissionManager.h"

#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetPlayer.h"
#include "engine/net/NetSession.h"
#include "engine/sound/DialogueManager.h"
#include "engine/sound/Sound.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/missions/MissionFileReader.h"
#include "game/missions/MissionMessages.h"
#include "game/missions/MissionPlayers.h"

#include <cstring>
#include <string>

void MissionManager::Send(int id, int length, uint8_t* buffer) {
    const MissionMessageInfo* info = FindMissionMessage(id);
    if (!g_netSession || !info)
        return;
    g_netSession->SendToAll(id, buffer, length, info->flags, info->timeoutMs);
}

bool MissionManager::FromPlayer(const NetMessage& message) const {
    if (!g_netSession)
        return false;
    NetPlayer* player = g_netSession->FindPlayer(message.sender);
    if (!player)
        return false;
    bool present = !player->gone;
    g_netSession->ReleasePlayerRecord(player);
    return present;
}

void MissionManager::HandleNetMessage(NetMessage* message) {
    const MissionMessageInfo* info = FindMissionMessage(message->id);
    if (!info)
        return;
    if (message->size < info->length) {
        Log("MissionManager: refused message 0x%04x of %d bytes", message->id, message->size);
        return;
    }
    // Who may send what: the host leads (the session refuses its messages from anyone else); the ready
    // message goes to the host alone; any player may score.
    bool allowed = true;
    if (message->id == MSG_MISSION_READY)
        allowed = IsNetHost();
    else if (message->id == MSG_MISSION_SCORING)
        allowed = FromPlayer(*message);
    if (!allowed) {
        Log("MissionManager: refused message 0x%04x from %u", message->id, message->sender);
        return;
    }
    const uint8_t* data = message->Data();
    UIManager* ui = g_game ? g_game->GetUIManager() : nullptr;
    switch (message->id) {
    case MSG_MISSION_START: {
        int mission = static_cast<int32_t>(NetGetU32(data + 6));
        int sky = static_cast<int32_t>(NetGetU32(data + 10));
        int clouds = static_cast<int32_t>(NetGetU32(data + 14));
        int difficulty = static_cast<int32_t>(NetGetU32(data + 18));
        if (difficulty < 0 || difficulty >= kDifficultyCount) {
            Log("MissionManager: refused mission start of difficulty %d", difficulty);
            return;
        }
        CancelMission();
        m_difficulty = difficulty;
        StartMission(mission, sky, clouds);
        if (g_engine) {
            g_engine->SetPaused(true);
            g_engine->SetUIActive(true);
        }
        break;
    }
    case MSG_MISSION_READY:
        m_players->SetMissionReady(message->sender);
        break;
    case MSG_MISSION_GO:
        // Only the go the machine is waiting for: a late one must not reset a running mission.
        if (m_state == MissionState::WaitingForPlayers)
            m_state = MissionState::Setup;
        break;
    case MSG_MISSION_ABORT: {
        const char* text = reinterpret_cast<const char*>(data + kNetHeaderSize);
        size_t room = std::min(static_cast<size_t>(message->size - kNetHeaderSize),
                               static_cast<size_t>(kAbortScreenSize - 1));
        std::string screen(text, strnlen(text, room));
        if (!ui || !ui->FindDialog(screen.c_str()))
            screen = "Staging";
        AbortMultiplayerMission(screen.c_str());
        break;
    }
    case MSG_MISSION_WAVES_DONE:
        // The host's word ends the waves: the line and the sound at once.
        m_wavesDone = true;
        SetMessageLine(GetGameText(GameTextId::kMissionComplete), 0);
        if (m_completeSound)
            m_completeSound->Play();
        break;
    case MSG_MISSION_SCORING:
        GoToScoring();
        break;
    case MSG_MISSION_FAILED:
        if (m_failed)
            break;
        if (m_failedSound)
            m_failedSound->Play();
        m_failed = true;
        m_players->SetMissionOver(true);
        if (ui)
            ui->ActivateDialog("MissionFailed", false);
        break;
    case MSG_MISSION_WAVE: {
        int wave = static_cast<int32_t>(NetGetU32(data + 6));
        if (!m_current || wave < 0 || wave >= m_current->waves.Count()) {
            Log("MissionManager: refused wave %d", wave);
            return;
        }
        m_wave = wave;
        m_waveTime = 0;
        m_refreshObjectives = true;
        const MissionWave& started = *m_current->waves[wave];
        if (started.dialogueLine >= 0 && m_dialogueChannel)
            m_dialogueChannel->Queue(started.dialogueDelay, kCommanderSpecialGroup, started.dialogueLine);
        break;
    }
    default:
        break;
    }
}
