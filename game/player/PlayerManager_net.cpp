// PlayerManager's network messages 0x0601-0x0605 and the session's player joined and left: the host's list
// of players and seats, each machine's status, chat lines and the kill credit; the checks of sender, length
// and values before the effect.
#include "game/player/PlayerManager.h"

#include "battlefield/mission/ScoringGroup.h"
#include "engine/core/Log.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetPlayer.h"
#include "engine/net/NetSession.h"
#include "game/Game.h"
#include "game/missions/MissionManager.h"
#include "game/player/PlayerHud.h"
#include "game/player/PlayerMessages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void Send(int id, uint32_t target, uint8_t* buffer) {
    const PlayerMessageInfo* info = FindPlayerMessage(id);
    if (g_netSession && info)
        g_netSession->Send(id, target, buffer, info->length, info->flags, info->timeoutMs);
}

} // namespace

void PlayerManager::RegisterNetMessages() {
    if (!g_netSession)
        return;
    for (const PlayerMessageInfo& info : kPlayerMessages)
        g_netSession->SetMessageMinLength(info.id, info.length);
    g_netSession->SetHostOnly({MSG_PLAYER_LIST, MSG_PLAYER_KILL});
}

void PlayerManager::RebuildScorePanel() {
    m_hud->ClearScorePanel();
    for (int i = 0; i < m_playerCount; ++i)
        m_players[i].hudSlot = m_hud->AddScorePanelName(m_players[i].name);
}

void PlayerManager::SendPlayerList() {
    Log("Host sending list of players:");
    for (int i = 0; i < kMaxPlayers; ++i)
        Log("%d: %s", i, m_players[i].name);
    uint8_t buffer[kPlayerListSize] = {};
    buffer[6] = static_cast<uint8_t>(static_cast<int8_t>(m_playerCount));
    buffer[7] = static_cast<uint8_t>(static_cast<int8_t>(m_seatCount));
    for (int i = 0; i < kMaxPlayers; ++i) {
        const PlayerEntry& player = m_players[i];
        uint8_t* entry = buffer + kPlayerEntriesAt + kPlayerEntrySize * i;
        NetPutU32(entry, player.networkId);
        NetCopyText(reinterpret_cast<char*>(entry + 4), kPlayerEntryNameSize,
                    reinterpret_cast<const uint8_t*>(player.name), PlayerEntry::kNameSize);
        entry[28] = player.lobbyReady;
        entry[29] = player.connected;
        entry[30] = static_cast<uint8_t>(static_cast<int8_t>(player.seat));
        NetPutU32(entry + 31, player.colour);
    }
    m_saved.name[0] = 0;
    Send(MSG_PLAYER_LIST, 0, buffer);
    RebuildScorePanel();
}

void PlayerManager::SendStatus() {
    const PlayerEntry* player = LocalPlayer();
    const PlayerSeat* seat = LocalSeat();
    float fraction = 0;
    if (player) {
        float full = MissionPlayerHealth();
        fraction = full != 0.0f ? player->health / full : 0.0f;
    }
    uint8_t buffer[kPlayerStatusSize] = {};
    NetPutU32(buffer + 6, static_cast<uint32_t>(player ? m_localPlayer : -1));
    NetPutF32(buffer + 10, fraction);
    NetPutU32(buffer + 14, static_cast<uint32_t>(player ? player->score : 0));
    NetPutF32(buffer + 18, seat ? seat->pitch : 0.0f);
    NetPutF32(buffer + 22, seat ? seat->yaw : 0.0f);
    Send(MSG_PLAYER_STATUS, 0, buffer);
    m_hud->SetScorePanelScore(player ? player->hudSlot : -1, fraction, player ? player->score : 0);
}

void PlayerManager::SendChat(const char* text) {
    if (!IsNetworked() || !text)
        return;
    uint8_t buffer[kPlayerChatSize] = {};
    NetCopyText(reinterpret_cast<char*>(buffer + 6), kPlayerChatTextSize,
                reinterpret_cast<const uint8_t*>(text), kPlayerChatTextSize);
    Send(MSG_PLAYER_CHAT, 0, buffer);
}

void PlayerManager::SendKill(uint32_t killerId, int groupIndex) {
    if (!IsNetHost() || killerId == 0 || killerId == g_netSession->GetLocalPlayerId() || groupIndex < 0 ||
        groupIndex > 255)
        return;
    uint8_t buffer[kPlayerKillSize] = {};
    buffer[6] = static_cast<uint8_t>(groupIndex);
    Send(MSG_PLAYER_KILL, killerId, buffer);
}

void PlayerManager::HandleNetMessage(NetMessage* message) {
    switch (message->id) {
    case MSG_PLAYER_CREATED:
        PlayerJoined(message);
        return;
    case MSG_PLAYER_DESTROYED:
        PlayerLeft(message);
        return;
    default:
        break;
    }
    const PlayerMessageInfo* info = FindPlayerMessage(message->id);
    if (!info)
        return;
    if (message->size < info->length) {
        Log("PlayerManager: refused message 0x%04x of %d bytes", message->id, message->size);
        return;
    }
    // The list and the kill credit come from the host alone (the session refuses them from anyone else) and
    // are never obeyed on it; status and chat from any listed player.
    bool allowed = true;
    if (message->id == MSG_PLAYER_LIST || message->id == MSG_PLAYER_KILL)
        allowed = !IsNetHost();
    if (!allowed) {
        Log("PlayerManager: refused message 0x%04x from %u", message->id, message->sender);
        return;
    }
    const uint8_t* data = message->Data();
    switch (message->id) {
    case MSG_PLAYER_LIST:
        ReceivePlayerList(data);
        break;
    case MSG_PLAYER_STATUS:
        ReceiveStatus(*message);
        break;
    case MSG_PLAYER_CHAT: {
        int sender = FindPlayerById(message->sender);
        if (sender < 0 || message->sender == 0) {
            Log("PlayerManager: refused chat from %u", message->sender);
            break;
        }
        char text[kPlayerChatTextSize];
        NetCopyText(text, sizeof text, data + 6, kPlayerChatTextSize);
        char line[PlayerEntry::kNameSize + kPlayerChatTextSize + 4];
        std::snprintf(line, sizeof line, "%s: %s", m_players[sender].name, text);
        m_hud->AddMessage(line);
        break;
    }
    case MSG_PLAYER_KILL: {
        int index = data[6];
        if (index >= m_scoringGroups.Count()) {
            Log("PlayerManager: refused kill credit of scoring group %d of %d", index,
                m_scoringGroups.Count());
            break;
        }
        CreditKill(m_scoringGroups[index], 0);
        break;
    }
    default:
        break;
    }
}

void PlayerManager::ReceivePlayerList(const uint8_t* data) {
    const int count = static_cast<int8_t>(data[6]);
    const int seats = static_cast<int8_t>(data[7]);
    bool valid = count >= 0 && count <= kMaxPlayers && seats >= 0 && seats <= kMaxSeats;
    for (int i = 0; valid && i < count; ++i) {
        int seat = static_cast<int8_t>(data[kPlayerEntriesAt + kPlayerEntrySize * i + 30]);
        valid = seat == -1 || (seat >= 0 && seat < seats);
    }
    if (!valid) {
        Log("PlayerManager: refused a list of %d players and %d seats", count, seats);
        return;
    }
    m_localPlayer = -1;
    m_localSeat = -1;
    m_playerCount = count;
    m_saved.name[0] = 0;
    if (seats != m_seatCount) {
        if (seats == 0)
            ClearSeats();
        else
            LayoutSeats(seats);
    }
    const uint32_t own = g_netSession ? g_netSession->GetLocalPlayerId() : 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = data + kPlayerEntriesAt + kPlayerEntrySize * i;
        PlayerEntry& player = m_players[i];
        player.networkId = NetGetU32(entry);
        player.lobbyReady = entry[28];
        player.connected = entry[29];
        player.colour = NetGetU32(entry + 31);
        NetCopyText(player.name, PlayerEntry::kNameSize, entry + 4, kPlayerEntryNameSize);
        int seat = static_cast<int8_t>(entry[30]);
        if (own != 0 && player.networkId == own) {
            m_localPlayer = i;
            m_localSeat = seat;
        }
        Log("%d: %s", i, player.name);
        player.seat = seat;
        if (seat >= 0)
            m_seats[seat].player = i;
    }
    RebuildScorePanel();
}

void PlayerManager::ReceiveStatus(const NetMessage& message) {
    const uint8_t* data = message.Data();
    const int index = static_cast<int32_t>(NetGetU32(data + 6));
    const float fraction = NetGetF32(data + 10);
    const int score = static_cast<int32_t>(NetGetU32(data + 14));
    const float pitch = NetGetF32(data + 18);
    const float yaw = NetGetF32(data + 22);
    // The index is the sender's place in the list as the sender knows it; a departure may have moved the
    // entries since, so it counts only while it still names the sender, never the local player.
    if (index < 0 || index >= m_playerCount || index == m_localPlayer || message.sender == 0 ||
        m_players[index].networkId != message.sender) {
        Log("PlayerManager: refused status of player %d from %u", index, message.sender);
        return;
    }
    if (!std::isfinite(fraction) || !std::isfinite(pitch) || !std::isfinite(yaw)) {
        Log("PlayerManager: refused status of player %d with a value out of range", index);
        return;
    }
    PlayerEntry& player = m_players[index];
    player.score = score;
    player.healthFraction = fraction;
    m_hud->SetScorePanelScore(player.hudSlot, fraction, score);
    if (player.seat >= 0 && player.seat < m_seatCount && player.seat != m_localSeat) {
        m_seats[player.seat].pitch = pitch;
        m_seats[player.seat].yaw = yaw;
    }
}

void PlayerManager::PlayerJoined(NetMessage* message) {
    NetPlayer* joined = message->Player();
    if (!IsNetHost() || !joined)
        return;
    if (m_playerCount >= kMaxPlayers) {
        Log("PlayerManager: no room for player '%s'", joined->name);
        return;
    }
    if (FindPlayerById(joined->id) >= 0)
        return;
    PlayerEntry& player = m_players[m_playerCount];
    player = PlayerEntry{};
    player.networkId = joined->id;
    player.connected = 1;
    NetCopyText(player.name, PlayerEntry::kNameSize, reinterpret_cast<const uint8_t*>(joined->name),
                NetPlayer::kNameSize);
    ++m_playerCount;
    AssignColours();
    SendPlayerList();
}

void PlayerManager::PlayerLeft(NetMessage* message) {
    NetPlayer* left = message->Player();
    if (!left)
        return;
    int index = FindPlayerById(left->id);
    if (index < 0 || left->id == 0)
        return;
    m_players[index].connected = 0;
    if (!IsNetHost())
        return;
    Log("Deleting player '%s'", m_players[index].name);
    for (int i = index; i + 1 < m_playerCount; ++i)
        m_players[i] = m_players[i + 1];
    m_players[m_playerCount - 1] = PlayerEntry{};
    --m_playerCount;
    if (m_localPlayer > index)
        --m_localPlayer;
    SendPlayerList();
}
