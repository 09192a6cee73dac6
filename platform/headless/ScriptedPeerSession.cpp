// The scripted peer-session transport of the test backend.
#include "platform/headless/ScriptedPeerSession.h"

namespace platform::headless {

namespace {
ScriptedPeerSession* g_last = nullptr;

std::unique_ptr<PeerSession> MakeScripted(PeerSessionHandler& handler, const PeerSessionConfig& config) {
    auto session = std::make_unique<ScriptedPeerSession>(handler, config);
    session->refuseSearch = ScriptedPeerSession::refuseSearchOfNext;
    g_last = session.get();
    return session;
}
} // namespace

ScriptedPeerSession* ScriptedPeerSession::Last() {
    return g_last;
}

void ScriptedPeerSession::Install() {
    SetPeerSessionFactory(&MakeScripted);
}

ScriptedPeerSession::~ScriptedPeerSession() {
    if (g_last == this)
        g_last = nullptr;
}

bool ScriptedPeerSession::Host(uint16_t, const std::string& name, int max) {
    hosting = true;
    maxPlayers = max;
    sessionName = name;
    return true;
}

bool ScriptedPeerSession::StartSearch(const std::string& address, uint16_t port, uint32_t,
                                      uint32_t timeoutMs) {
    if (refuseSearch)
        return false;
    searching = true;
    searchAddress = address;
    searchPort = port;
    searchTimeoutMs = timeoutMs;
    return true;
}

bool ScriptedPeerSession::ResolveAddress(const std::string& name, uint32_t& ipv4) {
    if (ParseIpv4(name, ipv4))
        return true;
    auto known = hostNames.find(name);
    if (known == hostNames.end())
        return false;
    ipv4 = known->second;
    return true;
}

bool ScriptedPeerSession::Connect(const FoundSession& session) {
    connects.push_back(session);
    if (refuseConnect)
        return false;
    if (completeOnConnect)
        handler.OnConnectComplete(*completeOnConnect);
    return true;
}

bool ScriptedPeerSession::SendTo(PeerId target, const uint8_t* data, size_t size, int options) {
    if (!data || size == 0)
        return false;
    sent.push_back({target, std::vector<uint8_t>(data, data + size), options});
    return true;
}

void ScriptedPeerSession::Close() {
    ++closes;
    bool hadSession = !players.empty();
    std::map<PeerId, bool> leaving;
    leaving.swap(players);
    for (auto& [id, local] : leaving)
        handler.OnPlayerDestroyed(id);
    if (hadSession)
        handler.OnSessionTerminated();
}

void ScriptedPeerSession::AddPlayer(PeerId id, const std::string& name, const std::string& data, bool isLocal,
                                    bool isHost) {
    players[id] = isLocal;
    handler.OnPlayerCreated(PeerPlayerInfo{id, name, data, isLocal, isHost});
}

void ScriptedPeerSession::RemovePlayer(PeerId id) {
    players.erase(id);
    handler.OnPlayerDestroyed(id);
}

} // namespace platform::headless
