// NetSession set-up (searching, hosting, joining), the transport's events, the players and the status.
#include "engine/net/NetSession.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/Settings.h"
#include "engine/render/VideoSetup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

NetSession* g_netSession = nullptr;

namespace {

// The game's application identifier; only sessions carrying it are found and joined.
constexpr platform::ApplicationId kApplicationId{0xE3, 0x92, 0xD5, 0xAA, 0xBC, 0x31, 0x8E, 0x4A,
                                                 0xA5, 0xFC, 0x6D, 0x8B, 0xF8, 0x25, 0xB2, 0x00};
constexpr uint32_t kTcpIpSearchRetryMs = 500;
constexpr uint32_t kTcpIpSearchTimeoutMs = 5000;

// Copies text into a field of size bytes, cut to fit and always terminated.
void CopyText(char* field, size_t size, const std::string& text) {
    size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

const char* ConnectFailureText(platform::ConnectOutcome outcome) {
    switch (outcome) {
    case platform::ConnectOutcome::SessionFull:
        return "Session is Full";
    case platform::ConnectOutcome::Refused:
        return "Host Rejected the Connection";
    case platform::ConnectOutcome::NotReachable:
        return "Player Not Reachable";
    default:
        return "Connection Failed";
    }
}

} // namespace

NetSession::NetSession() {
    g_netSession = this;
}

NetSession::~NetSession() {
    Disconnect();
    EmptyFoundHosts();
    {
        std::lock_guard lock(m_playerLock);
        while (m_players) {
            NetPlayer* player = m_players;
            m_players = player->next;
            delete player;
        }
    }
    if (g_netSession == this)
        g_netSession = nullptr;
}

void NetSession::SetPlayerName(const char* name) {
    CopyText(m_playerName, sizeof m_playerName, name ? name : "");
}

void NetSession::SetSessionName(const char* name) {
    CopyText(m_sessionName, sizeof m_sessionName, name ? name : "");
}

void NetSession::SetStatus(int code, const char* text) {
    std::lock_guard lock(m_statusLock);
    m_statusCode = code;
    m_statusText = text ? text : "";
}

ErrorResult NetSession::GetStatus() {
    std::lock_guard lock(m_statusLock);
    ErrorResult result;
    result.code = m_statusCode;
    result.text = m_statusText;
    return result;
}

void NetSession::EmptyFoundHosts() {
    std::lock_guard lock(m_hostListLock);
    m_foundHosts.clear();
}

// The transport with this machine's player name and, for TCP/IP, its address text as player data.
ErrorResult NetSession::CreatePeer(platform::PeerProvider provider, bool withAddressData) {
    platform::PeerSessionConfig config;
    config.provider = provider;
    config.applicationId = kApplicationId;
    config.playerName = m_playerName;
    if (withAddressData)
        config.playerData = g_localAddress;
    char broadcast[16];
    GetSettingString("", "LanBroadcastAddress", sizeof broadcast, broadcast, "255.255.255.255");
    if (!platform::ParseIpv4(broadcast, config.broadcastIpv4))
        config.broadcastIpv4 = 0xFFFFFFFFu;
    int discoveryPort = GetSettingInt("", "LanDiscoveryPort", platform::kDefaultDiscoveryPort);
    config.discoveryPort = discoveryPort > 0 && discoveryPort < 65536 ? static_cast<uint16_t>(discoveryPort)
                                                                      : platform::kDefaultDiscoveryPort;

    Log("MP: creating peer");
    m_peer = platform::CreatePeerSession(*this, config);
    if (!m_peer) {
        Log("couldn't create dplay peer");
        return MakeErrorResult(1, "Couldn't Create DPLay Peer");
    }
    Log("MP: creating peer done");
    // The transport is made with its handler: creating it initialises it.
    Log("MP: init peer");
    Log("MP: init peer done");
    return {};
}

// The host address of a search or join with its provider: the provider was chosen with the transport.
void NetSession::CreateHostAddress() {
    Log("MP: creating host address");
    Log("MP: done creating host address");
    Log("MP: set sp");
    Log("MP: done setting sp");
}

// The local end of the session with its provider, likewise.
void NetSession::CreateDeviceAddress() {
    Log("MP: create device address");
    Log("MP: done creating device address");
    Log("MP: setting sp");
    Log("MP: done setting sp");
}

// The transport took the player name (and the address text as player data) when it was made; this is
// the step at which they count as set.
void NetSession::SetPeerInfo() {
    Log("MP: setting peer info");
}

ErrorResult NetSession::StartSearchForIpxHosts() {
    Disconnect();
    Log("StartSearchForIpxHosts:deleting old hosts");
    EmptyFoundHosts();
    ErrorResult result = CreatePeer(platform::PeerProvider::LanBroadcast, false);
    if (result.Failed())
        return result;
    CreateHostAddress();
    CreateDeviceAddress();
    SetPeerInfo();
    Log("StartSearchForIpxHosts: EnumHosts");
    if (!m_peer->StartSearch("", 0, 0, 0)) {
        Disconnect();
        return MakeErrorResult(4, "Can't enum hosts");
    }
    Log("StartSearchForIpxHosts: done EnumHosts");
    return {};
}

ErrorResult NetSession::StopSearchForIpxHosts() {
    if (m_peer)
        m_peer->CancelSearch();
    Log("StopSearchForIpxHosts:deleting old hosts");
    EmptyFoundHosts();
    Log("StopSearchForIpxHosts:done deleting old hosts");
    return {};
}

int NetSession::GetHostNames(char (*names)[kTextSize], int n) {
    std::lock_guard lock(m_hostListLock);
    int count = 0;
    for (const FoundHost& host : m_foundHosts) {
        if (count >= n)
            break;
        std::memcpy(names[count], host.name, kTextSize);
        ++count;
    }
    return count;
}

ErrorResult NetSession::JoinIpxHost(const char* name) {
    std::lock_guard lock(m_hostListLock);
    const FoundHost* found = nullptr;
    for (const FoundHost& host : m_foundHosts)
        if (name && strcasecmp(host.name, name) == 0) {
            found = &host;
            break;
        }
    if (!found)
        return MakeErrorResult(1, "Host Not Found");
    // Set before the connect starts: its outcome may arrive on the worker before Connect returns.
    m_isHost = false;
    m_isClient = false;
    m_connecting = true;
    SetStatus(0, nullptr);
    if (!m_peer || !m_peer->Connect(found->session)) {
        m_connecting = false;
        return MakeErrorResult(1, "Connection Failed");
    }
    return {};
}

ErrorResult NetSession::HostIpx() {
    Disconnect();
    ErrorResult result = CreatePeer(platform::PeerProvider::LanBroadcast, false);
    if (result.Failed())
        return result;
    CreateDeviceAddress();
    SetPeerInfo();
    return HostSession(0, m_maxPlayers);
}

ErrorResult NetSession::HostSession(uint16_t port, int maxPlayers) {
    Log("MP: hosting");
    if (!m_peer->Host(port, m_sessionName, maxPlayers))
        return MakeErrorResult(4, "Couldn't Host");
    Log("MP: done host()ing");
    m_isHost = true;
    m_isClient = false;
    Log("MP: launch successful");
    return {};
}

ErrorResult NetSession::StartTcpIp(const char* address, int port) {
    Disconnect();
    ErrorResult result = CreatePeer(platform::PeerProvider::Udp, true);
    if (result.Failed())
        return result;
    const bool joining = address != nullptr;
    if (joining)
        CreateHostAddress();
    CreateDeviceAddress();
    // An empty address searches by broadcast; a given one must resolve, which the search finds out.
    bool resolved = true;
    std::string target;
    if (joining && *address) {
        Log("MP: setting hosts ip");
        uint32_t ipv4 = 0;
        resolved = m_peer->ResolveAddress(address, ipv4);
        if (resolved) {
            char dotted[16];
            std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", (ipv4 >> 24) & 255, (ipv4 >> 16) & 255,
                          (ipv4 >> 8) & 255, ipv4 & 255);
            target = dotted;
        }
        Log("MP: done setting hosts ip");
    }
    Log("MP: setting port");
    if (port <= 0 || port > 65535)
        return MakeErrorResult(8, "Couldn't Set Host Port");
    Log("MP: done setting port");
    SetPeerInfo();
    if (!joining)
        return HostSession(static_cast<uint16_t>(port), 0);
    Log("MP: EnumHosts");
    // Set before the search starts: its first answer may arrive at once.
    m_joinOnAnswer = true;
    m_isHost = false;
    m_isClient = false;
    m_connecting = true;
    SetStatus(0, nullptr);
    if (!resolved || !m_peer->StartSearch(target, static_cast<uint16_t>(port), kTcpIpSearchRetryMs,
                                          kTcpIpSearchTimeoutMs)) {
        m_joinOnAnswer = false;
        m_connecting = false;
        m_peer->CancelSearch();
        return MakeErrorResult(4, resolved ? "Can't EnumHosts" : "Invalid IP Address");
    }
    Log("MP: done EnumHosts");
    Log("MP: launch successful");
    return {};
}

void NetSession::Disconnect() {
    Log("MP: starting disconnect");
    ++m_generation;
    if (m_peer) {
        if (m_connecting) {
            m_connecting = false;
            SetStatus(-1, nullptr);
        }
        m_joinOnAnswer = false;
        m_peer->CancelSearch();
        // Close reports every player's departure and the end of the session, which the flush discards.
        m_peer->Close();
        m_peer.reset();
        m_isHost = false;
        m_isClient = false;
    }
    FlushReceived();
    m_localId = 0;
    m_hostId = 0;
    m_playerCount = 0;
    {
        std::lock_guard lock(m_playerLock);
        m_hostAddress[0] = 0;
    }
    Log("MP: disconnect finished successfully");
}

void NetSession::GetHostAddress(char* out) {
    std::lock_guard lock(m_playerLock);
    std::memcpy(out, m_hostAddress, sizeof m_hostAddress);
}

void NetSession::OnHostFound(const platform::FoundSession& session) {
    std::lock_guard lock(m_hostListLock);
    FoundHost* host = nullptr;
    for (FoundHost& known : m_foundHosts)
        if (known.session.instanceId == session.instanceId) {
            host = &known;
            break;
        }
    if (!host)
        host = &m_foundHosts.emplace_front();
    host->age = 0;
    CopyText(host->name, sizeof host->name, session.sessionName);
    host->session = session;
    // A TCP/IP join connects to the first answer; later answers change nothing.
    if (m_joinOnAnswer.exchange(false) && m_connecting) {
        m_peer->CancelSearch();
        if (!m_peer->Connect(session)) {
            SetStatus(2, "Connection Failed");
            m_connecting = false;
        }
    }
}

void NetSession::OnSearchEnded() {
    // No host answered a TCP/IP join within the search's time limit.
    if (m_joinOnAnswer.exchange(false) && m_connecting) {
        SetStatus(2, "Connection Failed");
        m_connecting = false;
    }
}

bool NetSession::OnJoinRequest(const platform::PeerPlayerInfo&) {
    return m_accepting && m_playerCount < m_maxPlayers;
}

void NetSession::OnConnectComplete(platform::ConnectOutcome outcome) {
    if (!m_connecting)
        return;
    m_connecting = false;
    if (outcome == platform::ConnectOutcome::Connected) {
        m_isHost = false;
        m_isClient = true;
        SetStatus(1, nullptr);
    } else {
        SetStatus(2, ConnectFailureText(outcome));
    }
}

void NetSession::OnPlayerCreated(const platform::PeerPlayerInfo& info) {
    NetPlayer* player = new NetPlayer;
    player->references = 1;
    player->id = info.id;
    CopyText(player->name, sizeof player->name, info.name);
    if (!info.data.empty())
        CopyText(player->address, sizeof player->address, info.data);
    if (info.isLocal) {
        m_localId = info.id;
        player->isLocal = true;
    }
    if (info.isHost) {
        m_hostId = info.id;
        player->isHost = true;
    }
    std::lock_guard lock(m_playerLock);
    if (player->isHost)
        std::memcpy(m_hostAddress, player->address, sizeof m_hostAddress);
    ++m_playerCount;
    player->next = m_players;
    m_players = player;
    ++player->references;
    if (!PostPlayerMessage(MSG_PLAYER_CREATED, player))
        ReleasePlayerRecord(player);
}

void NetSession::OnPlayerDestroyed(platform::PeerId id) {
    NetPlayer* player = FindPlayer(id);
    if (!player)
        return;
    std::lock_guard lock(m_playerLock);
    if (player->gone) {
        ReleasePlayerRecord(player);
        return;
    }
    player->gone = true;
    --m_playerCount;
    // The reference FindPlayer took travels in the message; the list's own is dropped.
    if (!PostPlayerMessage(MSG_PLAYER_DESTROYED, player))
        ReleasePlayerRecord(player);
    ReleasePlayerRecord(player);
}

void NetSession::OnSessionTerminated() {
    m_isClient = false;
    m_isHost = false;
    PostPlayerMessage(MSG_SESSION_TERMINATED, nullptr);
}

bool NetSession::PostPlayerMessage(int id, NetPlayer* player) {
    uint8_t buffer[kNetSystemMessageSize] = {};
    std::memcpy(buffer + 6, &player, sizeof player);
    return PostSystemMessage(id, buffer, sizeof buffer);
}

int NetSession::GetPlayers(NetPlayer** players, int n) {
    std::lock_guard lock(m_playerLock);
    int count = 0;
    for (NetPlayer* player = m_players; player && count < n; player = player->next)
        if (!player->gone) {
            ++player->references;
            players[count++] = player;
        }
    return count;
}

void NetSession::ReleasePlayers(NetPlayer** players, int n) {
    std::lock_guard lock(m_playerLock);
    for (int i = 0; i < n; ++i) {
        if (players[i])
            ReleasePlayerRecord(players[i]);
        players[i] = nullptr;
    }
}

NetPlayer* NetSession::FindPlayer(uint32_t id) {
    std::lock_guard lock(m_playerLock);
    for (NetPlayer* player = m_players; player; player = player->next)
        if (player->id == id) {
            ++player->references;
            return player;
        }
    return nullptr;
}

void NetSession::ReleasePlayer(uint32_t id) {
    std::lock_guard lock(m_playerLock);
    for (NetPlayer* player = m_players; player; player = player->next)
        if (player->id == id) {
            ReleasePlayerRecord(player);
            return;
        }
}

void NetSession::ReleasePlayerRecord(NetPlayer* player) {
    std::lock_guard lock(m_playerLock);
    if (--player->references <= 0)
        DeletePlayerLocked(player);
}

void NetSession::DeletePlayerLocked(NetPlayer* player) {
    for (NetPlayer** link = &m_players; *link; link = &(*link)->next)
        if (*link == player) {
            *link = player->next;
            break;
        }
    delete player;
}
