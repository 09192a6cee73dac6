// The peer-session transport on ENet. The host admits joiners, keeps the roster and relays datagrams
// between them, so every machine sees every player while each joiner keeps a single ENet connection; the
// session therefore ends when the host leaves. Host searches travel as raw UDP datagrams that ENet's
// intercept hook takes off the session socket (and, for LAN broadcast, off a discovery socket).
#include "platform/net/EnetPeerSession.h"

#include "platform/FaultSignals.h"

#include <enet/enet.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace platform {

namespace {

constexpr uint8_t kQueryMagic[4] = {'K', 'V', 'Q', '1'};
constexpr uint8_t kAnswerMagic[4] = {'K', 'V', 'A', '1'};
constexpr size_t kMaxText = 255;
// More ENet slots than the game ever admits, so that a refused joiner always gets its answer: ENet itself
// ignores a connection silently when no slot is free.
constexpr size_t kHostPeerSlots = 32;
constexpr uint8_t kControlChannel = 0;
constexpr uint8_t kDataChannel = 1;
constexpr size_t kChannelCount = 2;
constexpr uint32_t kConnectMagic = 0x4B564E31u;
constexpr uint32_t kDefaultRetryMs = 500;
constexpr uint32_t kCloseDrainMs = 300;
constexpr uint32_t kWorkerWaitMs = 1;
// A peer that has not answered for this long is dropped.
constexpr uint32_t kPeerTimeoutMinimumMs = 2000;
constexpr uint32_t kPeerTimeoutMaximumMs = 5000;

enum MessageType : uint8_t {
    kHello = 1,   // joiner -> host: application id, name, data
    kRefuse = 2,  // host -> joiner: reason
    kWelcome = 3, // host -> joiner: your id, host id, roster
    kAdd = 4,     // host -> members: one new player
    kRemove = 5,  // host -> members: one player left
    kEnd = 6,     // host -> members: the session is over
    kData = 7,    // joiner -> host: target, options, payload; host -> joiner: sender, payload
};

enum RefuseReason : uint8_t { kRefuseFull = 1, kRefuseRejected = 2 };

uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool EnsureEnet() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = enet_initialize() == 0;
        if (ready)
            std::atexit(enet_deinitialize);
    });
    return ready;
}

class Writer {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void Raw(const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); }
    void Text(const std::string& text) {
        size_t size = text.size() < kMaxText ? text.size() : kMaxText;
        U8(static_cast<uint8_t>(size));
        Raw(reinterpret_cast<const uint8_t*>(text.data()), size);
    }
    std::vector<uint8_t> bytes;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Ok() const { return m_ok; }
    size_t Remaining() const { return m_ok ? m_size - m_pos : 0; }
    const uint8_t* Here() const { return m_data + m_pos; }
    uint8_t U8() {
        if (!Need(1))
            return 0;
        return m_data[m_pos++];
    }
    uint16_t U16() {
        uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (U8() << 8));
    }
    uint32_t U32() {
        uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
    uint64_t U64() {
        uint64_t lo = U32();
        return lo | (static_cast<uint64_t>(U32()) << 32);
    }
    bool Raw(uint8_t* out, size_t size) {
        if (!Need(size))
            return false;
        std::memcpy(out, m_data + m_pos, size);
        m_pos += size;
        return true;
    }
    std::string Text() {
        size_t size = U8();
        if (!Need(size))
            return {};
        std::string text(reinterpret_cast<const char*>(m_data + m_pos), size);
        m_pos += size;
        return text;
    }

private:
    bool Need(size_t size) {
        if (!m_ok || m_size - m_pos < size)
            m_ok = false;
        return m_ok;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

struct Event {
    enum Kind {
        HostFound,
        SearchEnded,
        JoinRequest,
        ConnectComplete,
        PlayerCreated,
        PlayerDestroyed,
        Receive,
        Ended
    };
    Kind kind = Ended;
    FoundSession found;
    PeerPlayerInfo player;
    ConnectOutcome outcome = ConnectOutcome::Failed;
    std::vector<uint8_t> bytes;
    ENetPeer* peer = nullptr;
    uint32_t token = 0;

    static Event Of(Kind kind) {
        Event event;
        event.kind = kind;
        return event;
    }
    static Event Of(Kind kind, const PeerPlayerInfo& player) {
        Event event = Of(kind);
        event.player = player;
        return event;
    }
    static Event Outcome(ConnectOutcome outcome) {
        Event event = Of(ConnectComplete);
        event.outcome = outcome;
        return event;
    }
};

// What the host knows of one ENet connection.
struct Remote {
    uint32_t token = 0;
    bool helloSeen = false;
    PeerId id = 0; // 0 until admitted
};

class EnetPeerSession;
thread_local EnetPeerSession* t_servicing = nullptr;

class EnetPeerSession final : public PeerSession {
public:
    EnetPeerSession(PeerSessionHandler& handler, const PeerSessionConfig& config)
        : m_handler(handler), m_config(config) {
        std::random_device device;
        m_nextId = (device() & 0x3FFFFFFFu) + 1;
        m_nextToken = device();
        m_random.seed((static_cast<uint64_t>(device()) << 32) | device());
    }
    ~EnetPeerSession() override { Close(); }

    bool Host(uint16_t port, const std::string& sessionName, int maxPlayers) override {
        {
            std::lock_guard lock(m_lock);
            if (m_host || !EnsureEnet())
                return false;
            ENetAddress address{};
            address.host = ENET_HOST_ANY;
            address.port = port;
            m_host = enet_host_create(&address, kHostPeerSlots, kChannelCount, 0, 0);
            if (!m_host)
                return false;
            m_host->intercept = &EnetPeerSession::Intercept;
            if (m_config.provider == PeerProvider::LanBroadcast && !OpenDiscoverySocket()) {
                DestroyHostLocked();
                return false;
            }
            m_state = State::Hosting;
            m_instanceId = m_random() | 1;
            m_sessionName = sessionName.substr(0, kMaxText);
            m_maxPlayers = maxPlayers;
            m_localId = m_hostId = NextId();
            PeerPlayerInfo self{m_localId, Clip(m_config.playerName), Clip(m_config.playerData), true, true};
            m_roster[m_localId] = self;
            Push(Event::Of(Event::PlayerCreated, self));
            StartWorkerLocked();
        }
        return true;
    }

    bool StartSearch(const std::string& address, uint16_t port, uint32_t retryMs,
                     uint32_t timeoutMs) override {
        {
            std::lock_guard lock(m_lock);
            if (m_state != State::Idle || !EnsureEnet())
                return false;
            ENetAddress target{};
            bool broadcast = m_config.provider == PeerProvider::LanBroadcast || address.empty();
            if (m_config.provider == PeerProvider::Udp) {
                if (address.empty())
                    target.host = ENET_HOST_TO_NET_32(m_config.broadcastIpv4);
                else if (enet_address_set_host(&target, address.c_str()) != 0)
                    return false;
                target.port = port;
            } else {
                target.host = ENET_HOST_TO_NET_32(m_config.broadcastIpv4);
                target.port = m_config.discoveryPort;
            }
            if (!EnsureClientHostLocked())
                return false;
            if (broadcast)
                enet_socket_set_option(m_host->socket, ENET_SOCKOPT_BROADCAST, 1);
            m_searchTarget = target;
            m_searching = true;
            m_searchRetryMs = retryMs ? retryMs : kDefaultRetryMs;
            uint32_t now = NowMs();
            m_searchDeadline = timeoutMs ? now + timeoutMs : 0;
            m_searchHasDeadline = timeoutMs != 0;
            SendQueryLocked();
            m_nextQuery = now + m_searchRetryMs;
            StartWorkerLocked();
        }
        return true;
    }

    bool ResolveAddress(const std::string& name, uint32_t& ipv4) override {
        // Outside the lock: a name lookup may take a while, and the worker must go on meanwhile.
        ENetAddress address{};
        if (name.empty() || enet_address_set_host(&address, name.c_str()) != 0)
            return false;
        ipv4 = ENET_NET_TO_HOST_32(address.host);
        return true;
    }

    void CancelSearch() override {
        std::lock_guard lock(m_lock);
        m_searching = false;
    }

    bool Connect(const FoundSession& session) override {
        {
            std::lock_guard lock(m_lock);
            if (m_state != State::Idle || !EnsureEnet() || !EnsureClientHostLocked())
                return false;
            ENetAddress address{};
            address.host = ENET_HOST_TO_NET_32(session.address.ipv4);
            address.port = session.address.port;
            m_hostPeer = enet_host_connect(m_host, &address, kChannelCount, kConnectMagic);
            if (!m_hostPeer)
                return false;
            enet_peer_timeout(m_hostPeer, 0, kPeerTimeoutMinimumMs, kPeerTimeoutMaximumMs);
            m_enetConnected = false;
            m_state = State::Connecting;
            enet_host_flush(m_host);
            StartWorkerLocked();
        }
        return true;
    }

    bool SendTo(PeerId target, const uint8_t* data, size_t size, int options) override {
        if (!data || size == 0)
            return false;
        std::lock_guard lock(m_lock);
        if (m_state != State::Hosting && m_state != State::Joined)
            return false;
        if (target != 0 && !m_roster.count(target))
            return false;
        bool loopback = target == m_localId || (target == 0 && !(options & kPeerSendNoLoopback));
        if (loopback) {
            Event event = Event::Of(Event::Receive);
            event.player.id = m_localId;
            event.bytes.assign(data, data + size);
            Push(std::move(event));
        }
        if (target == m_localId)
            return true;
        if (m_state == State::Hosting) {
            Writer packet;
            packet.U8(kData);
            packet.U32(m_localId);
            packet.Raw(data, size);
            for (auto& [peer, remote] : m_remotes)
                if (remote.id != 0 && (target == 0 || target == remote.id))
                    SendDataLocked(peer, packet.bytes);
        } else {
            Writer packet;
            packet.U8(kData);
            packet.U32(target);
            packet.U8(static_cast<uint8_t>(options));
            packet.Raw(data, size);
            if (m_hostPeer)
                SendDataLocked(m_hostPeer, packet.bytes);
        }
        if (options & kPeerSendHighPriority)
            enet_host_flush(m_host);
        return true;
    }

    void Flush() override {
        std::lock_guard lock(m_lock);
        if (m_host)
            enet_host_flush(m_host);
    }

    void Close() override {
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
                Writer end;
                end.U8(kEnd);
                for (auto& [peer, remote] : m_remotes) {
                    if (remote.id != 0)
                        SendControlLocked(peer, end.bytes);
                    enet_peer_disconnect_later(peer, 0);
                }
                enet_host_flush(m_host);
                DrainLocked([this] { return m_host->connectedPeers == 0; });
            } else if ((m_state == State::Joined || m_state == State::Connecting) && m_hostPeer) {
                enet_peer_disconnect(m_hostPeer, 0);
                enet_host_flush(m_host);
                DrainLocked([this] { return m_host->connectedPeers == 0; });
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

private:
    enum class State { Idle, Connecting, Joined, Ended, Hosting };

    static int Intercept(ENetHost* host, ENetEvent*) {
        EnetPeerSession* self = t_servicing;
        if (!self || host != self->m_host)
            return 0;
        return self->OnRawDatagram(host->socket, host->receivedAddress, host->receivedData,
                                   host->receivedDataLength)
                   ? 1
                   : 0;
    }

    static std::string Clip(const std::string& text) { return text.substr(0, kMaxText); }

    PeerId NextId() {
        PeerId id = m_nextId++;
        if (id == 0)
            id = m_nextId++;
        return id;
    }

    void Push(Event event) { m_events.push_back(std::move(event)); }

    bool EnsureClientHostLocked() {
        if (m_host)
            return true;
        // Two slots: a new join can start while the slot of a refused one is still closing.
        m_host = enet_host_create(nullptr, 2, kChannelCount, 0, 0);
        if (!m_host)
            return false;
        m_host->intercept = &EnetPeerSession::Intercept;
        return true;
    }

    bool OpenDiscoverySocket() {
        m_discovery = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (m_discovery == ENET_SOCKET_NULL)
            return false;
        enet_socket_set_option(m_discovery, ENET_SOCKOPT_REUSEADDR, 1);
        enet_socket_set_option(m_discovery, ENET_SOCKOPT_NONBLOCK, 1);
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        address.port = m_config.discoveryPort;
        if (enet_socket_bind(m_discovery, &address) != 0) {
            enet_socket_destroy(m_discovery);
            m_discovery = ENET_SOCKET_NULL;
            return false;
        }
        return true;
    }

    void DestroyHostLocked() {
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

    template <class Done> void DrainLocked(Done done) {
        uint32_t start = NowMs();
        ENetEvent event;
        while (!done() && NowMs() - start < kCloseDrainMs) {
            int result = enet_host_service(m_host, &event, 10);
            if (result < 0)
                break;
            if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }

    // Every player's departure, then the end of the session; the roster is emptied.
    void ReportEndLocked(std::vector<Event>& out) {
        for (auto& [id, player] : m_roster)
            if (id != m_localId)
                out.push_back(Event::Of(Event::PlayerDestroyed, player));
        if (m_roster.count(m_localId))
            out.push_back(Event::Of(Event::PlayerDestroyed, m_roster[m_localId]));
        out.push_back(Event::Of(Event::Ended));
        m_roster.clear();
    }

    void SendQueryLocked() {
        Writer query;
        query.Raw(kQueryMagic, 4);
        query.Raw(m_config.applicationId.data(), m_config.applicationId.size());
        ENetBuffer buffer{query.bytes.data(), query.bytes.size()};
        enet_socket_send(m_host->socket, &m_searchTarget, &buffer, 1);
    }

    // Takes search queries and answers off a socket; false for anything else (ENet's own datagrams).
    bool OnRawDatagram(ENetSocket socket, const ENetAddress& from, const uint8_t* data, size_t size) {
        if (size < 4 || (std::memcmp(data, kQueryMagic, 4) != 0 && std::memcmp(data, kAnswerMagic, 4) != 0))
            return false;
        Reader reader(data + 4, size - 4);
        ApplicationId application{};
        if (!reader.Raw(application.data(), application.size()) || application != m_config.applicationId)
            return true;
        if (std::memcmp(data, kQueryMagic, 4) == 0) {
            if (m_state != State::Hosting)
                return true;
            Writer answer;
            answer.Raw(kAnswerMagic, 4);
            answer.Raw(m_config.applicationId.data(), m_config.applicationId.size());
            answer.U64(m_instanceId);
            // 0: connect where this answer came from; an answer from the discovery socket names the port.
            answer.U16(socket == m_discovery ? m_host->address.port : 0);
            answer.Text(m_sessionName);
            ENetBuffer buffer{answer.bytes.data(), answer.bytes.size()};
            enet_socket_send(socket, &from, &buffer, 1);
            return true;
        }
        if (!m_searching)
            return true;
        Event event = Event::Of(Event::HostFound);
        event.found.instanceId = reader.U64();
        event.found.address.port = reader.U16();
        event.found.sessionName = reader.Text();
        event.found.address.ipv4 = ENET_NET_TO_HOST_32(from.host);
        if (event.found.address.port == 0)
            event.found.address.port = from.port;
        if (reader.Ok())
            Push(std::move(event));
        return true;
    }

    void SendControlLocked(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(peer, kControlChannel, packet) != 0)
            enet_packet_destroy(packet);
    }

    void SendDataLocked(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_UNSEQUENCED);
        if (packet && enet_peer_send(peer, kDataChannel, packet) != 0)
            enet_packet_destroy(packet);
    }

    static void WritePlayer(Writer& out, const PeerPlayerInfo& player) {
        out.U32(player.id);
        out.U8(player.isHost ? 1 : 0);
        out.Text(player.name);
        out.Text(player.data);
    }

    static PeerPlayerInfo ReadPlayer(Reader& in) {
        PeerPlayerInfo player;
        player.id = in.U32();
        player.isHost = in.U8() != 0;
        player.name = in.Text();
        player.data = in.Text();
        return player;
    }

    // Under the lock, so that a handler starting a join from the worker never races the first start.
    void StartWorkerLocked() {
        if (m_worker.joinable())
            return;
        m_stop = false;
        m_worker = std::thread([this] {
            InstallThreadSignalStack();
            Run();
        });
    }

    void Run() {
        std::vector<Event> batch;
        while (!m_stop) {
            ENetSocket sockets[2];
            {
                std::lock_guard lock(m_lock);
                sockets[0] = m_host ? m_host->socket : ENET_SOCKET_NULL;
                sockets[1] = m_discovery;
            }
            WaitForTraffic(sockets);
            {
                std::lock_guard lock(m_lock);
                PumpLocked();
                batch.swap(m_events);
            }
            Deliver(batch);
            batch.clear();
        }
    }

    // Sleeps until a socket is readable or a millisecond passes; no lock is held, so sends go on.
    // Waits on the descriptors with poll, not with ENet, whose calls all stay under the lock.
    static void WaitForTraffic(const ENetSocket (&sockets)[2]) {
        pollfd fds[2];
        nfds_t count = 0;
        for (ENetSocket socket : sockets)
            if (socket != ENET_SOCKET_NULL)
                fds[count++] = pollfd{socket, POLLIN, 0};
        if (count == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerWaitMs));
            return;
        }
        ::poll(fds, count, static_cast<int>(kWorkerWaitMs));
    }

    void PumpLocked() {
        t_servicing = this;
        if (m_discovery != ENET_SOCKET_NULL) {
            uint8_t datagram[512];
            for (;;) {
                ENetAddress from{};
                ENetBuffer buffer{datagram, sizeof datagram};
                int received = enet_socket_receive(m_discovery, &from, &buffer, 1);
                if (received <= 0)
                    break;
                OnRawDatagram(m_discovery, from, datagram, static_cast<size_t>(received));
            }
        }
        if (m_host) {
            ENetEvent event;
            while (m_host && enet_host_service(m_host, &event, 0) > 0)
                OnEnetEventLocked(event);
        }
        t_servicing = nullptr;
        if (m_searching && m_host) {
            uint32_t now = NowMs();
            if (m_searchHasDeadline && static_cast<int32_t>(now - m_searchDeadline) >= 0) {
                m_searching = false;
                Push(Event::Of(Event::SearchEnded));
            } else if (static_cast<int32_t>(now - m_nextQuery) >= 0) {
                SendQueryLocked();
                m_nextQuery = now + m_searchRetryMs;
            }
        }
        if (m_host)
            enet_host_flush(m_host);
    }

    void OnEnetEventLocked(ENetEvent& event) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (m_state == State::Hosting) {
                if (event.data != kConnectMagic) {
                    enet_peer_disconnect_now(event.peer, 0);
                    break;
                }
                enet_peer_timeout(event.peer, 0, kPeerTimeoutMinimumMs, kPeerTimeoutMaximumMs);
                m_remotes[event.peer] = Remote{m_nextToken++, false, 0};
            } else if (event.peer != m_hostPeer) {
                enet_peer_disconnect_now(event.peer, 0);
            } else if (m_state == State::Connecting) {
                m_enetConnected = true;
                Writer hello;
                hello.U8(kHello);
                hello.Raw(m_config.applicationId.data(), m_config.applicationId.size());
                hello.Text(m_config.playerName);
                hello.Text(m_config.playerData);
                SendControlLocked(m_hostPeer, hello.bytes);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (m_state == State::Hosting)
                OnHostReceiveLocked(event.peer, event.packet->data, event.packet->dataLength);
            else if (event.peer == m_hostPeer)
                OnMemberReceiveLocked(event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (m_state == State::Hosting) {
                auto found = m_remotes.find(event.peer);
                if (found == m_remotes.end())
                    break;
                PeerId id = found->second.id;
                m_remotes.erase(found);
                if (id != 0)
                    RemovePlayerLocked(id);
            } else if (event.peer == m_hostPeer) {
                m_hostPeer = nullptr;
                if (m_state == State::Connecting) {
                    m_state = State::Idle;
                    Push(Event::Outcome(m_enetConnected ? ConnectOutcome::Failed
                                                        : ConnectOutcome::NotReachable));
                } else if (m_state == State::Joined) {
                    EndMembershipLocked();
                }
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }

    void EndMembershipLocked() {
        std::vector<Event> end;
        ReportEndLocked(end);
        for (Event& event : end)
            Push(std::move(event));
        m_state = State::Ended;
    }

    void RemovePlayerLocked(PeerId id) {
        auto player = m_roster.find(id);
        if (player == m_roster.end())
            return;
        Push(Event::Of(Event::PlayerDestroyed, player->second));
        m_roster.erase(player);
        Writer remove;
        remove.U8(kRemove);
        remove.U32(id);
        for (auto& [peer, remote] : m_remotes)
            if (remote.id != 0)
                SendControlLocked(peer, remove.bytes);
    }

    void RefuseLocked(ENetPeer* peer, RefuseReason reason) {
        Writer refuse;
        refuse.U8(kRefuse);
        refuse.U8(reason);
        SendControlLocked(peer, refuse.bytes);
        enet_peer_disconnect_later(peer, 0);
    }

    bool SessionFullLocked() const {
        return m_maxPlayers > 0 && m_roster.size() >= static_cast<size_t>(m_maxPlayers);
    }

    void OnHostReceiveLocked(ENetPeer* peer, const uint8_t* data, size_t size) {
        auto found = m_remotes.find(peer);
        if (found == m_remotes.end() || size < 1)
            return;
        Remote& remote = found->second;
        Reader in(data + 1, size - 1);
        if (data[0] == kHello && !remote.helloSeen) {
            remote.helloSeen = true;
            ApplicationId application{};
            in.Raw(application.data(), application.size());
            PeerPlayerInfo joiner;
            joiner.name = in.Text();
            joiner.data = in.Text();
            if (!in.Ok() || application != m_config.applicationId) {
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
            PeerId target = in.U32();
            in.U8();
            if (!in.Ok() || in.Remaining() == 0)
                return;
            RelayLocked(remote.id, peer, target, in.Here(), in.Remaining());
        }
    }

    // A joiner's datagram: kept by the host when it is the target, passed on to every other target.
    void RelayLocked(PeerId sender, ENetPeer* from, PeerId target, const uint8_t* payload, size_t size) {
        if (target != 0 && !m_roster.count(target))
            return;
        if (target == 0 || target == m_localId) {
            Event event = Event::Of(Event::Receive);
            event.player.id = sender;
            event.bytes.assign(payload, payload + size);
            Push(std::move(event));
        }
        if (target == m_localId)
            return;
        Writer packet;
        packet.U8(kData);
        packet.U32(sender);
        packet.Raw(payload, size);
        for (auto& [peer, remote] : m_remotes)
            if (remote.id != 0 && peer != from && (target == 0 || target == remote.id))
                SendDataLocked(peer, packet.bytes);
    }

    void ApplyJoinDecisionLocked(ENetPeer* peer, uint32_t token, PeerPlayerInfo joiner, bool accept) {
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
        Writer welcome;
        welcome.U8(kWelcome);
        welcome.U32(joiner.id);
        welcome.U32(m_localId);
        welcome.U8(static_cast<uint8_t>(m_roster.size()));
        for (auto& [id, player] : m_roster)
            WritePlayer(welcome, player);
        SendControlLocked(peer, welcome.bytes);
        Writer add;
        add.U8(kAdd);
        WritePlayer(add, joiner);
        for (auto& [otherPeer, remote] : m_remotes)
            if (remote.id != 0 && otherPeer != peer)
                SendControlLocked(otherPeer, add.bytes);
        Push(Event::Of(Event::PlayerCreated, joiner));
        enet_host_flush(m_host);
    }

    void OnMemberReceiveLocked(const uint8_t* data, size_t size) {
        if (size < 1)
            return;
        Reader in(data + 1, size - 1);
        switch (data[0]) {
        case kRefuse:
            if (m_state == State::Connecting) {
                uint8_t reason = in.U8();
                m_state = State::Idle;
                m_hostPeer = nullptr;
                Push(Event::Outcome(reason == kRefuseFull ? ConnectOutcome::SessionFull
                                                          : ConnectOutcome::Refused));
            }
            break;
        case kWelcome:
            if (m_state == State::Connecting) {
                PeerId local = in.U32();
                PeerId host = in.U32();
                size_t count = in.U8();
                std::map<PeerId, PeerPlayerInfo> roster;
                for (size_t i = 0; i < count && in.Ok(); ++i) {
                    PeerPlayerInfo player = ReadPlayer(in);
                    player.isLocal = player.id == local;
                    player.isHost = player.id == host;
                    if (player.id != 0)
                        roster[player.id] = player;
                }
                if (!in.Ok() || local == 0 || host == 0 || !roster.count(local) || !roster.count(host)) {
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
                PeerPlayerInfo player = ReadPlayer(in);
                if (in.Ok() && player.id != 0 && !m_roster.count(player.id)) {
                    player.isLocal = false;
                    player.isHost = false;
                    m_roster[player.id] = player;
                    Push(Event::Of(Event::PlayerCreated, player));
                }
            }
            break;
        case kRemove:
            if (m_state == State::Joined) {
                PeerId id = in.U32();
                auto player = m_roster.find(id);
                if (in.Ok() && player != m_roster.end() && id != m_localId && id != m_hostId) {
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
                PeerId sender = in.U32();
                if (!in.Ok() || in.Remaining() == 0 || !m_roster.count(sender))
                    break;
                Event event = Event::Of(Event::Receive);
                event.player.id = sender;
                event.bytes.assign(in.Here(), in.Here() + in.Remaining());
                Push(std::move(event));
            }
            break;
        default:
            break;
        }
    }

    void Deliver(std::vector<Event>& events) {
        for (Event& event : events) {
            switch (event.kind) {
            case Event::HostFound:
                m_handler.OnHostFound(event.found);
                break;
            case Event::SearchEnded:
                m_handler.OnSearchEnded();
                break;
            case Event::JoinRequest: {
                // The new player is reported before the next request is decided, so that two joiners
                // arriving together are counted one after the other.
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
                m_handler.OnReceive(event.player.id, event.bytes.data(), event.bytes.size());
                break;
            case Event::Ended:
                m_handler.OnSessionTerminated();
                break;
            }
        }
    }

    PeerSessionHandler& m_handler;
    const PeerSessionConfig m_config;

    // Guards every ENet call and everything below; never held while the handler runs.
    std::mutex m_lock;
    ENetHost* m_host = nullptr;
    ENetSocket m_discovery = ENET_SOCKET_NULL;
    State m_state = State::Idle;
    bool m_searching = false;
    bool m_searchHasDeadline = false;
    ENetAddress m_searchTarget{};
    uint32_t m_searchRetryMs = kDefaultRetryMs;
    uint32_t m_searchDeadline = 0;
    uint32_t m_nextQuery = 0;
    ENetPeer* m_hostPeer = nullptr;
    bool m_enetConnected = false;
    PeerId m_localId = 0;
    PeerId m_hostId = 0;
    uint64_t m_instanceId = 0;
    std::string m_sessionName;
    int m_maxPlayers = 0;
    std::map<PeerId, PeerPlayerInfo> m_roster;
    std::map<ENetPeer*, Remote> m_remotes;
    PeerId m_nextId = 1;
    uint32_t m_nextToken = 0;
    std::mt19937_64 m_random;
    std::vector<Event> m_events;

    std::thread m_worker;
    std::atomic<bool> m_stop{false};
};

} // namespace

std::unique_ptr<PeerSession> CreateEnetPeerSession(PeerSessionHandler& handler,
                                                   const PeerSessionConfig& config) {
    return std::make_unique<EnetPeerSession>(handler, config);
}

} // namespace platform
