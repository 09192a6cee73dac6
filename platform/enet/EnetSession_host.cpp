// The ENet transport's hosting side: opening the session, admitting joiners (the handler decides), the
// roster every member is told about, relaying datagrams between members, and ending the session.
#include "platform/enet/EnetSession.h"

#include "platform/enet/EnetWireFormat.h"

namespace platform {

using namespace enetwire;

bool EnetSession::Host(uint16_t port, const std::string& sessionName, int maxPlayers) {
    std::lock_guard lock(m_lock);
    if (m_host || !EnsureEnet())
        return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    m_host = enet_host_create(&address, kHostPeerSlots, kChannelCount, 0, 0);
    if (!m_host)
        return false;
    m_host->intercept = &EnetSession::Intercept;
    if (m_config.provider == PeerProvider::LanBroadcast && !OpenDiscoverySocket()) {
        DestroyHostLocked();
        return false;
    }
    m_state = State::Hosting;
    m_instanceId = m_random() | 1;
    m_sessionName = ClipText(sessionName);
    m_maxPlayers = maxPlayers;
    m_localId = m_hostId = NextId();
    PeerPlayerInfo self{m_localId, ClipText(m_config.playerName), ClipText(m_config.playerData), true, true};
    m_roster[m_localId] = self;
    Push(Event::Of(Event::PlayerCreated, self));
    StartWorkerLocked();
    return true;
}

void EnetSession::OnHostConnectLocked(ENetEvent& event) {
    if (event.data != kConnectMagic) {
        enet_peer_disconnect_now(event.peer, 0);
        return;
    }
    enet_peer_timeout(event.peer, 0, kPeerTimeoutMinimumMs, kPeerTimeoutMaximumMs);
    m_remotes[event.peer] = Remote{m_nextToken++, false, 0};
}

void EnetSession::OnHostDisconnectLocked(ENetPeer* peer) {
    auto found = m_remotes.find(peer);
    if (found == m_remotes.end())
        return;
    PeerId id = found->second.id;
    m_remotes.erase(found);
    if (id != 0)
        RemovePlayerLocked(id);
}

void EnetSession::RemovePlayerLocked(PeerId id) {
    auto player = m_roster.find(id);
    if (player == m_roster.end())
        return;
    Push(Event::Of(Event::PlayerDestroyed, player->second));
    m_roster.erase(player);
    std::vector<uint8_t> remove = RemoveMessage(id);
    for (auto& [peer, remote] : m_remotes)
        if (remote.id != 0)
            SendControlLocked(peer, remove);
}

void EnetSession::RefuseLocked(ENetPeer* peer, uint8_t reason) {
    SendControlLocked(peer, RefuseMessage(static_cast<RefuseReason>(reason)));
    enet_peer_disconnect_later(peer, kHostLetGoMagic);
}

bool EnetSession::SessionFullLocked() const {
    return m_maxPlayers > 0 && m_roster.size() >= static_cast<size_t>(m_maxPlayers);
}

void EnetSession::OnHostReceiveLocked(ENetPeer* peer, const uint8_t* data, size_t size) {
    auto found = m_remotes.find(peer);
    if (found == m_remotes.end() || size < 1)
        return;
    Remote& remote = found->second;
    ByteReader in(data + 1, size - 1);
    if (data[0] == kHello && !remote.helloSeen) {
        remote.helloSeen = true;
        ApplicationId application{};
        PeerPlayerInfo joiner;
        if (!ReadHello(in, application, joiner) || application != m_config.applicationId) {
            RefuseLocked(peer, kRefuseRejected);
        } else if (SessionFullLocked()) {
            RefuseLocked(peer, kRefuseFull);
        } else {
            Event request = Event::Of(Event::JoinRequest, joiner);
            request.peer = peer;
            request.token = remote.token;
            Push(std::move(request));
        }
    } else if (data[0] == kData && remote.id != 0) {
        PeerId target = 0;
        uint8_t options = 0;
        if (!in.ReadU32(target) || !in.ReadU8(options) || in.AtEnd())
            return;
        size_t payloadSize = in.Remaining();
        RelayLocked(remote.id, peer, target, in.ReadBytes(payloadSize), payloadSize);
    }
}

void EnetSession::RelayLocked(PeerId sender, ENetPeer* from, PeerId target, const uint8_t* payload,
                              size_t size) {
    if (target != 0 && !m_roster.count(target))
        return;
    if (target == 0 || target == m_localId)
        PushReceivedLocked(sender, payload, size);
    if (target == m_localId)
        return;
    ENetPeer* peers[kHostPeerSlots];
    size_t count = 0;
    for (auto& [peer, remote] : m_remotes)
        if (remote.id != 0 && peer != from && (target == 0 || target == remote.id) && count < kHostPeerSlots)
            peers[count++] = peer;
    if (count > 0)
        if (ENetPacket* packet = DataPacket(kHostDataHeaderSize, payload, size)) {
            WriteHostDataHeader(packet->data, sender);
            SendPacketLocked(packet, peers, count);
        }
}

void EnetSession::ApplyJoinDecisionLocked(ENetPeer* peer, uint32_t token, PeerPlayerInfo joiner,
                                          bool accept) {
    auto found = m_remotes.find(peer);
    if (m_state != State::Hosting || found == m_remotes.end() || found->second.token != token ||
        found->second.id != 0)
        return;
    if (!accept) {
        RefuseLocked(peer, kRefuseRejected);
        return;
    }
    if (SessionFullLocked()) {
        RefuseLocked(peer, kRefuseFull);
        return;
    }
    joiner.id = NextId();
    joiner.isHost = false;
    joiner.isLocal = false;
    found->second.id = joiner.id;
    m_roster[joiner.id] = joiner;
    SendControlLocked(peer, WelcomeMessage(joiner.id, m_localId, m_roster));
    std::vector<uint8_t> add = AddMessage(joiner);
    for (auto& [otherPeer, remote] : m_remotes)
        if (remote.id != 0 && otherPeer != peer)
            SendControlLocked(otherPeer, add);
    Push(Event::Of(Event::PlayerCreated, joiner));
    enet_host_flush(m_host);
}

void EnetSession::EndHostedSessionLocked() {
    std::vector<uint8_t> end = EndMessage();
    for (auto& [peer, remote] : m_remotes) {
        if (remote.id != 0)
            SendControlLocked(peer, end);
        enet_peer_disconnect_later(peer, kHostLetGoMagic);
    }
    enet_host_flush(m_host);
    DrainPeersLocked();
}

} // namespace platform
