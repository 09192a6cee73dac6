// The lossy UDP relay: two loopback sockets and a thread that passes datagrams between them.
#include "platform/headless/LossyUdpRelay.h"

#include "platform/headless/LoopbackUdp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace platform::headless {

namespace {

struct Held {
    std::vector<uint8_t> bytes;
    bool present = false;
    std::chrono::steady_clock::time_point since;
};

} // namespace

LossyUdpRelay::LossyUdpRelay(uint16_t targetPort, uint32_t seed) : m_targetPort(targetPort), m_random(seed) {
    uint16_t backPort = 0;
    m_front = LoopbackUdpSocket(m_port);
    m_back = LoopbackUdpSocket(backPort);
    if (m_front < 0 || m_back < 0) {
        m_port = 0;
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

LossyUdpRelay::~LossyUdpRelay() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_front >= 0)
        ::close(m_front);
    if (m_back >= 0)
        ::close(m_back);
}

void LossyUdpRelay::SetFaults(const Faults& faults) {
    m_drop = faults.dropPercent;
    m_duplicate = faults.duplicatePercent;
    m_reorder = faults.reorderPercent;
}

void LossyUdpRelay::Run() {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(m_targetPort);
    sockaddr_in client{};
    bool haveClient = false;
    Held held[2];
    std::uniform_int_distribution<int> percent(0, 99);

    auto sendOut = [&](int direction, const std::vector<uint8_t>& bytes) {
        if (direction == 0)
            ::sendto(m_back, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target),
                     sizeof target);
        else if (haveClient)
            ::sendto(m_front, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&client),
                     sizeof client);
    };
    auto pass = [&](int direction, std::vector<uint8_t> bytes) {
        if (percent(m_random) < m_drop) {
            ++dropped;
            return;
        }
        int copies = percent(m_random) < m_duplicate ? 2 : 1;
        if (copies == 2)
            ++duplicated;
        if (!held[direction].present && percent(m_random) < m_reorder) {
            ++reordered;
            held[direction] = {std::move(bytes), true, std::chrono::steady_clock::now()};
            return;
        }
        for (int i = 0; i < copies; ++i)
            sendOut(direction, bytes);
        ++passed;
        if (held[direction].present) {
            sendOut(direction, held[direction].bytes);
            held[direction].present = false;
        }
    };

    std::vector<uint8_t> buffer(65536);
    while (!m_stop) {
        pollfd fds[2] = {{m_front, POLLIN, 0}, {m_back, POLLIN, 0}};
        ::poll(fds, 2, 5);
        for (int direction = 0; direction < 2; ++direction) {
            if (!(fds[direction].revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            ssize_t got = ::recvfrom(fds[direction].fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &size);
            if (got <= 0)
                continue;
            if (direction == 0) {
                client = from;
                haveClient = true;
            }
            pass(direction, std::vector<uint8_t>(buffer.begin(), buffer.begin() + got));
        }
        // A datagram held back for long with nothing behind it goes out late rather than never.
        for (int direction = 0; direction < 2; ++direction)
            if (held[direction].present &&
                std::chrono::steady_clock::now() - held[direction].since > std::chrono::milliseconds(30)) {
                sendOut(direction, held[direction].bytes);
                held[direction].present = false;
            }
    }
}

} // namespace platform::headless
