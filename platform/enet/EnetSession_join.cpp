// The ENet transport's joining side: connecting to a found host, the hello, the host's answer (refusal or
// welcome with the roster), the roster's changes, relayed datagrams, and the end of the membership.
#include "platform/enet/EnetSession.h"

#include "platform/enet/EnetWireFormat.h"

namespace platform {

using namespace enetwire;

bool EnetSession::Connect(const FoundSession& session) {
    std::lock_guard lock(m_lock);
    if (m_state != State::Idle || !EnsureEnet() || !EnsureClientHostLocked())
        return false;
    m_hostAddress = ENetAddress{};
    m_hostAddress.host = ENET_HOST_TO_NET_32(session.address.ipv4);
    m_hostAddress.port = session.address.port;
    if (!ConnectPeerLocked())
        return false;
    m_state = State::Connecting;
    StartWorkerLocked();
    return true;
}

bool EnetSession::ConnectPeerLocked() {
    m_hostPeer = enet_host_connect(m_host, &m_hostAddress, kChannelCount, kConnectMagic);
    if (!m_hostPeer)
        return false;
    enet_peer_timeout(m_hostPeer, 0, kPeerTimeoutMinimumMs, kPeerTimeoutMaximumMs);
    m_enetConnected = false;
    enet_host_flush(m_host);
    return true;
}

void EnetSession::OnMemberConnectLocked() {
    m_enetConnected = true;
    SendControlLocked(m_hostPeer,
                      HelloMessage(m_config.applicationId, m_config.playerName, m_config.playerData));
}

void EnetSession::OnMemberDisconnectLocked(uint32_t data) {
    m_hostPeer = nullptr;
    // The host lets go only of a connection it has: one not yet made was hit by the tail of an earlier
    // attempt, and is made again.
    if (m_state == State::Connecting && !m_enetConnected && data == kHostLetGoMagic && ConnectPeerLocked())
        return;
    if (m_state == State::Connecting) {
        m_state = State::Idle;
        Push(Event::Outcome(m_enetConnected ? ConnectOutcome::Failed : ConnectOutcome::NotReachable));
    } else if (m_state == State::Joined) {
        EndMembershipLocked();
    }
}

void EnetSession::EndMembershipLocked() {
    std::vector<Event> end;
    ReportEndLocked(end);
    for (Event& event : end)
        Push(std::move(event));
    m_state = State::Ended;
}

void EnetSession::OnMemberReceiveLocked(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    ByteReader in(data + 1, size - 1);
    switch (data[0]) {
    case kRefuse:
        if (m_state == State::Connecting) {
            uint8_t reason = 0;
            in.ReadU8(reason);
            m_state = State::Idle;
            m_hostPeer = nullptr;
            Push(Event::Outcome(reason == kRefuseFull ? ConnectOutcome::SessionFull
                                                      : ConnectOutcome::Refused));
        }
        break;
    case kWelcome:
        if (m_state == State::Connecting) {
            PeerId local = 0, host = 0;
            std::vector<PeerPlayerInfo> players;
            bool complete = ReadWelcome(in, local, host, players);
            std::map<PeerId, PeerPlayerInfo> roster;
            for (const PeerPlayerInfo& player : players)
                if (player.id != 0)
                    roster[player.id] = player;
            if (!complete || local == 0 || host == 0 || !roster.count(local) || !roster.count(host)) {
                m_state = State::Idle;
                enet_peer_disconnect(m_hostPeer, 0);
                m_hostPeer = nullptr;
                Push(Event::Outcome(ConnectOutcome::Failed));
                break;
            }
            m_localId = local;
            m_hostId = host;
            m_roster = roster;
            m_state = State::Joined;
            for (auto& [id, player] : m_roster)
                Push(Event::Of(Event::PlayerCreated, player));
            Push(Event::Outcome(ConnectOutcome::Connected));
        }
        break;
    case kAdd:
        if (m_state == State::Joined) {
            PeerPlayerInfo player;
            if (ReadPlayer(in, player) && player.id != 0 && !m_roster.count(player.id)) {
                player.isLocal = false;
                player.isHost = false;
                m_roster[player.id] = player;
                Push(Event::Of(Event::PlayerCreated, player));
            }
        }
        break;
    case kRemove:
        if (m_state == State::Joined) {
            PeerId id = 0;
            bool read = in.ReadU32(id);
            auto player = m_roster.find(id);
            if (read && player != m_roster.end() && id != m_localId && id != m_hostId) {
                Push(Event::Of(Event::PlayerDestroyed, player->second));
                m_roster.erase(player);
            }
        }
        break;
    case kEnd:
        if (m_state == State::Joined)
            EndMembershipLocked();
        break;
    case kData:
        if (m_state == State::Joined) {
            PeerId sender = 0;
            if (!in.ReadU32(sender) || in.AtEnd() || !m_roster.count(sender))
                break;
            size_t payloadSize = in.Remaining();
            PushReceivedLocked(sender, in.ReadBytes(payloadSize), payloadSize);
        }
        break;
    default:
        break;
    }
}

} // namespace platform
