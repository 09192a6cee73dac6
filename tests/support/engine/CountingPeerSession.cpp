#include "tests/support/engine/CountingPeerSession.h"

#include <atomic>
#include <memory>

namespace {

platform::PeerSessionFactory g_inner = nullptr;
std::atomic<uint64_t> g_sentBytes{0};

// Forwards every report, keeping the count of the other players and the local player's id.
class CountingHandler : public platform::PeerSessionHandler {
public:
    explicit CountingHandler(platform::PeerSessionHandler& outer) : m_outer(outer) {}
    void OnHostFound(const platform::FoundSession& session) override { m_outer.OnHostFound(session); }
    void OnSearchEnded() override { m_outer.OnSearchEnded(); }
    bool OnJoinRequest(const platform::PeerPlayerInfo& joiner) override {
        return m_outer.OnJoinRequest(joiner);
    }
    void OnConnectComplete(platform::ConnectOutcome outcome) override { m_outer.OnConnectComplete(outcome); }
    void OnPlayerCreated(const platform::PeerPlayerInfo& player) override {
        if (player.isLocal)
            localId = player.id;
        else
            ++others;
        m_outer.OnPlayerCreated(player);
    }
    void OnPlayerDestroyed(platform::PeerId id) override {
        if (id != localId && others > 0)
            --others;
        m_outer.OnPlayerDestroyed(id);
    }
    void OnReceive(platform::PeerId sender, const uint8_t* data, size_t size) override {
        m_outer.OnReceive(sender, data, size);
    }
    void OnSessionTerminated() override {
        others = 0;
        m_outer.OnSessionTerminated();
    }
    void OnDeliveryDone() override { m_outer.OnDeliveryDone(); }

    std::atomic<platform::PeerId> localId{0};
    std::atomic<int> others{0};

private:
    platform::PeerSessionHandler& m_outer;
};

class CountingSession : public platform::PeerSession {
public:
    CountingSession(platform::PeerSessionHandler& handler, const platform::PeerSessionConfig& config)
        : m_handler(handler), m_inner(g_inner(m_handler, config)) {}

    bool Valid() const { return m_inner != nullptr; }
    bool Host(uint16_t port, const std::string& sessionName, int maxPlayers) override {
        return m_inner->Host(port, sessionName, maxPlayers);
    }
    bool StartSearch(const std::string& address, uint16_t port, uint32_t retryMs,
                     uint32_t timeoutMs) override {
        return m_inner->StartSearch(address, port, retryMs, timeoutMs);
    }
    bool ResolveAddress(const std::string& name, uint32_t& ipv4) override {
        return m_inner->ResolveAddress(name, ipv4);
    }
    void CancelSearch() override { m_inner->CancelSearch(); }
    bool Connect(const platform::FoundSession& session) override { return m_inner->Connect(session); }
    bool SendTo(platform::PeerId target, const uint8_t* data, size_t size, int options) override {
        const bool sent = m_inner->SendTo(target, data, size, options);
        if (sent) {
            const uint64_t copies = target == 0 ? static_cast<uint64_t>(m_handler.others.load())
                                    : target == m_handler.localId.load() ? 0
                                                                         : 1;
            g_sentBytes += copies * size;
        }
        return sent;
    }
    void Flush() override { m_inner->Flush(); }
    void Close() override { m_inner->Close(); }
    void ServiceWhileWaiting(uint32_t timeoutMs, const std::function<bool()>& ready) override {
        m_inner->ServiceWhileWaiting(timeoutMs, ready);
    }

private:
    CountingHandler m_handler;
    std::unique_ptr<platform::PeerSession> m_inner;
};

std::unique_ptr<platform::PeerSession> MakeCounting(platform::PeerSessionHandler& handler,
                                                    const platform::PeerSessionConfig& config) {
    auto session = std::make_unique<CountingSession>(handler, config);
    if (!session->Valid())
        return nullptr;
    return session;
}

} // namespace

void CountSentBytes(platform::PeerSessionFactory inner) {
    g_inner = inner;
    platform::SetPeerSessionFactory(inner ? &MakeCounting : nullptr);
}

uint64_t CountedSentBytes() {
    return g_sentBytes.load();
}
