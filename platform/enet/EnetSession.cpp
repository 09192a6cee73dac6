// The ENet transport's shared machinery: set-up, sending, closing, the worker that services ENet, and the
// delivery of what it found.
#include "platform/enet/EnetSession.h"

#include "platform/enet/EnetBlockCache.h"
#include "platform/enet/EnetWireFormat.h"
#include "platform/system/FaultSignals.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {

using namespace enetwire;

namespace {

// A joiner's two slots: a new join can start while the slot of a refused one is still closing.
constexpr size_t kClientPeerSlots = 2;
constexpr uint32_t kCloseDrainMs = 300;
constexpr uint32_t kWorkerWaitMs = 1;

} // namespace

uint32_t EnetNowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool EnsureEnet() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        // Every ENet block comes from the block cache: a datagram's packet, bytes and command are freed
        // within the same look at the network, dozens at a time.
        ENetCallbacks callbacks{};
        callbacks.malloc = &EnetBlockAllocate;
        callbacks.free = &EnetBlockFree;
        ready = enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
        if (ready)
            std::atexit(enet_deinitialize);
    });
    return ready;
}

thread_local EnetSession* EnetSession::t_servicing = nullptr;

EnetSession::Event EnetSession::Event::Of(Kind kind) {
    Event event;
    event.kind = kind;
    return event;
}

EnetSession::Event EnetSession::Event::Of(Kind kind, const PeerPlayerInfo& player) {
    Event event = Of(kind);
    event.player = player;
    return event;
}

EnetSession::Event EnetSession::Event::Outcome(ConnectOutcome outcome) {
    Event event = Of(ConnectComplete);
    event.outcome = outcome;
    return event;
}

EnetSession::EnetSession(PeerSessionHandler& handler, const PeerSessionConfig& config)
    : m_handler(handler), m_config(config) {
    std::random_device device;
    m_nextId = (device() & 0x3FFFFFFFu) + 1;
    m_nextToken = device();
    m_random.seed((static_cast<uint64_t>(device()) << 32) | device());
}

EnetSession::~EnetSession() {
    Close();
}

bool EnetSession::SendTo(PeerId target, const uint8_t* data, size_t size, int options) {
    if (!data || size == 0)
        return false;
    std::lock_guard lock(m_lock);
    if (m_state != State::Hosting && m_state != State::Joined)
        return false;
    if (target != 0 && !m_roster.count(target))
        return false;
    bool loopback = target == m_localId || (target == 0 && !(options & kPeerSendNoLoopback));
    if (loopback) {
        Event& event = NewReceiveEventLocked(m_localId);
        event.bytes.assign(data, data + size);
    }
    if (target == m_localId)
        return true;
    if (m_state == State::Hosting) {
        ENetPeer* peers[kHostPeerSlots];
        size_t count = 0;
        for (auto& [peer, remote] : m_remotes)
            if (remote.id != 0 && (target == 0 || target == remote.id) && count < kHostPeerSlots)
                peers[count++] = peer;
        if (count > 0)
            if (ENetPacket* packet = DataPacket(kHostDataHeaderSize, data, size)) {
                WriteHostDataHeader(packet->data, m_localId);
                SendPacketLocked(packet, peers, count);
            }
    } else if (m_hostPeer) {
        if (ENetPacket* packet = DataPacket(kMemberDataHeaderSize, data, size)) {
            WriteMemberDataHeader(packet->data, target, options);
            SendPacketLocked(packet, &m_hostPeer, 1);
        }
    }
    if (options & kPeerSendHighPriority)
        enet_host_flush(m_host);
    return true;
}

void EnetSession::Flush() {
    std::lock_guard lock(m_lock);
    if (m_host)
        enet_host_flush(m_host);
}

void EnetSession::Close() {
    m_stop = true;
    bool onWorker = m_worker.joinable() && m_worker.get_id() == std::this_thread::get_id();
    if (onWorker)
        m_worker.detach();
    else if (m_worker.joinable())
        m_worker.join();
    std::vector<Event> farewell;
    {
        std::lock_guard lock(m_lock);
        m_events.clear();
        bool hadSession = m_state == State::Hosting || m_state == State::Joined;
        if (m_state == State::Hosting && m_host) {
            EndHostedSessionLocked();
        } else if ((m_state == State::Joined || m_state == State::Connecting) && m_hostPeer) {
            enet_peer_disconnect(m_hostPeer, 0);
            enet_host_flush(m_host);
            DrainPeersLocked();
        }
        if (hadSession)
            ReportEndLocked(farewell);
        if (m_state == State::Connecting)
            farewell.push_back(Event::Outcome(ConnectOutcome::Cancelled));
        DestroyHostLocked();
    }
    if (!onWorker)
        m_stop = false;
    Deliver(farewell);
}

PeerId EnetSession::NextId() {
    PeerId id = m_nextId++;
    if (id == 0)
        id = m_nextId++;
    return id;
}

bool EnetSession::EnsureClientHostLocked() {
    if (m_host)
        return true;
    m_host = enet_host_create(nullptr, kClientPeerSlots, kChannelCount, 0, 0);
    if (!m_host)
        return false;
    m_host->intercept = &EnetSession::Intercept;
    return true;
}

void EnetSession::DestroyHostLocked() {
    if (m_host)
        enet_host_destroy(m_host);
    m_host = nullptr;
    if (m_discovery != ENET_SOCKET_NULL)
        enet_socket_destroy(m_discovery);
    m_discovery = ENET_SOCKET_NULL;
    m_hostPeer = nullptr;
    m_remotes.clear();
    m_roster.clear();
    m_state = State::Idle;
    m_searching = false;
    m_localId = m_hostId = 0;
}

void EnetSession::DrainPeersLocked() {
    uint32_t start = EnetNowMs();
    ENetEvent event;
    while (m_host->connectedPeers != 0 && EnetNowMs() - start < kCloseDrainMs) {
        int result = enet_host_service(m_host, &event, 10);
        if (result < 0)
            break;
        if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
}

void EnetSession::ReportEndLocked(std::vector<Event>& out) {
    for (auto& [id, player] : m_roster)
        if (id != m_localId)
            out.push_back(Event::Of(Event::PlayerDestroyed, player));
    if (m_roster.count(m_localId))
        out.push_back(Event::Of(Event::PlayerDestroyed, m_roster[m_localId]));
    out.push_back(Event::Of(Event::Ended));
    m_roster.clear();
}

void EnetSession::SendControlLocked(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, kControlChannel, packet) != 0)
        enet_packet_destroy(packet);
}

ENetPacket* EnetSession::DataPacket(size_t headerSize, const uint8_t* payload, size_t size) {
    ENetPacket* packet = enet_packet_create(nullptr, headerSize + size, ENET_PACKET_FLAG_UNSEQUENCED);
    if (packet && size)
        std::memcpy(packet->data + headerSize, payload, size);
    return packet;
}

void EnetSession::SendPacketLocked(ENetPacket* packet, ENetPeer* const* peers, size_t count) {
    for (size_t i = 0; i < count; ++i)
        enet_peer_send(peers[i], kDataChannel, packet);
    if (packet->referenceCount == 0)
        enet_packet_destroy(packet);
}

// Under the lock, so that a handler starting a join from the worker never races the first start.
void EnetSession::StartWorkerLocked() {
    if (m_worker.joinable())
        return;
    m_stop = false;
    m_worker = std::thread([this] {
        InstallThreadSignalStack();
        Run();
    });
}

EnetSession::Event& EnetSession::NewReceiveEventLocked(PeerId sender) {
    Event& event = m_events.emplace_back();
    event.kind = Event::Receive;
    event.player.id = sender;
    return event;
}

void EnetSession::PushReceivedLocked(PeerId sender, const uint8_t* payload, size_t size) {
    Event& event = NewReceiveEventLocked(sender);
    if (m_receiving && payload >= m_receiving->data &&
        payload + size <= m_receiving->data + m_receiving->dataLength) {
        event.offset = static_cast<size_t>(payload - m_receiving->data);
        event.size = size;
        event.packet.reset(m_receiving);
        m_receiving = nullptr;
    } else {
        event.bytes.assign(payload, payload + size);
    }
}

void EnetSession::SocketsLocked(ENetSocket (&sockets)[2]) const {
    sockets[0] = m_host ? m_host->socket : ENET_SOCKET_NULL;
    sockets[1] = m_discovery;
}

void EnetSession::Run() {
    std::vector<Event> batch;
    while (!m_stop) {
        // While a caller services the network itself, and shortly after, the worker leaves it alone, and
        // leaves the transport's lock alone too: the caller takes it for every send.
        if (CallerServicing()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerWaitMs));
            continue;
        }
        ENetSocket sockets[2];
        {
            std::lock_guard lock(m_lock);
            SocketsLocked(sockets);
        }
        WaitForTraffic(sockets, kWorkerWaitMs);
        {
            std::lock_guard delivery(m_deliveryLock);
            {
                std::lock_guard lock(m_lock);
                if (CallerServicing())
                    continue;
                PumpLocked();
                batch.swap(m_events);
            }
            Deliver(batch);
        }
        batch.clear();
    }
}

void EnetSession::ServiceWhileWaiting(uint32_t timeoutMs, const std::function<bool()>& ready) {
    ENetSocket sockets[2];
    {
        // Whatever the worker took from ENet reaches the handler before ready is asked.
        std::lock_guard delivery(m_deliveryLock);
        std::lock_guard lock(m_lock);
        m_callerServicing = true;
        SocketsLocked(sockets);
    }
    if (!ready || !ready()) {
        // With no time to wait the network is looked at straight away: ENet's own receive finds what is
        // there.
        if (timeoutMs > 0)
            WaitForTraffic(sockets, timeoutMs);
        std::lock_guard delivery(m_deliveryLock);
        {
            std::lock_guard lock(m_lock);
            PumpLocked();
            m_callerBatch.swap(m_events);
        }
        Deliver(m_callerBatch);
        m_callerBatch.clear();
    }
    m_callerLeftMs = EnetNowMs();
    m_callerLeft = true;
    m_callerServicing = false;
}

bool EnetSession::CallerServicing() const {
    return m_callerServicing || (m_callerLeft && EnetNowMs() - m_callerLeftMs <= kCallerGraceMs);
}

// Sleeps until a socket is readable or the time passes; no lock is held, so sends go on. Waits on the
// descriptors with poll, not with ENet, whose calls all stay under the lock.
void EnetSession::WaitForTraffic(const ENetSocket (&sockets)[2], uint32_t timeoutMs) {
    pollfd fds[2];
    nfds_t count = 0;
    for (ENetSocket socket : sockets)
        if (socket != ENET_SOCKET_NULL)
            fds[count++] = pollfd{socket, POLLIN, 0};
    if (count == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    ::poll(fds, count, static_cast<int>(timeoutMs));
}

void EnetSession::PumpLocked() {
    t_servicing = this;
    PumpDiscoverySocketLocked();
    if (m_host) {
        ENetEvent event;
        while (m_host && enet_host_service(m_host, &event, 0) > 0)
            OnEnetEventLocked(event);
    }
    t_servicing = nullptr;
    PumpSearchLocked();
    if (m_host)
        enet_host_flush(m_host);
}

void EnetSession::OnEnetEventLocked(ENetEvent& event) {
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        if (m_state == State::Hosting)
            OnHostConnectLocked(event);
        else if (event.peer != m_hostPeer)
            enet_peer_disconnect_now(event.peer, 0);
        else if (m_state == State::Connecting)
            OnMemberConnectLocked();
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        m_receiving = event.packet;
        if (m_state == State::Hosting)
            OnHostReceiveLocked(event.peer, event.packet->data, event.packet->dataLength);
        else if (event.peer == m_hostPeer)
            OnMemberReceiveLocked(event.packet->data, event.packet->dataLength);
        if (m_receiving)
            enet_packet_destroy(m_receiving);
        m_receiving = nullptr;
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (m_state == State::Hosting)
            OnHostDisconnectLocked(event.peer);
        else if (event.peer == m_hostPeer)
            OnMemberDisconnectLocked(event.data);
        break;
    case ENET_EVENT_TYPE_NONE:
        break;
    }
}

void EnetSession::Deliver(std::vector<Event>& events) {
    for (Event& event : events) {
        switch (event.kind) {
        case Event::HostFound:
            m_handler.OnHostFound(event.found);
            break;
        case Event::SearchEnded:
            m_handler.OnSearchEnded();
            break;
        case Event::JoinRequest: {
            // The new player is reported before the next request is decided, so that two joiners arriving
            // together are counted one after the other.
            bool accept = m_handler.OnJoinRequest(event.player);
            std::vector<Event> admitted;
            {
                std::lock_guard lock(m_lock);
                ApplyJoinDecisionLocked(event.peer, event.token, event.player, accept);
                admitted.swap(m_events);
            }
            Deliver(admitted);
            break;
        }
        case Event::ConnectComplete:
            m_handler.OnConnectComplete(event.outcome);
            break;
        case Event::PlayerCreated:
            m_handler.OnPlayerCreated(event.player);
            break;
        case Event::PlayerDestroyed:
            m_handler.OnPlayerDestroyed(event.player.id);
            break;
        case Event::Receive:
            if (event.packet)
                m_handler.OnReceive(event.player.id, event.packet->data + event.offset, event.size);
            else
                m_handler.OnReceive(event.player.id, event.bytes.data(), event.bytes.size());
            event.packet.reset();
            break;
        case Event::Ended:
            m_handler.OnSessionTerminated();
            break;
        }
    }
    if (!events.empty())
        m_handler.OnDeliveryDone();
}

} // namespace platform
