#include "platform/headless/RawEnetHost.h"

#include "platform/headless/LoopbackUdp.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::headless {

RawEnetHost::RawEnetHost() {
    m_socket = LoopbackUdpSocket(m_port);
    if (m_socket < 0)
        m_port = 0;
}

RawEnetHost::~RawEnetHost() {
    if (m_socket >= 0)
        ::close(m_socket);
}

bool RawEnetHost::NextConnectRequest(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (m_socket >= 0 && std::chrono::steady_clock::now() < end) {
        pollfd wait{m_socket, POLLIN, 0};
        if (::poll(&wait, 1, 50) <= 0)
            continue;
        uint8_t frame[1500];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        ssize_t got = ::recvfrom(m_socket, frame, sizeof frame, 0, reinterpret_cast<sockaddr*>(&from), &size);
        // The frame's header (the peer id with its flags, the time sent), then the command: its number in
        // the low bits of its first byte, 2 for a connection request, whose fields begin with the joiner's
        // own peer id and end with the attempt's id and the request's data.
        if (got < 52 || (frame[4] & 0x0F) != 2)
            continue;
        uint32_t attempt = static_cast<uint32_t>(frame[44]) << 24 | static_cast<uint32_t>(frame[45]) << 16 |
                           static_cast<uint32_t>(frame[46]) << 8 | frame[47];
        if (attempt == m_attempt)
            continue;
        m_attempt = attempt;
        m_joinerAddress = from.sin_addr.s_addr;
        m_joinerPort = from.sin_port;
        m_joinerPeer = static_cast<uint16_t>(frame[8] << 8 | frame[9]);
        return true;
    }
    return false;
}

void RawEnetHost::SendDisconnect(uint32_t data) {
    // The peer id without flags (no time sent), then a disconnection command (4) on no channel, without
    // a sequence number, and its data.
    const uint8_t frame[] = {static_cast<uint8_t>(m_joinerPeer >> 8),
                             static_cast<uint8_t>(m_joinerPeer),
                             4,
                             0xFF,
                             0,
                             0,
                             static_cast<uint8_t>(data >> 24),
                             static_cast<uint8_t>(data >> 16),
                             static_cast<uint8_t>(data >> 8),
                             static_cast<uint8_t>(data)};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = m_joinerAddress;
    to.sin_port = m_joinerPort;
    ::sendto(m_socket, frame, sizeof frame, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

} // namespace platform::headless
