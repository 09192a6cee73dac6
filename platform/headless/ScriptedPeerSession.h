// A peer-session transport for tests: it records what the session asks of it and lets the test play the
// transport's events (players, answers, packets) straight into the session's handler on the test's thread.
#pragma once

#include "platform/net/PeerSession.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::headless {

class ScriptedPeerSession : public PeerSession {
public:
    struct Sent {
        PeerId target;
        std::vector<uint8_t> bytes;
        int options;
    };

    ScriptedPeerSession(PeerSessionHandler& sessionHandler, const PeerSessionConfig& sessionConfig)
        : handler(sessionHandler), config(sessionConfig) {}
    // The most recently made one (null before the first and after it is destroyed).
    static ScriptedPeerSession* Last();
    // Installs the factory that makes these; each new one becomes Last().
    static void Install();
    ~ScriptedPeerSession() override;

    bool Host(uint16_t port, const std::string& sessionName, int maxPlayers) override;
    bool StartSearch(const std::string& address, uint16_t port, uint32_t retryMs,
                     uint32_t timeoutMs) override;
    // Dotted addresses, and the names of hostNames.
    bool ResolveAddress(const std::string& name, uint32_t& ipv4) override;
    void CancelSearch() override { searching = false; }
    bool Connect(const FoundSession& session) override;
    bool SendTo(PeerId target, const uint8_t* data, size_t size, int options) override;
    void Flush() override { ++flushes; }
    // Reports the departure of every player it announced and the end of the session, as a real one does.
    void Close() override;

    // Events, played on the calling thread.
    void AddPlayer(PeerId id, const std::string& name, const std::string& data, bool isLocal, bool isHost);
    void RemovePlayer(PeerId id);
    void Receive(PeerId sender, const std::vector<uint8_t>& bytes) {
        handler.OnReceive(sender, bytes.data(), bytes.size());
        handler.OnDeliveryDone();
    }

    PeerSessionHandler& handler;
    PeerSessionConfig config;
    // What was asked.
    bool hosting = false;
    int maxPlayers = -1;
    std::string sessionName;
    bool searching = false;
    std::string searchAddress;
    uint16_t searchPort = 0;
    uint32_t searchTimeoutMs = 0;
    std::vector<FoundSession> connects;
    // The host names ResolveAddress knows besides dotted addresses.
    std::map<std::string, uint32_t> hostNames{{"localhost", 0x7F000001u}};
    bool refuseConnect = false; // Connect returns false
    // Connect reports this outcome before it returns, as a fast transport may.
    std::optional<ConnectOutcome> completeOnConnect;
    bool refuseSearch = false; // StartSearch returns false
    // Copied into refuseSearch of every new one (set before the session makes its transport).
    static inline bool refuseSearchOfNext = false;
    std::vector<Sent> sent;
    int closes = 0;
    int flushes = 0;
    std::map<PeerId, bool> players; // announced players, value: is local
};

} // namespace platform::headless
