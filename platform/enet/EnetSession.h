// EnetSession: the peer-session transport on ENet (CreateEnetPeerSession makes it). The host admits
// joiners, keeps the roster and relays datagrams between them, so every machine sees every player while each
// joiner keeps a single ENet connection; the session therefore ends when the host leaves. Host searches
// travel as raw UDP datagrams that ENet's intercept hook takes off the session socket (and, for LAN
// broadcast, off a discovery socket). The wire format is in EnetWireFormat.h.
//
// One worker thread services ENet; everything it finds becomes an Event, delivered to the handler with no
// lock held. The class is split by aspect: EnetSession.cpp (set-up, sending, closing, the worker),
// EnetSession_host.cpp (hosting, admission, relay), EnetSession_join.cpp (the joining side) and
// EnetSession_discovery.cpp (host searches).
#pragma once

#include "platform/net/PeerSession.h"

#include <enet/enet.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace platform {

class EnetSession final : public PeerSession {
public:
    EnetSession(PeerSessionHandler& handler, const PeerSessionConfig& config);
    ~EnetSession() override;

    bool Host(uint16_t port, const std::string& sessionName, int maxPlayers) override;
    bool StartSearch(const std::string& address, uint16_t port, uint32_t retryMs,
                     uint32_t timeoutMs) override;
    bool ResolveAddress(const std::string& name, uint32_t& ipv4) override;
    void CancelSearch() override;
    bool Connect(const FoundSession& session) override;
    bool SendTo(PeerId target, const uint8_t* data, size_t size, int options) override;
    void Flush() override;
    void ServiceWhileWaiting(uint32_t timeoutMs, const std::function<bool()>& ready) override;
    void Close() override;

private:
    enum class State { Idle, Connecting, Joined, Ended, Hosting };
    // ENet connections a host keeps at most: more than the game ever admits, so that a refused joiner always
    // gets its answer (ENet itself ignores a connection silently when no slot is free).
    static constexpr size_t kHostPeerSlots = 32;
    // A search query is sent again this often unless the caller says.
    static constexpr uint32_t kDefaultRetryMs = 500;
    // A peer (a joiner, or the host a joiner is connected to) that has not answered for this long is gone.
    static constexpr uint32_t kPeerTimeoutMinimumMs = 2000;
    static constexpr uint32_t kPeerTimeoutMaximumMs = 5000;
    static constexpr uint32_t kCallerGraceMs = 2;

    struct PacketDestroyer {
        void operator()(ENetPacket* packet) const { enet_packet_destroy(packet); }
    };
    // What the worker found, for the handler.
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
        // A received datagram: size bytes at offset in the ENet packet it came in (the event owns the
        // packet), or the bytes themselves.
        std::vector<uint8_t> bytes;
        std::unique_ptr<ENetPacket, PacketDestroyer> packet;
        size_t offset = 0;
        size_t size = 0;
        ENetPeer* peer = nullptr;
        uint32_t token = 0;

        static Event Of(Kind kind);
        static Event Of(Kind kind, const PeerPlayerInfo& player);
        static Event Outcome(ConnectOutcome outcome);
    };

    // What the host knows of one ENet connection.
    struct Remote {
        uint32_t token = 0;
        bool helloSeen = false;
        PeerId id = 0; // 0 until admitted
    };

    // EnetSession.cpp: the shared machinery.
    PeerId NextId();
    void Push(Event event) { m_events.push_back(std::move(event)); }
    // A received datagram's event, made in place at the end of the events (one for every datagram: no
    // temporary to move).
    Event& NewReceiveEventLocked(PeerId sender);
    // A datagram for the handler from the player: its payload lies in the packet being received, which
    // the event takes over.
    void PushReceivedLocked(PeerId sender, const uint8_t* payload, size_t size);
    bool EnsureClientHostLocked();
    void DestroyHostLocked();
    // Services ENet (dropping what arrives) until no peer is connected or a short time has passed.
    void DrainPeersLocked();
    // Every player's departure, then the end of the session; the roster is emptied.
    void ReportEndLocked(std::vector<Event>& out);
    void SendControlLocked(ENetPeer* peer, const std::vector<uint8_t>& bytes);
    // A data message made in place in an ENet packet: the header's bytes, then the payload. Null when ENet
    // cannot make it.
    static ENetPacket* DataPacket(size_t headerSize, const uint8_t* payload, size_t size);
    // Sends the packet to each peer; destroys it when none took it.
    static void SendPacketLocked(ENetPacket* packet, ENetPeer* const* peers, size_t count);
    void StartWorkerLocked();
    void Run();
    // Sleeps until a socket is readable or timeoutMs passes.
    static void WaitForTraffic(const ENetSocket (&sockets)[2], uint32_t timeoutMs);
    void SocketsLocked(ENetSocket (&sockets)[2]) const;
    // Whether the worker leaves the network to a caller of ServiceWhileWaiting now.
    bool CallerServicing() const;
    void PumpLocked();
    void OnEnetEventLocked(ENetEvent& event);
    void Deliver(std::vector<Event>& events);

    // EnetSession_host.cpp: hosting, admission and relay.
    void OnHostConnectLocked(ENetEvent& event);
    void OnHostDisconnectLocked(ENetPeer* peer);
    void OnHostReceiveLocked(ENetPeer* peer, const uint8_t* data, size_t size);
    void RemovePlayerLocked(PeerId id);
    void RefuseLocked(ENetPeer* peer, uint8_t reason);
    bool SessionFullLocked() const;
    // A joiner's datagram: kept by the host when it is the target, passed on to every other target.
    void RelayLocked(PeerId sender, ENetPeer* from, PeerId target, const uint8_t* payload, size_t size);
    void ApplyJoinDecisionLocked(ENetPeer* peer, uint32_t token, PeerPlayerInfo joiner, bool accept);
    void EndHostedSessionLocked();

    // EnetSession_join.cpp: the joining side.
    void OnMemberConnectLocked();
    void OnMemberDisconnectLocked(uint32_t data);
    bool ConnectPeerLocked();
    void OnMemberReceiveLocked(const uint8_t* data, size_t size);
    void EndMembershipLocked();

    // EnetSession_discovery.cpp: host searches.
    static int Intercept(ENetHost* host, ENetEvent* event);
    bool OpenDiscoverySocket();
    void SendQueryLocked();
    // Takes search queries and answers off a socket; false for anything else (ENet's own datagrams).
    bool OnRawDatagram(ENetSocket socket, const ENetAddress& from, const uint8_t* data, size_t size);
    void PumpDiscoverySocketLocked();
    void PumpSearchLocked();

    // The session whose worker is servicing ENet on this thread, for the intercept hook.
    static thread_local EnetSession* t_servicing;

    PeerSessionHandler& m_handler;
    const PeerSessionConfig m_config;

    // Held by whichever thread services the network (the worker, or a caller in ServiceWhileWaiting) from
    // before it takes what ENet found until the handler has had it, so that reports keep their order.
    std::mutex m_deliveryLock;
    // Guards every ENet call and everything below; never held while the handler runs.
    std::mutex m_lock;
    // Set while a caller services the network itself, and when it last did; the worker sleeps meanwhile
    // and for kCallerGraceMs after, as the caller is likely to be back soon. Read without a lock; set by
    // the caller under the delivery lock when it arrives.
    std::atomic<bool> m_callerServicing{false};
    std::atomic<uint32_t> m_callerLeftMs{0};
    std::atomic<bool> m_callerLeft{false};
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
    ENetAddress m_hostAddress{}; // where the current attempt connects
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
    // The packet of the ENet event being handled, until a received datagram's event takes it.
    ENetPacket* m_receiving = nullptr;
    // What a caller in ServiceWhileWaiting delivers (kept for its capacity).
    std::vector<Event> m_callerBatch;

    std::thread m_worker;
    std::atomic<bool> m_stop{false};
};

// Milliseconds of a monotonic clock, for time limits.
uint32_t EnetNowMs();
// Initialises ENet once per process, with the block cache as its allocator; false when it cannot be. Every
// user of ENet in the process initialises it through this.
bool EnsureEnet();

} // namespace platform
