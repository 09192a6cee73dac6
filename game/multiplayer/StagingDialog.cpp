#include "game/multiplayer/StagingDialog.h"

#include "battlefield/environment/Sky.h"
#include "engine/core/Engine.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetPlayer.h"
#include "engine/net/NetSession.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/frontend/ScreenControls.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/multiplayer/ConnectionTypeDialog.h"
#include "game/multiplayer/LobbyMessages.h"
#include "game/multiplayer/NetScreenControls.h"
#include "game/player/PlayerManager.h"
#include "platform/input/KeyCodes.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

bool Named(const UIControl* control, const char* name) {
    return control && !strcasecmp(control->name, name);
}

void Send(int id, uint32_t target, uint8_t* buffer, bool toHost = false) {
    const LobbyMessageInfo* info = FindLobbyMessage(id);
    if (!g_netSession || !info)
        return;
    if (toHost)
        g_netSession->SendToHost(id, buffer, info->length, info->flags, info->timeoutMs);
    else
        g_netSession->Send(id, target, buffer, info->length, info->flags, info->timeoutMs);
}

const char* DifficultyText(int difficulty) {
    static const GameTextId kNames[] = {GameTextId::kDifficultyEasy, GameTextId::kDifficultyNormal,
                                        GameTextId::kDifficultyHard};
    return difficulty >= 0 && difficulty < 3 ? GetGameText(kNames[difficulty]) : nullptr;
}

MissionManager* Missions() {
    return g_game ? g_game->GetMissionManager() : nullptr;
}

} // namespace

StagingDialog::StagingDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {
    if (UIControl* chat = FindControl("ChatText"))
        m_capacity = std::max(chat->rowCount, 1);
    m_lines.reserve(m_capacity);
    m_difficulty = 1;
    ShowDifficulty();
    if (MissionManager* missions = Missions())
        missions->SetDifficulty(1);
    if (g_game)
        g_game->SetStagingDialog(this);
    if (g_netSession) {
        g_netSession->AddListener(this, kLobbyBandMask, kLobbyBandValue, true);
        for (const LobbyMessageInfo& info : kLobbyMessages)
            g_netSession->SetMessageMinLength(info.id, info.length);
        g_netSession->SetHostOnly({MSG_LOBBY_SETTINGS, MSG_LOBBY_KICK});
        m_listening = true;
    }
}

StagingDialog::~StagingDialog() {
    if (g_game && g_game->GetStagingDialog() == this)
        g_game->SetStagingDialog(nullptr);
    if (m_listening && g_netSession)
        g_netSession->RemoveListener(this);
}

void StagingDialog::Refused(const NetMessage& message, const char* why) {
    Log("Staging: refused message 0x%04x from %u: %s", message.id, message.sender, why);
}

int StagingDialog::MissionCount() const {
    MissionManager* missions = Missions();
    return missions ? missions->GetMissionCount() : 0;
}

void StagingDialog::ShowMission() {
    MissionManager* missions = Missions();
    Mission* mission = missions && m_mission >= 0 && m_mission < missions->GetMissionCount()
                           ? missions->GetMission(m_mission)
                           : nullptr;
    if (mission)
        SetCaption(*this, "Month", mission->name.c_str());
}

void StagingDialog::ShowSky() {
    if (m_sky >= 0 && m_sky < Sky::Count())
        SetCaption(*this, "Time of Day", Sky::Name(m_sky));
}

void StagingDialog::ShowDifficulty() {
    if (const char* text = DifficultyText(m_difficulty))
        SetCaption(*this, "difficulty", text);
}

void StagingDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    for (const char* list : {"PlayersList", "ChatText"})
        if (UIControl* control = FindControl(list)) {
            control->itemCount = 0;
            control->refresh = true;
        }
    m_lines.clear();
    // The bar starts empty: the caret comes with the focus (a caret in the text as well would be typed
    // into the first line sent).
    SetCaption(*this, "ChatBar", "");
    for (const char* label : {"HostIpLeft", "HostIpRight", "HostIp"})
        ShowControl(*this, label, !g_connectionIsIpx);
    const bool host = IsNetHost();
    if (host) {
        // The stored choices may come from another data set: kept inside the lists.
        m_mission =
            std::clamp(GetSettingInt("", "MultiplayerMission", 0), 0, std::max(MissionCount() - 1, 0));
        ShowMission();
        m_sky = std::clamp(GetSettingInt("", "MultiplayerSky", 0), 0, Sky::Count() - 1);
        ShowSky();
        g_netSession->SetAccepting(true);
    }
    ShowControl(*this, "kickButton", host);
    ShowControl(*this, "fightButton", host);
    int files = 0, bytes = 0;
    uint32_t checksum = 0;
    if (g_netSession)
        g_netSession->ComputeFileChecksum(&files, &checksum, &bytes);
    if (g_playerManager)
        for (int i = 0; i < PlayerManager::kMaxPlayers; ++i)
            g_playerManager->GetPlayer(i).lobbyReady = 0;
    uint8_t buffer[kLobbyChecksumSize] = {};
    NetPutU32(buffer + 6, static_cast<uint32_t>(files));
    NetPutU32(buffer + 10, static_cast<uint32_t>(bytes));
    NetPutU32(buffer + 14, checksum);
    Send(MSG_LOBBY_CHECKSUM, 0, buffer, true);
    m_refreshTimer = 0;
}

void StagingDialog::OnDeactivate() {
    if (IsNetHost())
        g_netSession->SetAccepting(false);
}

void StagingDialog::Update(float dt) {
    m_refreshTimer -= g_engine ? g_engine->GetRealDt() : dt;
    if (m_refreshTimer <= 0) {
        m_refreshTimer = kRefreshPeriod;
        const int count = g_playerManager ? g_playerManager->GetPlayerCount() : 0;
        if (UIControl* list = FindControl("PlayersList")) {
            list->itemCount = count;
            list->refresh = true;
        }
        bool allReady = true;
        for (int i = 0; i < PlayerManager::kMaxPlayers; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "Ready%d", i + 1);
            bool ready = i < count && g_playerManager->GetPlayer(i).lobbyReady;
            if (i < count && !ready)
                allReady = false;
            if (UIControl* box = FindControl(name)) {
                box->visible = i < count;
                box->ticked = ready;
            }
        }
        if (UIControl* button = FindControl("readyButton")) {
            const PlayerEntry* local = g_playerManager ? g_playerManager->LocalPlayer() : nullptr;
            if (!local && g_playerManager && g_netSession)
                if (int i = g_playerManager->FindPlayerById(g_netSession->GetLocalPlayerId()); i >= 0)
                    local = &g_playerManager->GetPlayer(i);
            button->ticked = local && local->lobbyReady;
        }
        if (UIControl* fight = FindControl("fightButton"))
            fight->enabled = IsNetHost() && count > 0 && allReady;
        char address[NetSession::kTextSize] = {};
        if (g_netSession)
            g_netSession->GetHostAddress(address);
        SetCaptionf(*this, "HostIP", GetGameText(GameTextId::kHostAddressFormat), address);
    }
    UIDialog::Update(dt);
}

void StagingDialog::FillListRow(UIControl* list, int item, TextObject* row, bool selected) {
    if (Named(list, "ChatText") && item >= 0 && item < GetChatLineCount()) {
        row->SetText(m_lines[item].text);
        row->SetColorARGB(m_lines[item].colour);
        row->Refresh();
        return;
    }
    if (Named(list, "PlayersList") && g_playerManager && item >= 0 &&
        item < g_playerManager->GetPlayerCount()) {
        const PlayerEntry& player = g_playerManager->GetPlayer(item);
        row->SetText(player.name);
        row->SetColorARGB(player.colour);
        row->Refresh();
        return;
    }
    UIDialog::FillListRow(list, item, row, selected);
}

void StagingDialog::SendChat(const char* text) {
    uint8_t buffer[kLobbyChatSize] = {};
    NetCopyText(reinterpret_cast<char*>(buffer + 6), kLobbyChatTextSize,
                reinterpret_cast<const uint8_t*>(text), kLobbyChatTextSize);
    Send(MSG_LOBBY_CHAT, 0, buffer);
}

void StagingDialog::OnKey(int key, bool down) {
    UIControl* bar = FindControl("ChatBar");
    if (down && bar && bar->text && GetManager()->GetEditFocus() == bar) {
        if (key == kKeyEscape) {
            bar->text->SetText("_");
            bar->text->Refresh();
        } else if (key == kKeyEnter) {
            // An empty line is sent as well: every player sees that someone pressed Enter.
            SendChat(GetManager()->TypedText(*bar).c_str());
            bar->text->SetText("_");
            bar->text->Refresh();
        }
    }
    UIDialog::OnKey(key, down);
}

bool StagingDialog::OnClick(UIControl* control, int button) {
    const bool host = IsNetHost();
    if (Named(control, "Year"))
        return true;
    if (Named(control, "Time of Day")) {
        if (!host)
            return true;
        m_sky = button == 0 ? std::min(m_sky + 1, Sky::Count() - 1) : std::max(m_sky - 1, 0);
        ShowSky();
        SetSettingInt("", "MultiplayerSky", m_sky);
        SendSettings();
        return true;
    }
    if (Named(control, "Month")) {
        if (!host)
            return true;
        m_mission = button == 0 ? std::min(m_mission + 1, MissionCount() - 1) : m_mission - 1;
        m_mission = std::max(m_mission, 0);
        ShowMission();
        SetSettingInt("", "MultiplayerMission", m_mission);
        SendSettings();
        return true;
    }
    if (Named(control, "Difficulty")) {
        if (!host)
            return true;
        m_difficulty = (m_difficulty + 1) % 3;
        ShowDifficulty();
        if (MissionManager* missions = Missions())
            missions->SetDifficulty(m_difficulty);
        // The new difficulty's list may be shorter.
        m_mission = std::clamp(m_mission, 0, std::max(MissionCount() - 1, 0));
        ShowMission();
        SendSettings();
        return true;
    }
    if (Named(control, "readyButton")) {
        uint8_t buffer[kLobbyReadySize] = {};
        buffer[6] = control->ticked ? 0 : 1;
        Send(MSG_LOBBY_READY, 0, buffer, true);
        return false;
    }
    if (Named(control, "Ready1") || Named(control, "Ready2") || Named(control, "Ready3") ||
        Named(control, "Ready4"))
        return false;
    if (Named(control, "CancelButton")) {
        if (g_netSession)
            g_netSession->Disconnect();
        if (MissionManager* missions = Missions())
            missions->CancelMission();
        if (g_playerManager)
            g_playerManager->ResetPlayersAndSeats();
        OpenScreen(*this, ConnectionScreen());
        return true;
    }
    if (Named(control, "kickButton")) {
        UIControl* list = FindControl("PlayersList");
        const int row = list ? list->selection : -1;
        const int count = g_playerManager ? g_playerManager->GetPlayerCount() : 0;
        if (row <= 0 || row >= count)
            return true;
        // Id 0 would reach every player and the host itself.
        const uint32_t id = g_playerManager->GetPlayer(row).networkId;
        if (id == 0 || (g_netSession && id == g_netSession->GetHostPlayerId()))
            return true;
        SendKick(id, GetGameText(GameTextId::kKickText));
        return true;
    }
    if (Named(control, "fightButton")) {
        if (!host)
            return true;
        GetManager()->Hide();
        if (MissionManager* missions = Missions())
            missions->StartMultiplayerMission(m_mission, m_sky, platform::GameRand() % 10);
        return true;
    }
    return true;
}

void StagingDialog::SendSettings() {
    uint8_t buffer[kLobbySettingsSize] = {};
    NetPutU32(buffer + 6, static_cast<uint32_t>(m_mission));
    NetPutU32(buffer + 10, static_cast<uint32_t>(m_sky));
    NetPutU32(buffer + 14, static_cast<uint32_t>(m_difficulty));
    Send(MSG_LOBBY_SETTINGS, 0, buffer);
}

void StagingDialog::SendKick(uint32_t target, const char* text) {
    uint8_t buffer[kLobbyKickSize] = {};
    NetCopyText(reinterpret_cast<char*>(buffer + 6), kLobbyKickTextSize,
                reinterpret_cast<const uint8_t*>(text), kLobbyKickTextSize);
    Send(MSG_LOBBY_KICK, target, buffer);
}

void StagingDialog::AddChatLine(const char* text, uint32_t colour, uint32_t sender, bool withNameLine) {
    if (withNameLine &&
        (m_lines.empty() || (m_lines.back().sender != sender && m_lines.back().sender != 0))) {
        int index = g_playerManager ? g_playerManager->FindPlayerById(sender) : -1;
        if (index >= 0) {
            char line[kChatTextSize];
            std::snprintf(line, sizeof line, "%s:", g_playerManager->GetPlayer(index).name);
            AddChatLine(line, colour, sender, false);
        }
    }
    if (static_cast<int>(m_lines.size()) >= m_capacity)
        DropOldestChatLine();
    ChatLine line;
    line.sender = sender;
    line.colour = colour;
    std::snprintf(line.text, sizeof line.text, "%s", text);
    m_lines.push_back(line);
    if (UIControl* chat = FindControl("ChatText")) {
        chat->itemCount = GetChatLineCount();
        chat->refresh = true;
    }
}

void StagingDialog::DropOldestChatLine() {
    if (!m_lines.empty())
        m_lines.erase(m_lines.begin());
}

void StagingDialog::Leave(const char* caption, const char* message) {
    if (g_netSession)
        g_netSession->Disconnect();
    if (MissionManager* missions = Missions())
        missions->CancelMission();
    if (g_playerManager)
        g_playerManager->ResetPlayersAndSeats();
    ShowNetError(*this, ConnectionScreen(), caption, message);
}

void StagingDialog::CheckChecksum(const NetMessage& message) {
    const uint8_t* data = message.Data();
    const int files = static_cast<int32_t>(NetGetU32(data + 6));
    const int bytes = static_cast<int32_t>(NetGetU32(data + 10));
    const uint32_t checksum = NetGetU32(data + 14);
    int ownFiles = 0, ownBytes = 0;
    uint32_t ownChecksum = 0;
    g_netSession->ComputeFileChecksum(&ownFiles, &ownChecksum, &ownBytes);
    if (files == ownFiles && bytes == ownBytes && checksum == ownChecksum)
        return;
    // The host's data are the reference: the received numbers come first.
    Log("MP Checksum mismatch: numfiles is %d, should be %d; numbytes is %d, should be %d; checksum is "
        "0x%08x, "
        "should be 0x%08x",
        files, ownFiles, bytes, ownBytes, checksum, ownChecksum);
    SendKick(message.sender, GetGameText(GameTextId::kChecksumKickText));
}

void StagingDialog::HandleNetMessage(NetMessage* message) {
    switch (message->id) {
    case MSG_PLAYER_CREATED:
        if (IsNetHost() && message->Player())
            SendSettings();
        return;
    case MSG_SESSION_TERMINATED:
        Leave(GetGameText(GameTextId::kSessionEndedCaption), "");
        return;
    default:
        break;
    }
    const LobbyMessageInfo* info = FindLobbyMessage(message->id);
    if (!info || message->isLocal)
        return;
    if (message->size < info->length) {
        Refused(*message, "too short");
        return;
    }
    const uint8_t* data = message->Data();
    switch (message->id) {
    case MSG_LOBBY_CHAT: {
        int index =
            g_playerManager && message->sender != 0 ? g_playerManager->FindPlayerById(message->sender) : -1;
        if (index < 0) {
            Refused(*message, "not a listed player");
            return;
        }
        char text[kLobbyChatTextSize];
        NetCopyText(text, sizeof text, data + 6, kLobbyChatTextSize);
        AddChatLine(text, g_playerManager->GetPlayer(index).colour, message->sender, true);
        return;
    }
    case MSG_LOBBY_SETTINGS: {
        // The session refuses the settings and the kick from anyone but the host.
        if (IsNetHost()) {
            Refused(*message, "on the host");
            return;
        }
        const int mission = static_cast<int32_t>(NetGetU32(data + 6));
        const int sky = static_cast<int32_t>(NetGetU32(data + 10));
        const int difficulty = static_cast<int32_t>(NetGetU32(data + 14));
        if (difficulty < 0 || difficulty > 2 || sky < 0 || sky >= Sky::Count()) {
            Refused(*message, "difficulty or sky out of range");
            return;
        }
        // The mission indexes the host's difficulty's list: this machine's list of that difficulty.
        MissionManager* missions = Missions();
        if (missions)
            missions->SetDifficulty(difficulty);
        m_difficulty = difficulty;
        ShowDifficulty();
        m_sky = sky;
        ShowSky();
        if (mission < 0 || mission >= MissionCount()) {
            Refused(*message, "mission out of range");
            return;
        }
        m_mission = mission;
        ShowMission();
        return;
    }
    case MSG_LOBBY_READY: {
        int index =
            g_playerManager && message->sender != 0 ? g_playerManager->FindPlayerById(message->sender) : -1;
        if (!IsNetHost() || index < 0) {
            Refused(*message, "not on the host from a listed player");
            return;
        }
        g_playerManager->GetPlayer(index).lobbyReady = data[6] ? 1 : 0;
        g_playerManager->SendPlayerList();
        return;
    }
    case MSG_LOBBY_KICK: {
        if (IsNetHost()) {
            Refused(*message, "on the host");
            return;
        }
        char text[kLobbyKickTextSize];
        NetCopyText(text, sizeof text, data + 6, kLobbyKickTextSize);
        Leave(GetGameText(GameTextId::kKickCaption), text);
        return;
    }
    case MSG_LOBBY_CHECKSUM:
        if (!IsNetHost() || message->sender == 0 || message->sender == g_netSession->GetLocalPlayerId()) {
            Refused(*message, "not on the host");
            return;
        }
        CheckChecksum(*message);
        return;
    default:
        return;
    }
}
