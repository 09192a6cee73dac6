// The choice of peer-session transport and the address helpers every transport shares.
#include "platform/net/PeerSession.h"

#include <chrono>
#include <thread>

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
std::atomic<PeerSessionFactory> g_peerSessionFactory{nullptr};
}

void PeerSession::ServiceWhileWaiting(uint32_t timeoutMs, const std::function<bool()>& ready) {
    if (ready && ready())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

std::string PeerAddress::ToText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", (ipv4 >> 24) & 255, (ipv4 >> 16) & 255,
                  (ipv4 >> 8) & 255, ipv4 & 255, port);
    return text;
}

bool ParseIpv4(const std::string& text, uint32_t& ipv4) {
    uint32_t value = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
        uint32_t part = 0;
        size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            part = part * 10 + static_cast<uint32_t>(text[i] - '0');
            if (++digits > 3 || part > 255)
                return false;
            ++i;
        }
        value = (value << 8) | part;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
    }
    if (i != text.size())
        return false;
    ipv4 = value;
    return true;
}

void SetPeerSessionFactory(PeerSessionFactory factory) {
    g_peerSessionFactory.store(factory);
}

std::unique_ptr<PeerSession> CreatePeerSession(PeerSessionHandler& handler, const PeerSessionConfig& config) {
    PeerSessionFactory factory = g_peerSessionFactory.load();
    if (!factory)
        return nullptr;
    return factory(handler, config);
}

} // namespace platform
