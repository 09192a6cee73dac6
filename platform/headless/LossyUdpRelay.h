// A UDP relay on 127.0.0.1 for network tests: it passes datagrams between one client and a target port,
// dropping, duplicating and reordering a share of them in both directions, as a bad network would.
#pragma once

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>

namespace platform::headless {

class LossyUdpRelay {
public:
    struct Faults {
        int dropPercent = 0;
        int duplicatePercent = 0;
        int reorderPercent = 0; // held back and sent after the next datagram of the same direction
    };

    // Listens on an ephemeral port of 127.0.0.1 and forwards to 127.0.0.1:targetPort. Port() is 0 when the
    // sockets could not be made.
    LossyUdpRelay(uint16_t targetPort, uint32_t seed);
    ~LossyUdpRelay();
    LossyUdpRelay(const LossyUdpRelay&) = delete;
    LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;

    uint16_t Port() const { return m_port; }
    void SetFaults(const Faults& faults);

    std::atomic<int> passed{0};
    std::atomic<int> dropped{0};
    std::atomic<int> duplicated{0};
    std::atomic<int> reordered{0};

private:
    void Run();

    int m_front = -1; // faces the client
    int m_back = -1;  // faces the target
    uint16_t m_port = 0;
    uint16_t m_targetPort;
    std::atomic<int> m_drop{0};
    std::atomic<int> m_duplicate{0};
    std::atomic<int> m_reorder{0};
    std::mt19937 m_random;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace platform::headless
