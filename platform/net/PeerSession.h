// The peer-session transport: one networked session of up to a handful of players that one machine hosts
// and the others join. It finds hosts, hosts and joins sessions, keeps the roster of every player of the
// session on every machine, and carries unreliable datagrams between players. Everything it reports
// arrives through a PeerSessionHandler, called on the transport's own worker thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// A player of a session. Never 0; unique within the session.
using PeerId = uint32_t;

// How hosts are found. Udp: the host is asked directly at an address and port. LanBroadcast: queries are
// broadcast on the local network to a fixed discovery port and any host there answers.
enum class PeerProvider { Udp, LanBroadcast };

// The outcome of a connection attempt.
enum class ConnectOutcome { Connected, SessionFull, Refused, NotReachable, Failed, Cancelled };

using ApplicationId = std::array<uint8_t, 16>;

struct PeerAddress {
    uint32_t ipv4 = 0; // host byte order: 127.0.0.1 is 0x7F000001
    uint16_t port = 0;
    // "a.b.c.d:port"
    std::string ToText() const;
};

// Parses "a.b.c.d" (a dotted IPv4 address, no name lookup) into host byte order. False when malformed.
bool ParseIpv4(const std::string& text, uint32_t& ipv4);

// An answer to a host search.
struct FoundSession {
    uint64_t instanceId = 0; // the same for every answer of one hosted session, different across sessions
    std::string sessionName; // empty when the host gave none
    PeerAddress address;     // where to connect
};

// A player of the roster.
struct PeerPlayerInfo {
    PeerId id = 0;
    std::string name;
    std::string data; // the player data given when the player hosted or joined (may be empty)
    bool isLocal = false;
    bool isHost = false;
};

// Receives what the transport reports. Every call comes from the transport's worker thread, never while
// the transport holds its own lock, so the handler may call back into the transport. The exceptions are
// the departures and the end of the session that Close reports: those arrive on the thread calling Close.
// Reports never overlap (each returns before the next is made), and every run of them ends with
// OnDeliveryDone.
class PeerSessionHandler {
public:
    virtual ~PeerSessionHandler() = default;
    // A host answered a search. Repeated searches give repeated answers from the same host.
    virtual void OnHostFound(const FoundSession& session) = 0;
    // A search with a time limit ran out. Not called when the search was cancelled.
    virtual void OnSearchEnded() = 0;
    // Hosting: a machine asks to join. Return true to admit it; a refused machine is told it was refused.
    virtual bool OnJoinRequest(const PeerPlayerInfo& joiner) = 0;
    // Joining: the outcome of Connect.
    virtual void OnConnectComplete(ConnectOutcome outcome) = 0;
    // A player is in the session; also reported for the local player and for every player already there
    // when this machine joins.
    virtual void OnPlayerCreated(const PeerPlayerInfo& player) = 0;
    // A player left, was dropped because it stopped answering, or the session ended.
    virtual void OnPlayerDestroyed(PeerId id) = 0;
    // A datagram from a player of the session (the local player for a datagram sent to oneself).
    virtual void OnReceive(PeerId sender, const uint8_t* data, size_t size) = 0;
    // The session is over for this machine: the host left, this machine was dropped, or Close was called.
    // Every player's departure has been reported before.
    virtual void OnSessionTerminated() = 0;
    // Ends a run of reports the transport delivered together (what one look at the network found), so
    // that a handler handing them to another thread can wake it once for all of them.
    virtual void OnDeliveryDone() {}
};

// Send options.
constexpr int kPeerSendHighPriority = 1;
constexpr int kPeerSendNoLoopback = 2;

// The port LAN-broadcast hosts listen on for queries unless the settings say otherwise.
constexpr uint16_t kDefaultDiscoveryPort = 52974;

// Settings of one transport object.
struct PeerSessionConfig {
    PeerProvider provider = PeerProvider::Udp;
    ApplicationId applicationId{};
    std::string playerName;
    std::string playerData;
    // LanBroadcast: where queries go, and the port hosts listen on for them.
    uint32_t broadcastIpv4 = 0xFFFFFFFFu;
    uint16_t discoveryPort = kDefaultDiscoveryPort;
};

class PeerSession {
public:
    virtual ~PeerSession() = default;

    // Hosts a session on the port (0: any free port; LanBroadcast hosts also listen for queries on the
    // discovery port). maxPlayers > 0 refuses joiners beyond that many players as "session full" without
    // asking the handler; 0 leaves every decision to OnJoinRequest. The local player is reported through
    // OnPlayerCreated. False when the port cannot be opened or a session is already open.
    virtual bool Host(uint16_t port, const std::string& sessionName, int maxPlayers) = 0;

    // Searches for hosts: Udp asks the host at address:port (an empty address broadcasts to that port),
    // LanBroadcast broadcasts to the discovery port (address and port are ignored). The query is sent again
    // every retryMs (0: every 500 ms) until timeoutMs passes (0: no limit) or the search is cancelled. False
    // when it cannot start.
    virtual bool StartSearch(const std::string& address, uint16_t port, uint32_t retryMs,
                             uint32_t timeoutMs) = 0;
    // Looks a host up by name or dotted IPv4 address, as a Udp search would; false when it does not
    // resolve (an empty name included). May wait for the name service.
    virtual bool ResolveAddress(const std::string& name, uint32_t& ipv4) = 0;
    virtual void CancelSearch() = 0;

    // Starts joining a found session; the outcome arrives as OnConnectComplete. False when it cannot start
    // (already hosting, joined or joining).
    virtual bool Connect(const FoundSession& session) = 0;

    // Sends one datagram to a player or, with target 0, to every player. Delivery is unreliable and
    // unordered. A high-priority datagram leaves at once; others wait at most a millisecond, or until Flush,
    // so that a burst shares network packets. A datagram for the local player (or for all, without
    // kPeerSendNoLoopback) comes back through OnReceive. False when there is no session, the target is not a
    // player or the size is 0.
    virtual bool SendTo(PeerId target, const uint8_t* data, size_t size, int options) = 0;
    // Sends every waiting datagram now.
    virtual void Flush() = 0;
    // For a caller with nothing to do until the network answers: waits until traffic arrives or timeoutMs
    // passes, then services the network on the calling thread, reporting what it found to the handler
    // there, in order with the worker's reports. Meanwhile the worker leaves the network to the caller.
    // ready is asked first, once every report the worker had in hand is delivered; when it holds, the call
    // returns at once. Must not be called from the handler. This default only waits.
    virtual void ServiceWhileWaiting(uint32_t timeoutMs, const std::function<bool()>& ready);

    // Leaves the session (a host ends it for everyone), cancels a search or a join, and stops the worker.
    // Reports the departure of every player and the end of the session before returning, when there was
    // one. Must not be called from the handler. The object can be used again afterwards.
    virtual void Close() = 0;
};

using PeerSessionFactory = std::unique_ptr<PeerSession> (*)(PeerSessionHandler& handler,
                                                            const PeerSessionConfig& config);

// The transport the network session creates; chosen once by main() or by a test. Null: none available.
void SetPeerSessionFactory(PeerSessionFactory factory);
std::unique_ptr<PeerSession> CreatePeerSession(PeerSessionHandler& handler, const PeerSessionConfig& config);

} // namespace platform
