// NetSession: the game's one network session. It searches for hosts, hosts or joins a session through the
// platform's peer-session transport, keeps the player list and the found-host list, and carries the game's
// packets: unreliable, reliable (acknowledged and resent) or reliable and ordered. The transport's worker
// thread queues what arrives; Update delivers it on the main thread to the listeners registered for each
// message-id band, newest registration first, together with the three local system messages that report
// players joining and leaving and the end of the session.
//
// Locks: the player lock guards the player list, the references and the host address text; the host-list
// lock the found hosts; the queue has its own lock, the network heap its own. A thread holding several takes
// them in the order player lock, heap lock, queue lock. Listeners run on the main thread only.
#pragma once

#include "engine/core/ErrorResult.h"
#include "engine/core/SceneNode.h"
#include "engine/net/FoundHost.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetMessageQueue.h"
#include "engine/net/NetPlayer.h"
#include "platform/net/PeerSession.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class NetSession : public SceneNode, private platform::PeerSessionHandler {
public:
    static constexpr int kTextSize = 260;
    static constexpr int kMaxPlayers = 4;
    static constexpr int kTcpIpPort = 52973;
    // Limits of the reliable channels: at most this many unacknowledged packets per player and channel, this
    // many early ordered packets per player, and an ordered packet at most this far ahead of the next one.
    static constexpr int kMaxPending = 1024;
    static constexpr int kMaxReorder = 256;
    static constexpr uint32_t kOrderedWindow = 512;

    // Max players 4, accepting, no transport, empty lists, status 0; g_netSession = this.
    NetSession();
    // Disconnects; g_netSession = null when it is this.
    ~NetSession() override;

    bool IsAvailable() const { return true; }

    // Set-up. Each returns code 0 and no text on success, otherwise the step's code and text. Each
    // disconnects first, except JoinIpxHost.
    ErrorResult StartSearchForIpxHosts();
    ErrorResult StopSearchForIpxHosts();
    ErrorResult JoinIpxHost(const char* name);
    ErrorResult HostIpx();
    // With no address (null) hosts on the port; with one joins the host there. A join is asynchronous:
    // the outcome arrives as the status (1 connected, 2 failed with a text).
    ErrorResult StartTcpIp(const char* address, int port);
    ErrorResult Host(int port) { return StartTcpIp(nullptr, port); }
    ErrorResult Connect(const char* address, int port) { return StartTcpIp(address, port); }
    // The status code (0 none, 1 connected, 2 failed, -1 cancelled) and a copy of its text.
    ErrorResult GetStatus();
    // Leaves the session (a host ends it), cancels a search or a join and discards every queued message.
    // Safe to call from a listener during Update.
    void Disconnect();

    // Copies the names of up to n found hosts, newest first, into the slots; returns how many.
    int GetHostNames(char (*names)[kTextSize], int n);
    // Copies the host player's address text (16 characters with the terminator).
    void GetHostAddress(char* out);

    // Players. GetPlayers fills up to n players that have not left, in list order (newest first), each
    // with a reference taken; ReleasePlayers drops those references and clears the entries. FindPlayer
    // takes a reference of the player with the id, gone or not, or returns null; ReleasePlayer drops one
    // reference of the player with the id. A player is deleted when its last reference is dropped.
    int GetPlayers(NetPlayer** players, int n);
    void ReleasePlayers(NetPlayer** players, int n);
    NetPlayer* FindPlayer(uint32_t id);
    void ReleasePlayer(uint32_t id);
    // Drops one reference of a player record the caller holds one of.
    void ReleasePlayerRecord(NetPlayer* player);

    // Packets. The buffer holds length bytes, the payload from byte 6; Send writes the id and the header
    // into it. Target 0 sends to every player. False when there is no session, the target is not a player,
    // the length is below 6, an unreliable send fails at once, or a reliable packet cannot be kept for
    // resending (pending list full, heap exhausted).
    bool Send(int id, uint32_t target, uint8_t* buffer, int length, int flags, int timeoutMs);
    bool SendToAll(int id, uint8_t* buffer, int length, int flags, int timeoutMs) {
        return Send(id, 0, buffer, length, flags, timeoutMs);
    }
    // Sends to the host player while holding the player lock; false with no host.
    bool SendToHost(int id, uint8_t* buffer, int length, int flags, int timeoutMs);
    // Queues a local system message: id and header 8 are written into the buffer, whose byte 6 holds a
    // NetPlayer pointer carrying one reference (or null). False when it cannot be queued; the reference
    // then stays the caller's.
    bool PostSystemMessage(int id, uint8_t* buffer, int length);
    // Discards every queued and delayed message, releasing the player references of system messages.
    void FlushReceived();

    // Listeners: a message goes to a registration when (mask & id) == value, or for session ids when it
    // wants system messages. Added at the head; RemoveListener drops every registration of the listener.
    void AddListener(SceneNode* listener, int mask, int value, bool wantsSystemMessages);
    void RemoveListener(SceneNode* listener);
    // Messages of this id shorter than bytes are dropped before any listener sees them. An id with no
    // entry reaches its listeners, which check the length themselves.
    void SetMessageMinLength(int id, int bytes);
    // Messages of these ids are the host's alone: one that the host did not send (IsFromHost) is refused
    // with a log line before any listener sees it, on the host as on a client.
    void SetHostOnly(std::initializer_list<int> ids);
    // Whether the session's host sent the message: on a client a packet of the host player, on the host its
    // own packet looped back. False outside a session and for the local system messages.
    bool IsFromHost(const NetMessage& message) const;

    // Ages the found hosts, delivers received messages, resends unacknowledged packets, updates children.
    void Update(float dt) override;
    // Blocks the calling thread until a received message waits for Update or timeoutMs passes; true when
    // one waits. For a program that has nothing to do until the network answers; meanwhile the transport
    // services the network on this thread, so the handler's reports come from it too.
    bool WaitForMessages(uint32_t timeoutMs);

    // The multiplayer data-file checksum: the first call scans the game folder, later calls reuse it.
    void ComputeFileChecksum(int* files, uint32_t* checksum, int* bytes);

    // The name shown to others and the name of a hosted session (the callers set both).
    void SetPlayerName(const char* name);
    void SetSessionName(const char* name);
    bool IsHost() const { return m_isHost; }
    bool IsClient() const { return m_isClient; }
    bool IsConnecting() const { return m_connecting; }
    // New players may join while set; the lobby sets it, a multiplayer mission start clears it.
    bool IsAccepting() const { return m_accepting; }
    void SetAccepting(bool accepting) { m_accepting = accepting; }
    int GetPlayerCount() const { return m_playerCount; }
    uint32_t GetLocalPlayerId() const { return m_localId; }
    uint32_t GetHostPlayerId() const { return m_hostId; }

private:
    struct Registration {
        SceneNode* listener;
        int mask;
        int value;
        bool wantsSystemMessages;
    };

    // Transport events, on its worker thread.
    void OnHostFound(const platform::FoundSession& session) override;
    void OnSearchEnded() override;
    bool OnJoinRequest(const platform::PeerPlayerInfo& joiner) override;
    void OnConnectComplete(platform::ConnectOutcome outcome) override;
    void OnPlayerCreated(const platform::PeerPlayerInfo& player) override;
    void OnPlayerDestroyed(platform::PeerId id) override;
    void OnReceive(platform::PeerId sender, const uint8_t* data, size_t size) override;
    void OnSessionTerminated() override;
    void OnDeliveryDone() override;

    ErrorResult CreatePeer(platform::PeerProvider provider, bool withAddressData);
    void CreateHostAddress();
    void CreateDeviceAddress();
    void SetPeerInfo();
    // Hosts the session on the peer just made (port 0: the provider's own) and marks this side the host.
    ErrorResult HostSession(uint16_t port, int maxPlayers);
    void EmptyFoundHosts();
    void SetStatus(int code, const char* text);
    bool PostPlayerMessage(int id, NetPlayer* player);
    void DeletePlayerLocked(NetPlayer* player);

    // Acknowledgements (sender and header): their packets are no longer pending.
    struct ArrivedAck {
        uint32_t sender;
        uint32_t header;
    };
    void ProcessAck(uint32_t sender, uint32_t header);
    void ProcessAcks(const ArrivedAck* acks, size_t count);
    // Something arrived for Update: a queued message or an acknowledgement.
    bool HasArrivals();
    void ProcessMessage(NetMessage* message);
    void ProcessReliable(NetMessage* message, uint32_t header);
    void DeliverInOrder(NetPlayer* player);
    void Dispatch(NetMessage* message);
    void SendAck(uint32_t target, uint32_t header);
    void ResendPending(float elapsed);
    void AgeFoundHosts();
    void AddChecksumFiles(const char* folder, const char* pattern);

    std::vector<Registration> m_listeners; // registration order; called from the back
    int m_dispatchDepth = 0;
    bool m_listenersDirty = false;
    std::unordered_map<int, int> m_minLength;
    std::unordered_set<int> m_hostOnly;

    std::unique_ptr<platform::PeerSession> m_peer;
    NetMessageQueue m_queue;
    // Acknowledgements as they arrive: they need no message record, only Update's look at the pending
    // packets.
    std::mutex m_ackLock;
    std::vector<ArrivedAck> m_acks;
    // The acknowledgements of the transport's current run of reports, handed over at its end under one
    // lock (the transport's reports never overlap).
    std::vector<ArrivedAck> m_acksArriving;
    std::vector<ArrivedAck> m_acksInHand; // Update's, kept for its capacity
    std::deque<NetMessage*> m_delayed;
    // Raised by every Disconnect, so that a delivery loop notices a disconnect made by a listener.
    uint32_t m_generation = 0;

    std::atomic<uint32_t> m_localId{0};
    std::atomic<uint32_t> m_hostId{0};
    std::atomic<int> m_playerCount{0};
    int m_maxPlayers = kMaxPlayers;
    std::atomic<bool> m_accepting{true};

    std::recursive_mutex m_playerLock;
    NetPlayer* m_players = nullptr;
    char m_playerName[kTextSize] = {};
    char m_sessionName[kTextSize] = {};
    char m_hostAddress[NetPlayer::kAddressSize] = {};

    std::atomic<bool> m_isHost{false};
    std::atomic<bool> m_isClient{false};
    std::atomic<bool> m_connecting{false};
    // A TCP/IP join waits for its first search answer to connect to it.
    std::atomic<bool> m_joinOnAnswer{false};

    std::mutex m_statusLock;
    int m_statusCode = 0;
    std::string m_statusText;

    uint32_t m_lastUpdateMs = 0;
    bool m_clockStarted = false;
    float m_hostAgeTimer = 1.0f;
    float m_resendTimer = 0.2f;
    float m_resendElapsed = 0;

    std::mutex m_hostListLock;
    std::list<FoundHost> m_foundHosts; // newest first

    bool m_checksumComputed = false;
    int m_checksumFileCount = 0;
    uint32_t m_checksum = 0;
    int m_checksumBytes = 0;
};

// One file of the data-file checksum.
struct ChecksumFile {
    char name[NetSession::kTextSize] = {};
    int32_t size = 0;
};
// The files of the last checksum computation, in the order they were chained. Emptied at start-up by
// InitChecksumFiles and freed at exit by FreeChecksumFiles.
extern std::vector<ChecksumFile> g_checksumFiles;
void InitChecksumFiles();
void FreeChecksumFiles();
// Orders two entries by name without regard to case.
bool CompareChecksumFileNames(const ChecksumFile& a, const ChecksumFile& b);

// The session of the game object: made by Game::Init before the other managers, deleted with the game
// object's children. Null before and after.
extern NetSession* g_netSession;

// This machine's part in the session: hosting it, joined to a host, either of the two. All false without a
// session (a single-player game).
inline bool IsNetHost() {
    return g_netSession && g_netSession->IsHost();
}
inline bool IsNetClient() {
    return g_netSession && g_netSession->IsClient();
}
inline bool IsNetworked() {
    return IsNetHost() || IsNetClient();
}
