// ENet's own reliable channel, used bare as the yardstick for the game's reliable delivery in benchmarks:
// a peer that echoes and counts packets, and a client that measures against it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Serves one client on the port until it disconnects or limitMs passes: echoes every echo packet and
// answers when the last of a numbered run of packets arrived (in order). Returns 0, or 1 when the port
// cannot be opened.
int RunEnetReferencePeer(uint16_t port, uint32_t limitMs);

class EnetReferenceClient {
public:
    EnetReferenceClient() = default;
    ~EnetReferenceClient();
    EnetReferenceClient(const EnetReferenceClient&) = delete;
    EnetReferenceClient& operator=(const EnetReferenceClient&) = delete;

    // Connects to the peer at 127.0.0.1:port. False when it does not answer within timeoutMs.
    bool Connect(uint16_t port, uint32_t timeoutMs);
    // One reliable packet of size bytes and its echo. False on time-out.
    bool RoundTrip(size_t bytes, uint32_t timeoutMs);
    // count reliable packets on one channel, then waits for the peer's answer that the last one arrived and
    // every one came in order. False on time-out or a packet out of order.
    bool SendRun(int count, size_t bytes, uint32_t timeoutMs);

private:
    void* m_host = nullptr;
    void* m_peer = nullptr;
};

} // namespace platform
