// A raw UDP socket on 127.0.0.1 standing where an ENet host would be, for the transport's tests: it reads
// a joiner's connection requests and sends the joiner frames made by hand, as a peer that follows no
// rules of ours could.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform::headless {

class RawEnetHost {
public:
    RawEnetHost();
    ~RawEnetHost();
    RawEnetHost(const RawEnetHost&) = delete;
    RawEnetHost& operator=(const RawEnetHost&) = delete;

    // 0 when the socket could not be made.
    uint16_t Port() const { return m_port; }

    // Waits for a connection request of a new attempt (a resent one is passed over); false when none came
    // in time.
    bool NextConnectRequest(std::chrono::milliseconds limit);
    // An unacknowledged disconnection, carrying the data given, to the peer of the last request.
    void SendDisconnect(uint32_t data);

private:
    int m_socket = -1;
    uint16_t m_port = 0;
    uint32_t m_joinerAddress = 0; // network byte order
    uint16_t m_joinerPort = 0;    // network byte order
    uint16_t m_joinerPeer = 0;
    uint32_t m_attempt = 0;
};

} // namespace platform::headless
